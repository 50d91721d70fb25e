#pragma once
// The progress window of the setup and uninstall runs.
#include <windows.h>

#include "cl/form.h"

class TfrmStatus : public cl::Form {
 public:
  explicit TfrmStatus(cl::Application& app);
  ~TfrmStatus() override;
};

extern TfrmStatus* frmStatus;

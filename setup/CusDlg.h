#pragma once
// The delete-confirmation window of the uninstall run.
#include <windows.h>

#include "cl/form.h"

class TfrmCustomDlg : public cl::Form {
 public:
  explicit TfrmCustomDlg(cl::Application& app);
  ~TfrmCustomDlg() override;
};

extern TfrmCustomDlg* frmCustomDlg;

#pragma once
// The progress window of the setup and uninstall runs.
#include <windows.h>

#include <string>

#include "cl/controls.h"
#include "cl/form.h"

class TfrmStatus : public cl::Form {
 public:
  explicit TfrmStatus(cl::Application& app);
  ~TfrmStatus() override;

  cl::GroupBox grpMessage{*this, "メッセージ"};
  cl::Label lblMessage{grpMessage};                 // the status line of the run
  cl::GroupBox fraStatus{grpMessage, "進行状況"};    // shown for the file phase
  cl::ProgressBar prgStatus{fraStatus};
  cl::Label lblStatus{fraStatus, "0%(0/0)"};
  cl::Button btnAbort{*this, "中断(&A)"};

  void FormCreate(cl::Object& sender);
  // Asks, and on Yes stops the setup run: the wizard is disabled (the abort signal), the work
  // counts as finished and the wizard closes once the run has returned.
  void btnAbortClick(cl::Object& sender);
  // The bar at position (0-100) and "position%(done/count)" under it.
  void SetProgress(int position, int done, int count);
};

extern TfrmStatus* frmStatus;

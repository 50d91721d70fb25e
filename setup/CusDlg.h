#pragma once
// The delete-confirmation window of the uninstall run. Its answer goes into the caption of the
// wizard's hidden label lblFormShare: "Yes", "No", "Delete" (all later files too) or "Save".
#include <windows.h>

#include "cl/controls.h"
#include "cl/form.h"

class TfrmCustomDlg : public cl::Form {
 public:
  explicit TfrmCustomDlg(cl::Application& app);
  ~TfrmCustomDlg() override;

  cl::Label lblMessage{*this};  // the question
  cl::Button btnYes{*this, "はい(&Y)"};
  cl::Button btnNo{*this, "いいえ(&N)"};
  cl::Button btnDelete{*this, "すべて削除(&D)"};
  cl::Button btnSave{*this, "すべて保存(&A)"};

  void btnYesClick(cl::Object& sender);
  void btnNoClick(cl::Object& sender);
  void btnDeleteClick(cl::Object& sender);
  void btnSaveClick(cl::Object& sender);

 private:
  void Answer(const char* word);
};

extern TfrmCustomDlg* frmCustomDlg;

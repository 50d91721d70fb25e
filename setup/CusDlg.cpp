#include <windows.h>

#include "CusDlg.h"

TfrmCustomDlg* frmCustomDlg = nullptr;

TfrmCustomDlg::TfrmCustomDlg(cl::Application& app) : Form(app) {
  frmCustomDlg = this;
  SetCaption("ファイル削除の確認");
  SetBorderStyle(cl::BorderStyle::Dialog);
  SetBorderIcons(0);  // no close box
  SetPosition(cl::Position::ScreenCenter);
  SetClientSize(426, 121);
}

TfrmCustomDlg::~TfrmCustomDlg() {
  if (frmCustomDlg == this) frmCustomDlg = nullptr;
}

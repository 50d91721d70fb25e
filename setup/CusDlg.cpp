/*
 * Asks how to treat a file about to be deleted and passes the answer on as a word. All four
 * buttons go through Answer, which ends the dialog with the same modal result, so the caller has
 * to read lblFormShare to learn which was pressed.
 */
#include <windows.h>

#include "CusDlg.h"

#include "Main.h"

TfrmCustomDlg* frmCustomDlg = nullptr;

TfrmCustomDlg::TfrmCustomDlg(cl::Application& app) : Form(app) {
  frmCustomDlg = this;
  SetCaption("ファイル削除の確認");
  SetBorderStyle(cl::BorderStyle::Dialog);
  SetBorderIcons(0);  // no close box
  SetPosition(cl::Position::ScreenCenter);
  SetClientSize(426, 121);

  // A fixed size with word wrap keeps a long question above the buttons.
  lblMessage.SetAutoSize(false);
  lblMessage.SetWordWrap(true);
  lblMessage.SetBounds(8, 8, 409, 73);
  btnYes.SetBounds(8, 88, 97, 25);
  btnNo.SetBounds(113, 88, 97, 25);
  btnDelete.SetBounds(218, 88, 97, 25);
  btnSave.SetBounds(323, 88, 97, 25);

  btnYes.OnClick = [this](cl::Object& s) { btnYesClick(s); };
  btnNo.OnClick = [this](cl::Object& s) { btnNoClick(s); };
  btnDelete.OnClick = [this](cl::Object& s) { btnDeleteClick(s); };
  btnSave.OnClick = [this](cl::Object& s) { btnSaveClick(s); };
}

TfrmCustomDlg::~TfrmCustomDlg() {
  // A newer dialog may have taken over the pointer; it is then left alone.
  if (frmCustomDlg == this) frmCustomDlg = nullptr;
}

void TfrmCustomDlg::Answer(const char* word) {
  // Without the wizard form the word is dropped, but the dialog still ends.
  if (frmMain) frmMain->lblFormShare.SetCaption(word);
  SetModalResult(cl::mrOk);
}

void TfrmCustomDlg::btnYesClick(cl::Object&) { Answer("Yes"); }
void TfrmCustomDlg::btnNoClick(cl::Object&) { Answer("No"); }
void TfrmCustomDlg::btnDeleteClick(cl::Object&) { Answer("Delete"); }
void TfrmCustomDlg::btnSaveClick(cl::Object&) { Answer("Save"); }

/*
 * Builds a fixed-size progress window and lets the user break off the setup run from it. A run
 * feeds it through SetProgress and the message label, while the abort button only changes the
 * state of the wizard and the background window, which the run has to notice by itself. frmStatus
 * points to the window while it exists, and the uninstall run tests it for null before each use.
 */
#include <windows.h>

#include "Status.h"

#include "Back.h"
#include "Environment.h"
#include "Main.h"

TfrmStatus* frmStatus = nullptr;

TfrmStatus::TfrmStatus(cl::Application& app) : Form(app) {
  frmStatus = this;
  SetCaption("進行状況");
  SetBorderStyle(cl::BorderStyle::Single);
  SetBorderIcons(cl::biSystemMenu);
  SetPosition(cl::Position::ScreenCenter);
  SetClientSize(497, 153);

  grpMessage.SetBounds(8, 8, 481, 105);
  lblMessage.SetAutoSize(false);
  lblMessage.SetWordWrap(true);
  lblMessage.SetBounds(12, 18, 457, 73);
  fraStatus.SetBounds(8, 48, 465, 52);
  fraStatus.SetVisible(false);
  prgStatus.SetBounds(16, 14, 433, 16);
  prgStatus.SetRange(0, 100);
  prgStatus.SetStep(5);
  lblStatus.SetAutoSize(false);
  lblStatus.SetAlignment(cl::Alignment::Center);
  lblStatus.SetBounds(16, 34, 433, 13);
  btnAbort.SetBounds(200, 120, 97, 25);
  btnAbort.SetEnabled(false);

  btnAbort.OnClick = [this](cl::Object& s) { btnAbortClick(s); };
  OnCreate = [this](cl::Object& s) { FormCreate(s); };
}

TfrmStatus::~TfrmStatus() {
  // Clears the pointer only if it still names this window, so a window created later stays
  // reachable.
  if (frmStatus == this) frmStatus = nullptr;
}

void TfrmStatus::FormCreate(cl::Object&) { SetCloseBoxEnabled(false); }

void TfrmStatus::btnAbortClick(cl::Object&) {
  // Any answer but Yes leaves before a state is changed, and the run goes on.
  if (MsgBox("ここでセットアップを中断すると，すでにコピー済みのファイルは削除されません．\r"
             "一度，セットアップを完了してから，アンセットアップ(アンインストール)することをおすすめします．\r\r"
             "本当にセットアップを中断しますか？",
             "中断の確認", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (frmMain) frmMain->SetEnabled(false);  // the setup run stops at its next check
  if (frmBack) frmBack->SetEnabled(true);
  Close();
  MsgBox("セットアップを中断しました．", "中断", MB_ICONWARNING);
  // Set only after the message box is dismissed, so the wizard is not ended while the notice is
  // still on screen.
  if (frmMain) frmMain->SetModalResult(cl::mrOk);
}

void TfrmStatus::SetProgress(int position, int done, int count) {
  // The percentage is not worked out from done and count; the caller keeps them in step.
  // SetProgress(42, 21, 50) shows "42%(21/50)".
  prgStatus.SetPosition(position);
  lblStatus.SetCaption(std::to_string(position) + "%(" + std::to_string(done) + "/" + std::to_string(count) + ")");
}

/*
 * Runs a wizard whose state lives in the main button's caption and four pending-page flags. The
 * first activation calls StartUp, which makes a work folder, copies the description into it, fills
 * the controls and shows the welcome page, the uninstall page or a fatal message. After that each
 * press of the main button goes through btnEventClick, which moves on a page and finally starts
 * RunSetup or RunUnSetup. Captions are compared literally in btnEventClick and FormCloseQuery, so
 * rewording one means changing those tests too. frmBack may be null and is tested before use.
 */
#include <windows.h>
#include <shlobj.h>

#include "Main.h"

#include "Back.h"
#include "Environment.h"
#include "FileOps.h"
#include "SystemOps.h"
#include "cl/application.h"
#include "cl/dialogs.h"
#include "uIniFile.h"
#include "uStrOp.h"

TfrmMain* frmMain = nullptr;

// Both buttons start disabled and the main button has no caption; FormActivate takes that empty
// caption as the sign that start-up has not run yet.
TfrmMain::TfrmMain(cl::Application& app) : Form(app) {
  frmMain = this;
  SetCaption("Tarsel! Setup 200x");
  SetBorderStyle(cl::BorderStyle::Single);
  SetBorderIcons(cl::biSystemMenu);
  SetPosition(cl::Position::ScreenCenter);
  SetClientSize(489, 297);
  cl::Font font;
  font.Name = "ＭＳ Ｐゴシック";
  font.Height = 12;
  SetFont(font);

  lblFormShare.SetVisible(false);
  btnEvent.SetBounds(64, 264, 161, 25);
  btnEvent.SetEnabled(false);
  btnEnd.SetBounds(272, 264, 153, 25);
  btnEnd.SetEnabled(false);

  btnEnd.OnClick = [this](cl::Object& s) { btnEndClick(s); };
  OnCloseQuery = [this](cl::Object& s, bool& canClose) { FormCloseQuery(s, canClose); };
  OnClose = [this](cl::Object& s, cl::CloseAction& action) { FormClose(s, action); };
  DesignPages();
}

TfrmMain::~TfrmMain() {
  if (frmMain == this) frmMain = nullptr;
}

void TfrmMain::btnEndClick(cl::Object&) { SetModalResult(cl::mrOk); }

// Closing passes unasked once the background window is enabled or the end button carries one of
// two captions, set by ShowTextPage and FailedStart; otherwise the user is asked and No cancels
// the close.
void TfrmMain::FormCloseQuery(cl::Object&, bool& canClose) {
  canClose = true;
  if (frmBack && frmBack->Enabled()) return;  // the work is finished
  const std::string end = btnEnd.Caption();
  if (end == "同意しない(&N)" || end == "終了(&E)") return;  // licence refused, or a failed start
  if (MsgBox("セットアップ・アンセットアップは終了していません．\r\n終了してもよろしいですか？", "終了確認",
             MB_YESNO | MB_ICONQUESTION) != IDYES) {
    canClose = false;
    return;
  }
  // The first test above reads an enabled background window as finished, so a further close query
  // passes without asking again.
  if (frmBack) frmBack->SetEnabled(true);
  SetModalResult(cl::mrOk);
}

void TfrmMain::FormClose(cl::Object&, cl::CloseAction&) {
  // Every numbered work folder goes, not only this program's; failures are left alone.
  const std::string& tmp = PathMacroValues[pmTmp];
  // With an empty temp path the names would become relative, such as TSTMP1\, and folders under
  // the current directory would be emptied.
  if (!tmp.empty()) {
    for (int n = 1; n <= 99; ++n) {
      std::string folder = tmp + "TSTMP" + std::to_string(n) + "\\";
      if (FolderExists(folder)) RemoveFolderFiles(folder, "*.*");
    }
  }
  if (Visible()) return;  // hidden only when a run took place
  for (LONG eventId : {LONG(SHCNE_ASSOCCHANGED), LONG(SHCNE_UPDATEITEM), LONG(SHCNE_UPDATEDIR)}) {
    try {
      ShellChangeNotify(eventId);
    } catch (...) {
      // a failing notification does not stop the next one
    }
  }
}

namespace {

const COLORREF clSilver = RGB(192, 192, 192);
COLORREF WindowColour() { return ::GetSysColor(COLOR_WINDOW); }

std::string ReadWorkIni(const std::string& section, const std::string& key, const std::string& def = "") {
  return ReadIniString(section, key, def, WorkIni);
}

}  // namespace

std::string WelcomeText(const std::string& program) {
  return "　" + program + " セットアッププログラムへようこそ．このセットアッププログラムは，あなたのコンピュータに " +
         program + " をセットアップします．\r\n\r\n"
         "　セットアップを開始する前に，必ず，すべてのWindowsプログラムを終了させてください．\r\n\r\n"
         "　「セットアップ終了(E)」を選択すると，セットアップを行わずにセットアッププログラムを終了します．"
         "セットアップを続行する場合は，「セットアップ続行(C)」を選択してください．";
}

// The readme, welcome and type pages share one rectangle, and the three option groups span the
// same height: the last starts at 160 and is 89 high, ending at 249, just as 8 + 241 does. All
// start hidden, so code that shows one page must hide the others.
void TfrmMain::DesignPages() {
  const int pageLeft = 8, pageTop = 8, pageWidth = 473, pageHeight = 241;
  cl::Font gothic;
  gothic.Name = "ＭＳ ゴシック";
  gothic.Height = 12;

  fraReadme.SetBounds(pageLeft, pageTop, pageWidth, pageHeight);
  fraReadme.SetVisible(false);
  txtReadme.SetBounds(8, 16, 457, 217);
  txtReadme.SetReadOnly(true);
  txtReadme.SetScrollBars(cl::ScrollBars::Vertical);
  txtReadme.SetFont(gothic);
  txtReadme.SetColor(WindowColour());

  fraTitle.SetBounds(pageLeft, pageTop, pageWidth, pageHeight);
  fraTitle.SetVisible(false);
  cl::Font italic = Font();
  italic.Style = cl::FontItalic;
  cl::Font times;
  times.Name = "Times New Roman";
  times.Charset = ANSI_CHARSET;
  times.Height = 16;
  times.Style = cl::FontItalic;
  times.Color = RGB(0, 0, 255);
  for (cl::Label* l : {&lblTitleA1, &lblTitleB1}) {
    l->SetFont(italic);
    l->SetAutoSize(false);
    l->SetAlignment(cl::Alignment::Center);
  }
  for (cl::Label* l : {&lblTitleA2, &lblTitleB2}) {
    l->SetFont(times);
    l->SetAutoSize(false);
    l->SetAlignment(cl::Alignment::Center);
  }
  imgTitle1.SetBounds(16, 24, 32, 32);
  imgTitle1.SetIcon(App().Icon());
  lblTitleA1.SetBounds(56, 24, 401, 14);
  lblTitleA2.SetBounds(56, 40, 401, 20);
  lblTitleMessage.SetFont(gothic);
  lblTitleMessage.SetAutoSize(false);
  lblTitleMessage.SetWordWrap(true);
  lblTitleMessage.SetBounds(16, 72, 441, 153);

  fraSelectType.SetBounds(pageLeft, pageTop, pageWidth, pageHeight);
  fraSelectType.SetVisible(false);
  lblSelectTypeMsg.SetAutoSize(false);
  lblSelectTypeMsg.SetWordWrap(true);
  lblSelectTypeMsg.SetBounds(24, 24, 425, 33);
  optSelectType1.SetBounds(40, 72, 401, 20);
  optSelectType2.SetBounds(40, 104, 401, 20);
  optSelectType1.SetChecked(true);
  imgTitle2.SetBounds(16, 192, 32, 32);
  imgTitle2.SetIcon(App().Icon());
  lblTitleB1.SetBounds(56, 192, 401, 14);
  lblTitleB2.SetBounds(56, 208, 401, 20);

  grpMessage.SetBounds(8, 8, 473, 89);
  grpMessage.SetVisible(false);
  lblMessage.SetAutoSize(false);
  lblMessage.SetWordWrap(true);
  lblMessage.SetBounds(8, 16, 457, 65);

  grpSetupFolder.SetBounds(8, 104, 473, 49);
  grpSetupFolder.SetVisible(false);
  cl::Font big = Font();
  big.Height = 16;
  txtFolder.SetFont(big);
  txtFolder.SetBounds(8, 17, 401, 24);
  txtFolder.SetEnabled(false);
  btnRefer.SetBounds(416, 16, 49, 25);
  btnRefer.SetEnabled(false);

  grpOption.SetBounds(8, 160, 473, 89);
  grpOption.SetVisible(false);
  chkOverWrite.SetBounds(8, 16, 457, 17);
  chkOverWrite.SetChecked(true);
  chkOverWrite.SetEnabled(false);
  fraShortCut.SetBounds(8, 36, 457, 45);
  lblUnSetupInfo.SetVisible(false);
  lblUnSetupInfo.SetAutoSize(false);
  lblUnSetupInfo.SetWordWrap(true);
  lblUnSetupInfo.SetBounds(8, 40, 441, 26);
  const int boxLeft[] = {8, 120, 232, 344};
  cl::CheckBox* boxes[] = {&chkSCutDesktop, &chkSCutStartMenu, &chkSCutStartUp, &chkSCutSendTo};
  for (int i = 0; i < 4; ++i) {
    boxes[i]->SetBounds(boxLeft[i], 18, 105, 17);
    boxes[i]->SetEnabled(false);
  }

  dlgFolder.Title = "セットアップフォルダを選択してください．";

  OnActivate = [this](cl::Object& s) { FormActivate(s); };
  btnEvent.OnClick = [this](cl::Object& s) { btnEventClick(s); };
  btnRefer.OnClick = [this](cl::Object& s) { btnReferClick(s); };
  txtFolder.OnChange = [this](cl::Object& s) { txtFolderChange(s); };
}

// Later activations, such as one that follows Hide and Show after the welcome page, are ignored,
// because each way through StartUp leaves a caption on the main button.
void TfrmMain::FormActivate(cl::Object&) {
  if (!btnEvent.Caption().empty()) return;  // only the first activation starts up
  const std::string fatal = ReadEnvironment();
  StartUp(FirstArgument(), fatal);
}

// The order matters: the mode picks the description's name, the description must be in the work
// folder before it is read, and SetupTitle must be known before UnSetupTitle falls back on it.
// Fatal lines found earlier do not stop the work folder from being made; they are acted on after
// the copy of the description has been tried.
void TfrmMain::StartUp(const std::string& argument, const std::string& fatalText) {
  std::string fatal = fatalText;
  TitlePending = SelectTypePending = EulaPending = ReadmePending = false;
  SetCloseBoxEnabled(false);

  SetupMode = SetupModeOf(argument);
  const bool setup = SetupMode == "SETUP";

  // A numbered work folder of our own; with all 99 taken, the last is used as it is.
  const std::string& tmp = PathMacroValues[pmTmp];
  // Takes the first number whose folder does not exist: with TSTMP1 and TSTMP2 present, WorkFolder
  // becomes TSTMP3. The name is assigned before the test, which is why it still holds number 99 if
  // the loop runs out.
  for (int n = 1; n <= 99; ++n) {
    WorkFolder = tmp + "TSTMP" + std::to_string(n) + "\\";
    if (!FolderExists(WorkFolder)) {
      ForceFolders(WorkFolder);
      break;
    }
  }
  CopyFileForce(ExeDir + "SETUP.EXE", WorkFolder + "SETUPB.EXE");  // later the uninstaller
  // A reused folder may hold the description of an earlier run: it must never drive this one.
  for (const char* name : {"SETUP.INI", "UNSETUP.INI"}) {
    const std::string old = WorkFolder + name;
    // The attributes are reset first because DeleteFile refuses a read-only file.
    if (FileExists(old)) {
      ::SetFileAttributesA(old.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileA(old.c_str());
    }
  }
  // Starts as an error so that a setup without SETUP.INI in ExeDir, where no copy is tried, fails
  // the check below.
  int copied = ERROR_FILE_NOT_FOUND;
  if (setup) {
    WorkIni = WorkFolder + "SETUP.INI";
    if (FileExists(ExeDir + "SETUP.INI")) copied = CopyFileForce(ExeDir + "SETUP.INI", WorkIni);
  } else {
    WorkIni = WorkFolder + "UNSETUP.INI";
    copied = CopyFileForce(argument, WorkIni);
  }
  if (copied != 0 || !FileExists(WorkIni)) fatal += "【致命的エラー  →  iniファイル読み込み失敗】\r\n";
  if (!fatal.empty()) {
    FailedStart(fatal);
    return;
  }

  MessageText.clear();

  // Credit text in the bottom-right corner of the background window.
  std::string credit = ReadWorkIni("Title", "CopyRight1") + "\r\n" + ReadWorkIni("Title", "CopyRight2");
  // Two missing lines leave just the line break between them, which is how an absent credit is
  // recognised.
  if (credit == "\r\n") credit = "Tarsel! Setup 200x\r\n汎用32Bitセットアッププログラム";
  if (frmBack) {
    cl::Label& c1 = frmBack->lblPrgTitle1;
    cl::Label& c2 = frmBack->lblPrgTitle2;
    c1.SetCaption(credit);
    c2.SetCaption(credit);
    // Auto-size goes on to fit the label to its text, then off so that the fitted width can be
    // enlarged by 8.
    c1.SetAutoSize(true);
    c1.SetAutoSize(false);
    c1.SetWidth(c1.Width() + 8);
    c1.SetLeft(frmBack->Width() - c1.Width() - 24);
    c1.SetTop(frmBack->Height() - c1.Height() - 48);
    c2.SetAutoSize(false);
    c2.SetBounds(c1.Left() + 2, c1.Top() + 2, c1.Width(), c1.Height());
    c1.SetVisible(true);
    c2.SetVisible(true);
  }

  int speed = 400;
  // Text that is no valid number gives 400; a valid number below 1, such as 0, is raised to 1.
  if (!DecimalInt(ReadWorkIni("Extend", "SetupSpeed", "400"), speed, 10)) speed = 400;
  SetupSpeed = speed < 1 ? 1 : speed;

  SetupTitle = ReadWorkIni("Title", "Setup", "Tarsel! Setup");
  if (frmBack) {
    for (cl::Label* l : {&frmBack->lblBackTitle1, &frmBack->lblBackTitle2}) {
      l->SetAutoSize(false);
      l->SetWidth(frmBack->Width() - 24);
    }
  }
  UnSetupTitle = ReadWorkIni("Title", "UnSetup", SetupTitle);

  // The install folder: the description's default, refined by what the machine remembers.
  std::string folder;
  // Later sources override earlier ones: the description's default, the folder kept under
  // ProgramId in TASET98.INI, the registry reference, then the INI reference. An empty result from
  // either reference leaves the earlier choice in place.
  if (setup) {
    folder = ReadWorkIni("DefaultFolder", "Folder", "(Prg)\\");
    ProgramId = ReadWorkIni("ProgramID", "ID");
    if (!ProgramId.empty())
      folder = ReadIniString(ProgramId, "Folder", folder, PathMacroValues[pmWin] + "TASET98.INI");
    std::string reference = ReadWorkIni("DefaultFolder", "ReferRegistry");
    if (!reference.empty()) {
      std::string found = ReferredRegistryFolder(reference);
      if (!found.empty()) folder = found;
    }
    reference = ReadWorkIni("DefaultFolder", "ReferIniFile");
    if (!reference.empty()) {
      // The reference reads section, key, file: Main,Dir,C:\APP.INI looks up Dir in section Main
      // of C:\APP.INI. Macros are expanded before the split, so they may stand in any of the
      // three.
      reference = ExpandMacros(reference);
      std::string found =
          ReadIniString(GetToken(reference, ",", 1), GetToken(reference, ",", 2), "", GetToken(reference, ",", 3));
      if (!found.empty()) folder = found;
    }
  } else {
    folder = ReadWorkIni("SetupFolder", "Folder");
  }
  folder = AddPathDelim(ExpandMacros(folder), "B");
  txtFolder.SetText(folder);

  // Only the exact text False locks the choices; a missing entry or another spelling leaves them
  // open to the user.
  const bool userEnabled = ReadWorkIni("Extend", "Enabled") != "False";

  if (setup) {
    struct {
      const char* marker;
      cl::CheckBox* box;
    } const shortcuts[] = {{"Dsk)", &chkSCutDesktop},
                           {"Sta)", &chkSCutStartMenu},
                           {"Sup)", &chkSCutStartUp},
                           {"Sen)", &chkSCutSendTo}};
    // Numbering must have no gaps, since the first empty name ends the search. A box with no
    // matching entry stays unticked and disabled, while a name holding (Dsk) ticks the desktop box
    // even when the user may not change it.
    for (int n = 1;; ++n) {
      std::string name = ReadWorkIni("ShortCut", "Name" + std::to_string(n));
      if (name.empty()) break;
      for (const auto& s : shortcuts) {
        if (MBPosText(s.marker, name) > 0) {
          s.box->SetEnabled(userEnabled);
          s.box->SetChecked(true);
        }
      }
    }
    for (int n = 1; n <= 5; ++n) MessageText += ReadWorkIni("TopMessage", "Message" + std::to_string(n)) + "\r\n";
    // Five blank lines mean that the description has no message; with at least one filled, the
    // blank ones remain as spacing.
    if (MessageText == "\r\n\r\n\r\n\r\n\r\n") MessageText = "セットアップを行います．\r\n";
  } else {
    MessageText = "アンセットアップ(アンインストール)を行います．\r\n\r\n"
                  "開始するには，「アンセットアップ開始(S)」を選択してください．\r\n";
  }
  lblMessage.SetCaption(MessageText);

  if (setup) {
    txtFolder.SetEnabled(userEnabled);
    btnRefer.SetEnabled(userEnabled);
    chkOverWrite.SetEnabled(userEnabled);
  }

  const std::string& title = setup ? SetupTitle : UnSetupTitle;
  if (frmBack) {
    frmBack->lblBackTitle1.SetCaption(title);
    frmBack->lblBackTitle2.SetCaption(title);
  }
  SetCaption(title);

  if (setup) {
    // In uninstall mode the flags stay false from the top of the method, so the first press there
    // goes straight through to the run.
    TitlePending = SelectTypePending = EulaPending = ReadmePending = true;
    btnEventClick(btnEvent);
    // A file of an earlier version in the install folder: advise its removal first.
    std::string check = ReadWorkIni("Caution", "UnInstallCheck", "NoData");
    if (FileExists(folder + DelPathDelim(check, "T")))
      MsgBox("セットアッププログラムはチェック対象プログラムを検出しました．\r\n"
             "セットアップパッケージ配布者は，前バージョンのプログラムのアンセットアップ(アンインストール)を推奨しています．\r\n"
             "セットアップはこのまま続行できますが，予期せぬ結果を招く可能性があります．\r\n"
             "できる限り中断して，前バージョンのアンセットアップ(アンインストール)を行うことをおすすめします．",
             "警告", MB_ICONWARNING);
  } else {
    PrepareUnSetupPage();
    ShowReadme(false);
  }
}

// The end caption set here is one that FormCloseQuery lets through without a question, and giving
// the main button a caption keeps a later activation from starting up again.
void TfrmMain::FailedStart(const std::string& fatalText) {
  lblMessage.SetCaption(fatalText + "\r\n" + "セットアップ・アンセットアップ(アンインストール)は続行できません．");
  btnEvent.SetCaption("セットアップ開始(&S)");  // stays disabled
  btnEnd.SetCaption("終了(&E)");
  btnEnd.SetEnabled(true);
  ShowReadme(false);
}

// Reuses the setup controls: the shortcut frame moves up into the place of the hidden overwrite
// box, and the shortcut boxes become the choice of extra files to delete.
void TfrmMain::PrepareUnSetupPage() {
  grpSetupFolder.SetCaption("アンセットアップ(アンインストール)フォルダ");
  ::SendMessageA(txtFolder.Handle(), EM_SETREADONLY, TRUE, 0);  // to be read, not changed
  txtFolder.SetEnabled(true);
  SetButtons("アンセットアップ開始(&S)", "アンセットアップ終了(&E)");

  grpOption.SetCaption("アンセットアップ(アンインストール)オプション");
  chkOverWrite.SetVisible(false);
  fraShortCut.SetCaption("ファイルの追加削除");
  fraShortCut.SetTop(chkOverWrite.Top());
  fraShortCut.SetHeight(grpOption.Height() - 24);

  const std::string option = ReadWorkIni("UnSetupOption", "CheckBox", "0,0,0,0");
  // With DeleteAll the first box alone stands for the whole folder, widened to 457 - 16 = 441 for
  // its long caption; the others are unticked as well as hidden.
  if (option == "DeleteAll") {
    chkSCutDesktop.SetCaption("アンセットアップ(アンインストール)フォルダ以下の全ファイル・フォルダ");
    chkSCutDesktop.SetWidth(fraShortCut.Width() - 16);
    chkSCutDesktop.SetChecked(true);
    chkSCutDesktop.SetEnabled(true);
    for (cl::CheckBox* box : {&chkSCutStartMenu, &chkSCutStartUp, &chkSCutSendTo}) {
      box->SetChecked(false);
      box->SetVisible(false);
    }
  } else {
    // Positions are 1-based bytes, and the digits sit at 1, 3, 5 and 7 with commas between:
    // 1,0,1,0 ticks the first and third boxes. A string too short for a position counts as
    // unticked.
    auto on = [&option](size_t byte) { return option.size() >= byte && option[byte - 1] == '1'; };
    chkSCutDesktop.SetCaption("*.INIファイル");
    chkSCutDesktop.SetChecked(on(1));
    chkSCutDesktop.SetEnabled(true);
    chkSCutStartMenu.SetCaption("*.GIDファイル");
    chkSCutStartMenu.SetChecked(on(3));
    chkSCutStartMenu.SetEnabled(true);
    chkSCutStartUp.SetCaption("");
    chkSCutStartUp.SetChecked(on(5));
    chkSCutStartUp.SetEnabled(false);
    chkSCutSendTo.SetCaption("");
    chkSCutSendTo.SetChecked(on(7));
    chkSCutSendTo.SetEnabled(false);
  }
  lblUnSetupInfo.SetTop(chkSCutDesktop.Top() + chkSCutDesktop.Height() + 2);
  lblUnSetupInfo.SetCaption(
      "　アンセットアップ(アンインストール)フォルダの中で，コピーされたファイル以外に追加削除するファイルをチェック(選択)"
      "してください．");
  lblUnSetupInfo.SetVisible(true);
}

// Enables both buttons as well, so a caller that wants one disabled must do that afterwards.
void TfrmMain::SetButtons(const std::string& event, const std::string& end) {
  btnEvent.SetCaption(event);
  btnEnd.SetCaption(end);
  btnEvent.SetEnabled(true);
  btnEnd.SetEnabled(true);
}

bool TfrmMain::ShowTextPage(const std::string& section) {
  std::string file = ReadWorkIni(section, "File");
  if (file.empty()) return false;
  std::string path = ExeDir + DelPathDelim(file, "T");
  // A file that cannot be read is passed over like a missing one.
  if (!FileExists(path) || !txtReadme.LoadFromFile(path)) return false;
  const bool licence = section == "EULA";
  fraReadme.SetCaption(licence ? "使用許諾契約書" : ReadWorkIni("Readme", "Title"));
  if (licence)
    SetButtons("同意する(&A)", "同意しない(&N)");
  else
    SetButtons("セットアップ続行(&C)", "セットアップ終了(&E)");
  SetFocusedControl(btnEvent);
  if (licence) txtReadme.SetColor(clSilver);
  // Another value leaves the bars as they were, which for the readme may be the licence page's
  // setting, since both pages share txtReadme.
  const std::string bars = ReadWorkIni(section, "ScrollBars", "ssVertical");
  if (bars == "ssVertical") txtReadme.SetScrollBars(cl::ScrollBars::Vertical);
  else if (bars == "ssHorizontal") txtReadme.SetScrollBars(cl::ScrollBars::Horizontal);
  else if (bars == "ssBoth") txtReadme.SetScrollBars(cl::ScrollBars::Both);
  ShowReadme(true);
  return true;
}

// Each flag is cleared before its page is tried, so a page is offered once and a missing one is
// passed over by falling through to the next. The order is welcome, licence, readme, setup type,
// options. With no licence file but a readable readme, the press on the welcome page brings up the
// readme.
void TfrmMain::btnEventClick(cl::Object&) {
  // Saved first because SetButtons further down overwrites the caption that decides which run to
  // start.
  const std::string oldCaption = btnEvent.Caption();

  if (TitlePending) {
    TitlePending = false;
    fraTitle.SetVisible(true);
    lblTitleMessage.SetCaption(WelcomeText(ReadWorkIni("Title", "Program")));
    SetButtons("セットアップ続行(&C)", "セットアップ終了(&E)");
    SetFocusedControl(btnEvent);
    return;
  }
  if (fraTitle.Visible()) {  // leaving the welcome page: the wizard blinks off
    fraTitle.SetVisible(false);
    Hide();
    Delay(1000);
    Show();
  }
  if (EulaPending) {
    EulaPending = false;
    if (ShowTextPage("EULA")) return;
  }
  // Undoes the silver that ShowTextPage gives the shared memo for the licence.
  txtReadme.SetColor(WindowColour());
  if (ReadmePending) {
    ReadmePending = false;
    if (ShowTextPage("Readme")) return;
  }
  if (SelectTypePending) {
    SelectTypePending = false;
    if (ReadWorkIni("SelectType", "Visible", "False") == "True") {
      lblSelectTypeMsg.SetCaption(
          "　セットアップタイプ(セットアップするファイルの種類)を決定してください．"
          "決定しましたら「セットアップ続行(C)」を選択してください．");
      optSelectType1.SetCaption(ReadWorkIni("SelectType", "Type1", "通常のセットアップを行う．"));
      optSelectType2.SetCaption(ReadWorkIni("SelectType", "Type2", "別方式のセットアップを行う．"));
      SetButtons("セットアップ続行(&C)", "セットアップ終了(&E)");
      SetFocusedControl(btnEvent);
      fraSelectType.SetVisible(true);
      fraReadme.SetVisible(false);
      return;
    }
  }
  // The option page.
  fraSelectType.SetVisible(false);
  ShowReadme(false);
  SetButtons("セットアップ開始(&S)", "セットアップ終了(&E)");

  // A press on a start caption begins a run, while one on a continue caption has just brought up
  // the option page. After 同意する(&A) no branch applies, as the page is already complete.
  if (oldCaption == "アンセットアップ開始(&S)") {
    RunUnSetup();
  } else if (oldCaption == "セットアップ開始(&S)") {
    RunSetup();
  } else if (oldCaption == "続行(&C)") {
    // This has to follow SetButtons, which has just enabled the button again.
    btnEvent.SetEnabled(false);  // ends a run's wait on its failure-log page
  } else if (oldCaption == "セットアップ続行(&C)") {
    ShowReadme(false);
    btnEvent.SetCaption("セットアップ開始(&S)");
  }
}

void TfrmMain::ShowReadme(bool show) {
  fraReadme.SetVisible(show);
  grpMessage.SetVisible(!show);
  grpSetupFolder.SetVisible(!show);
  grpOption.SetVisible(!show);
}

void TfrmMain::btnReferClick(cl::Object&) {
  if (dlgFolder.Execute()) txtFolder.SetText(AddPathDelim(dlgFolder.SelectedFolder, "B"));
}

void TfrmMain::txtFolderChange(cl::Object&) {}

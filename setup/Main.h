#pragma once
// The wizard's unit: the installer state shared by every part of the program, the path macros,
// the case-insensitive multibyte search, the file and folder operations and the message box.
#include <windows.h>

#include <string>

#include "FldrDlg.h"
#include "cl/bitmap.h"
#include "cl/controls.h"
#include "cl/form.h"

// ---- Path macros, expanded in this order -------------------------------------------------------
enum PathMacro {
  pmApp, pmPrg, pmWin, pmSys, pmTmp, pmBoo, pmSet, pmEdr,
  pmSmn, pmSta, pmDsk, pmSup, pmSen, pmCSmn, pmCSta, pmCDsk, pmCSup,
  PathMacroCount
};
// The tokens: "(App)" … "(C_Sup)".
extern const char* const PathMacroNames[PathMacroCount];
// The folder each macro stands for (set at the wizard's first activation and by the runs).
extern std::string PathMacroValues[PathMacroCount];

// ---- Installer state ---------------------------------------------------------------------------
extern std::string ExeDir;
extern std::string WorkFolder;
extern std::string WorkIni;
extern std::string SetupMode;  // "SETUP" or "UNSETUP"
extern int PlatformId;
extern std::string SetupTitle;
extern std::string UnSetupTitle;
extern std::string MessageText;
extern std::string ProgramId;
extern int SetupSpeed;
extern bool TitlePending, SelectTypePending, EulaPending, ReadmePending;
extern bool RebootNeeded;  // offer a Windows restart after the message loop
extern bool FilesLocked;   // some files are replaced at the next start of Windows

// ---- Text helpers ------------------------------------------------------------------------------
// MBPos of both texts mapped to upper case.
int MBPosText(const std::string& needle, const std::string& haystack);

// Every occurrence of macro in text replaced by value; one "\" right after a macro is dropped
// when the value ends with one.
std::string ReplaceMacro(const std::string& text, const std::string& macro, const std::string& value);
// All path macros replaced, in the table's order.
std::string ExpandMacros(const std::string& text);
// File-system path of a shell special folder, without trailing "\"; empty when there is none.
std::string GetSpecialFolder(int csidl);

// ---- Message box and file operations -----------------------------------------------------------
int MsgBox(const std::string& text, const std::string& caption, unsigned style);
bool FolderExists(const std::string& path);
// Win32 error code, 0 for success.
int DeleteFileOp(const std::string& path);
// patterns: each pattern followed by "|". Win32 error code of removing the folder.
int RemoveFolderFiles(const std::string& folder, const std::string& patterns);

// Shell change notification with flags 0 and no items; tests put a recorder here.
extern void (*ShellChangeNotify)(LONG eventId);

// ---- Start-up environment and waits -----------------------------------------------------------
// The wizard's and the runs' fixed waits; tests put a recorder here.
extern void (*Delay)(DWORD milliseconds);
// The first command-line argument of the program, empty when there is none.
std::string FirstArgument();
// PlatformId, ExeDir and the folder values of the path macros, from the system. Returns the
// fatal lines for a Windows or system folder that could not be had (empty when all is well).
std::string ReadEnvironment();
// The fatal lines for a Windows or system folder that was not found (an empty value).
std::string FolderFatalText(const std::string& win, const std::string& sys);
// "UNSETUP" when the file-name part of the argument is exactly "UNSETUP.INI", else "SETUP".
std::string SetupModeOf(const std::string& argument);
// The text of the welcome page for a product name.
std::string WelcomeText(const std::string& program);
// Copies over whatever is there; the target is left with the archive attribute only.
int CopyFileForce(const std::string& source, const std::string& target);
// Creates every missing folder of the chain; false when the last folder it made failed.
bool ForceFolders(const std::string& path);

// ---- The wizard --------------------------------------------------------------------------------
class TfrmMain : public cl::Form {
 public:
  explicit TfrmMain(cl::Application& app);
  ~TfrmMain() override;

  cl::Label lblFormShare{*this, "Can't Delete"};
  cl::Button btnEvent{*this};                       // main button: its caption is the wizard state
  cl::Button btnEnd{*this, "セットアップ終了(&E)"};  // end button

  void btnEndClick(cl::Object& sender);
  void FormCloseQuery(cl::Object& sender, bool& canClose);
  void FormClose(cl::Object& sender, cl::CloseAction& action);

  // ---- Pages, options and start-up ----
  cl::GroupBox fraReadme{*this};  // licence, readme, a run's failure log
  cl::Memo txtReadme{fraReadme};
  cl::GroupBox fraTitle{*this};   // welcome page
  cl::Label lblTitleA1{fraTitle, "汎用32Bitセットアッププログラム"};
  cl::Label lblTitleA2{fraTitle, "Tarsel! Setup 200x"};
  cl::Image imgTitle1{fraTitle};
  cl::Label lblTitleMessage{fraTitle};
  cl::GroupBox fraSelectType{*this};  // setup-type page
  cl::Label lblSelectTypeMsg{fraSelectType};
  cl::RadioButton optSelectType1{fraSelectType};
  cl::RadioButton optSelectType2{fraSelectType};
  cl::Label lblTitleB1{fraSelectType, "汎用32Bitセットアッププログラム"};
  cl::Label lblTitleB2{fraSelectType, "Tarsel! Setup 200x"};
  cl::Image imgTitle2{fraSelectType};
  cl::GroupBox grpMessage{*this, "メッセージ"};  // option page: message, folder, options
  cl::Label lblMessage{grpMessage};
  cl::GroupBox grpSetupFolder{*this, "セットアップフォルダ"};
  cl::Edit txtFolder{grpSetupFolder};
  cl::Button btnRefer{grpSetupFolder, "参照(&R)"};
  cl::GroupBox grpOption{*this, "セットアップオプション"};
  cl::CheckBox chkOverWrite{grpOption, "自動的に上書きする（同名ファイルが存在した場合は，最新ファイルをコピーします）．"};
  cl::GroupBox fraShortCut{grpOption, "ショートカットの作成"};
  cl::Label lblUnSetupInfo{fraShortCut};
  cl::CheckBox chkSCutDesktop{fraShortCut, "デスクトップ"};
  cl::CheckBox chkSCutStartMenu{fraShortCut, "スタートメニュー"};
  cl::CheckBox chkSCutStartUp{fraShortCut, "スタートアップ"};
  cl::CheckBox chkSCutSendTo{fraShortCut, "送る"};
  TFolderDialog dlgFolder{*this};

  // First activation only (the main button has no caption yet): the whole start-up.
  void FormActivate(cl::Object& sender);
  // The start-up once the environment is read: mode, work folder, description, first page.
  // fatalText holds the fatal lines found so far.
  void StartUp(const std::string& argument, const std::string& fatalText);
  // One wizard step; the main button's old caption and the page flags say which.
  void btnEventClick(cl::Object& sender);
  // The text page instead of the option page (show), or the other way round.
  void ShowReadme(bool show);
  void btnReferClick(cl::Object& sender);
  void txtFolderChange(cl::Object& sender);
  // The runs, started by the main button from inside btnEventClick.
  void RunSetup();
  void RunUnSetup();

 private:
  void DesignPages();
  void FailedStart(const std::string& fatalText);
  void PrepareUnSetupPage();
  // Shows the licence or readme page of section; false when its file is missing or unreadable.
  bool ShowTextPage(const std::string& section);
  void SetButtons(const std::string& event, const std::string& end);
};

extern TfrmMain* frmMain;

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

// ---- File and folder operations: copying, folders, LZ expansion, free space, restart copies ----
// Copies over whatever is there; the target is left with the archive attribute only.
int CopyFileForce(const std::string& source, const std::string& target);
// Creates every missing folder of the chain; false when the last folder it made failed.
bool ForceFolders(const std::string& path);
// Expands source into (Tmp)EXPAND.TST. Returns that path, "," and the target, the target named
// after the compressed file's stored name when its file name is "AUTO.EXT".
std::string ExpandLzFile(const std::string& source, const std::string& target);
// The system's message for a Win32 code in full-width characters followed by CR LF; "" for 0.
std::string GetErrorText(int code);
// One entry of a run's failure log: kind, path, CR LF, reason (ending with CR LF), CR LF.
std::string FailureEntry(const std::string& kind, const std::string& path, const std::string& reason);
std::string FailureEntry(const std::string& kind, const std::string& path, int code);
// Free bytes of a drive ("C:"); false and -1 when they cannot be learnt. The first asks
// GetDiskFreeSpaceExA, looked up at run time by the name in DiskFreeExEntry.
bool GetDiskFreeEx(const std::string& drive, long long& freeBytes);
bool GetDiskFree(const std::string& drive, long long& freeBytes);
extern const char* DiskFreeExEntry;
// Short (8.3) form of a path; "" when it cannot be had within 260 bytes.
std::string GetShortPath(const std::string& path);
// Copies source to (Win)TSTMPn.TMP and has Windows move it over target at the next start.
bool ReplaceFileAtReboot(const std::string& source, const std::string& target);

// ---- Shortcuts, registry, shared-DLL counts and component registration -------------------------
// Usage count of a shared file under the SharedDLLs key; 0 when there is none.
int GetSharedDllCount(const std::string& path);
// Raises or lowers the count; returns the new one (0 or -1 after lowering: the value is gone).
// A failed write throws cl::RegistryError.
int UpdateSharedDllCount(const std::string& path, bool increment);
// DllRegisterServer (register) or DllUnregisterServer of a component; true only when the
// registration succeeded. Failures to register are reported in warning boxes.
bool RegisterServer(const std::string& path, bool doRegister);
// The path contains ".OCX" or ".DLL" in any letter case.
bool IsOcxOrDll(const std::string& path);
// Makes a shortcut (or copies a given ".lnk" file); returns the shortcut file's name. Throws
// when the shell link object cannot be had.
std::string CreateShortCut(const std::string& target, const std::string& link, const std::string& workFolder,
                           const std::string& arguments);
// Root of a registry token: "(Class)", "(Local)", "(Users)"; anything else HKEY_CURRENT_USER.
HKEY RegistryRoot(const std::string& token);
// Deletes the key with everything below it; an empty key touches nothing. Always true.
bool DeleteRegKey(const std::string& token, const std::string& key);
// Number of the entry prefix+n of the section whose first field equals the item's (letter case
// ignored), else the first free number.
int FindIniIndex(const std::string& item, const std::string& section, const std::string& prefix,
                 const std::string& file);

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

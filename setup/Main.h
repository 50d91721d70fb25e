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
// Win32 error code, 0 for success. A file still there after the shell's delete counts as failed.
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

// ---- Folder checks -----------------------------------------------------------------------------
// A drive ("C:\") or share ("\\server\share\") path; anything else is relative or unusable.
bool IsAbsoluteFolder(const std::string& path);
// The folder as a full path with long names, no "." or "..", no doubled backslashes and one
// trailing "\"; "" when the text is no absolute folder path.
std::string NormalFolder(const std::string& path);
// A normalised folder that must never go as a whole: a drive or share root, or the Windows,
// System, Temp or Program Files folder, the user profile, a path macro's folder or one above them.
bool IsProtectedFolder(const std::string& normalFolder);

// ---- Shortcuts, registry, shared-DLL counts and component registration -------------------------
// Usage count of a shared file under the SharedDLLs key, read with read access only; 0 when
// there is none. known (when given) is false when the key or value exists but cannot be read as
// a count; the result is then 0.
int GetSharedDllCount(const std::string& path, bool* known = nullptr);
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
// The key path without doubled, leading or trailing backslashes.
std::string NormalKeyPath(const std::string& key);
// The key path names a root itself or a key directly below one: never a product's own key.
bool IsTopLevelKey(const std::string& key);
// Number of the entry prefix+n of the section whose first field equals the item's (letter case
// ignored), else the first free number.
int FindIniIndex(const std::string& item, const std::string& section, const std::string& prefix,
                 const std::string& file);

// Shell change notification with flags 0 and no items; tests put a recorder here.
extern void (*ShellChangeNotify)(LONG eventId);

// ---- Start-up environment and waits -----------------------------------------------------------
// The wizard's and the runs' fixed waits; tests put a recorder here.
extern void (*Delay)(DWORD milliseconds);
// GetModuleFileNameA; tests put a stand-in here.
extern DWORD(WINAPI* ModuleFileName)(HMODULE module, LPSTR buffer, DWORD size);
// The program file's full path; "" when it does not fit into 260 bytes.
std::string ProgramPath();
// The Program Files folder when the registry names none: the Windows folder's drive part
// (drive or share) + "\Program Files\".
std::string DefaultProgramFiles(const std::string& win);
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

// ================================================================================================
// Setup description: installation lists. Every read goes to the work copy of the description.
// ================================================================================================
#include <functional>
#include <vector>

// Item lists: items each followed by "|".
void AppendItem(std::string& list, const std::string& item);
// The text up to the first "|" of its own, removed from the list with the "|"; "" when empty.
std::string TakeItem(std::string& list);

// Values of prefix1, prefix2, ... up to the first empty one.
std::vector<std::string> ReadNumberedList(const std::string& section, const std::string& prefix,
                                          const std::string& file);

// CopyFile entry n: for a setup type other than "1" the key File<n>_<type> first, else File<n>.
std::string ReadCopyFileValue(const std::string& setupType, int n, const std::string& file);
// The source name that the size count finds in an entry as read (no macros, no disk change).
std::string CountSourceName(const std::string& value);

struct CopyFileItem {
  bool diskChange = false;   // "(Dch)" in front: ask for the next disk first
  std::string options;       // "," + field 2, or "" without options
  std::string source;        // ExeDir + the file name of the target
  std::string destination;   // may end in "\AUTO.EXT" for a compressed source
  bool compressed = false;   // the source name ends with "_"
};
// An entry after macro expansion.
CopyFileItem ParseCopyFileEntry(const std::string& entry);

// MakeFolder Folder<n> with a trailing "\" ensured, then expanded.
std::string MakeFolderPath(const std::string& value);

enum ShortCutChoice { scAlways, scDesktop, scStartMenu, scStartUp, scSendTo };
// The wizard box that a Name<n> value (as read, "Default" when missing) answers to.
ShortCutChoice ShortCutChoiceOf(const std::string& name);
struct ShortCutItem {
  ShortCutChoice choice = scAlways;
  std::string target, arguments, link, workFolder;
};
ShortCutItem ParseShortCut(const std::string& make, const std::string& name);
// ShortCut Make<n> and Name<n>; "" make ends the list.
bool ReadShortCut(int n, const std::string& file, ShortCutItem& item);

struct RegistryItem {
  std::string token;  // seven-character root token, "(Cuser)" when there is none
  HKEY root = HKEY_CURRENT_USER;
  std::string path;   // without one leading and one trailing "\"
  std::string name;   // "" the default value
  DWORD type = REG_NONE;  // REG_NONE: only the key is made
  std::string text;       // REG_SZ / REG_EXPAND_SZ data
  DWORD number = 0;       // REG_DWORD / REG_BINARY data
};
// Splits a Registry Key<n> value into token and path: a token when the first character is "("
// or the seventh is ")".
void SplitRegistryKey(const std::string& key, std::string& token, std::string& path);
// A Delphi-style integer: optional sign, decimal, or "$" and hexadecimal. false when it is none.
bool TextToInt(const std::string& text, int& value);
RegistryItem ParseRegistryEntry(const std::string& key, const std::string& name, const std::string& value);
// Registry Key<n>, Name<n>, Value<n>; "" key ends the list.
bool ReadRegistryEntry(int n, const std::string& file, RegistryItem& item);
// Creates the key and writes the value; cl::RegistryError when that fails.
void WriteRegistryItem(const RegistryItem& item);

struct IniItem {
  std::string section, key, value, file;
};
IniItem ParseIniFileEntry(const std::string& value);  // value as read: expanded here

// DeleteRegistry Key<n> as written, AddDeleteFile File<n> expanded.
std::vector<std::string> ReadDeleteRegistryList(const std::string& file);
std::vector<std::string> ReadAddDeleteFileList(const std::string& file);

struct RelatePair {
  std::string name, file;  // the Relate values Name<n> and File<n>
};
// Name1..Name20 / File1..File20, pairs with both values, gaps closed.
std::vector<RelatePair> ReadRelatePairs(const std::string& file);
struct Association {
  std::string ext, description, verb, program, command, icon;  // program unquoted
};
Association ParseAssociation(const RelatePair& pair);

struct ExecuteItem {
  bool reboot = false;  // exactly "WINDOWS_REBOOT"
  std::string program, parameters;
};
// ExecuteFile File; an empty program starts nothing.
ExecuteItem ReadExecuteFile(const std::string& file);

// Title UnSetupKey (default the uninstall title) and UnSetupDisplay (default that key).
std::string ReadUnSetupKey(const std::string& file, const std::string& unsetupTitle);
std::string ReadUnSetupDisplay(const std::string& file, const std::string& unsetupTitle);
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\" + the subkey name.
std::string UninstallKeyPath(const std::string& subkey);
// The path in UninstallKeyPath's form when it names one non-empty subkey directly below the
// Uninstall key (letter case and doubled or trailing backslashes ignored), else "".
std::string UninstallEntryKey(const std::string& path);

// ================================================================================================
// Uninstall information file "UNSETUP.INI".
// ================================================================================================
constexpr int RestoreSlotCount = 20;

// What the uninstall information records: five item lists and the association restore slots.
struct UnSetupRecord {
  std::string DeleteFolderList, DeleteFileList, DeleteShortCutList, DeleteRegistryList, AddDeleteFileList;
  std::string RestoreSlots[RestoreSlotCount];
};

// The uninstall title says that no uninstall information is kept.
bool IsSetupOnly(const std::string& unsetupTitle);
// A slot read back from an earlier file: skipped when a filled slot contains it.
bool AddLoadedRestoreSlot(UnSetupRecord& record, const std::string& value);
// A new association: the first free slot, unless a slot's extension contains ext.
bool AddRestoreSlot(UnSetupRecord& record, const std::string& ext, const std::string& previous);
// The merge with an earlier installation: copies unsetupIni (when it exists) to
// workFolder + "UNSETUPB.INI", loads the restore slots from unsetupIni and the five lists from the copy.
void LoadEarlierUnSetup(const std::string& unsetupIni, const std::string& workFolder, UnSetupRecord& record);

// Writes one list item under FindIniIndex's number; DeleteFile items keep an earlier "/S".
void WriteUnSetupItem(const std::string& item, const std::string& section, const std::string& prefix,
                      const std::string& file, bool keepShared);

struct UnSetupInfo {
  std::string title;       // UnSetupTitle
  std::string folder;      // the install folder, ending with "\"
  std::string option;      // Extend UnSetupOption; "" not written
  std::string registryKey; // UninstallKeyPath of the subkey
  std::string programId;
};
// Deletes the file, then writes everything but ProgramID in the file's order, emptying the
// record's lists. status gets the text of each stage.
void WriteUnSetupIni(const std::string& file, UnSetupRecord& record, const UnSetupInfo& info,
                     const std::function<void(const std::string&)>& status = nullptr);
// The last key of the file, written after the entry in the Windows list.
void WriteUnSetupProgramId(const std::string& file, const std::string& programId);

// ================================================================================================
// Setup run, first half: associations, size count, free space, install folder, earlier
// installation, folders and files. The wizard drives it through the hooks.
// ================================================================================================

// DOS date and time of a file's last write (local time) as a signed number; -1 when missing.
int FileAge(const std::string& path);
// Drive part of a path: "C:" or "\\server\share"; "" when it has none.
std::string DrivePart(const std::string& path);

struct SetupRunHooks {
  std::function<void(const std::string&)> status;  // shows a status text and processes messages
  std::function<bool()> aborted;                   // the abort test: true ends the run
  std::function<void()> pause;                     // the pause between steps
  // Progress of the files: bar position (0..100) and its text, then messages are processed.
  std::function<void(int, const std::string&)> progress;
  std::function<void(int)> wait;                   // a fixed wait in milliseconds
  std::function<void(bool)> abortEnabled;          // the progress window's abort button
  std::function<void(bool)> progressShown;         // the progress frame of the file phase
  // The log page: shows the text under the caption and returns when the user goes on.
  std::function<void(const std::string&, const std::string&)> showLog;
};

enum SetupRunResult {
  srGoOn,     // the step is done
  srAborted,  // the user aborted: return at once
  srStopped   // the run stops early: the installer ends
};

class SetupRun {
 public:
  // Run state.
  std::string SetupType = "1";
  bool OverWrite = false;
  bool SizesKnown = true;
  int EntryCount = 0;
  long long TotalBytes = 0;  // 64-bit, so that large products do not wrap
  long long CopiedBytes = 0;
  int DoneCount = 0;
  int DiskNumber = 1;
  int FailureCount = 0;
  std::string FailureLog;
  UnSetupRecord Record;
  // The wizard's shortcut boxes: desktop, start menu, startup, send to.
  bool ShortCutDesktop = false, ShortCutStartMenu = false, ShortCutStartUp = false, ShortCutSendTo = false;
  std::vector<RelatePair> RelatePairs;
  std::string UnSetupIniPath;
  SetupRunHooks Hooks;

  void AddFailure(const std::string& kind, const std::string& path, const std::string& reason);
  void AddFailure(const std::string& kind, const std::string& path, int code);

  void ReadAssociations();  // Relate Name1..20 / File1..20 into RelatePairs
  SetupRunResult CountSources();
  // The free space of the drive of folderText against TotalBytes, when the sizes are known.
  SetupRunResult CheckFreeSpace(const std::string& folderText);
  // Sets (App), (Set) and UnSetupIniPath; makes the folder when the user agrees.
  SetupRunResult PrepareInstallFolder(const std::string& folderText);
  void LoadEarlierInstallation();  // the merge with an earlier UNSETUP.INI
  SetupRunResult MakeFolders();
  SetupRunResult CopyFiles();
  // The steps above in their order, from the opening status texts to the last file, for the
  // folder typed in the wizard. Clears RebootNeeded and FilesLocked first.
  SetupRunResult PrepareAndCopy(const std::string& folderText);

  // Second half: shortcuts, registry, INI entries, uninstall extras, associations, the
  // uninstaller, the uninstall information, the failure log and the end.
  SetupRunResult MakeShortCuts();
  SetupRunResult WriteRegistryValues();
  SetupRunResult WriteIniEntries();
  void RecordUninstallExtras();
  SetupRunResult MakeAssociations();
  void InstallUninstaller();  // the uninstaller copy and the remembered install folder
  void WriteUninstallInformation();
  void OfferFailureLog();
  void Finish();  // completion message, the described program or the restart request
  // The steps above in their order. Registry and shell-link errors are thrown.
  SetupRunResult Complete();

 private:
  void Status(const std::string& text);
  bool Aborted();
  void Pause();
  bool ShortCutChosen(ShortCutChoice choice) const;
  // Size of a source by a directory search; false when it is not found.
  bool SourceSize(const std::string& path, long long& size);
};

// ================================================================================================
// Setup run, second half: constants shared with the uninstaller and the tests.
// ================================================================================================
// (Win) + "UNTS200X.EXE".
std::string UninstallerPath();
// The uninstaller path, a blank and the information file in double quotes.
std::string UninstallString(const std::string& unsetupIni);
// The completion text, with the uninstall hint unless the title says "Setup Only.".
std::string CompletionText(const std::string& unsetupTitle);
// The install folder typed in the wizard, normalised; "" when it is empty, relative or a drive
// or share root (the run does not start then).
std::string InstallFolderOf(const std::string& folderText);
extern const char* const InstallFolderRefusedText;

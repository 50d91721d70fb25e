#pragma once
// The wizard's unit: the installer state shared by every part of the program, the path macros,
// the case-insensitive multibyte search, the file and folder operations and the message box.
#include <windows.h>

#include <string>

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
};

extern TfrmMain* frmMain;

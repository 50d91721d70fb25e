#pragma once
// The wizard's unit: the installer state shared by every part of the program, the path macros,
// the case-insensitive multibyte search, the file and folder operations and the message box.
#include <windows.h>

#include <string>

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

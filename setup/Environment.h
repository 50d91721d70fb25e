#pragma once
// The installer state shared by every part of the program, the path macros, the
// case-insensitive multibyte search, the message box and the start-up environment.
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
// The text contains the needle as a character of its own (exact bytes).
bool Has(const std::string& text, const std::string& needle);

// Every occurrence of macro in text replaced by value; one "\" right after a macro is dropped
// when the value ends with one.
std::string ReplaceMacro(const std::string& text, const std::string& macro, const std::string& value);
// All path macros replaced, in the table's order.
std::string ExpandMacros(const std::string& text);
// File-system path of a shell special folder, without trailing "\"; empty when there is none.
std::string GetSpecialFolder(int csidl);

// ---- Message box ---------------------------------------------------------------------------------
int MsgBox(const std::string& text, const std::string& caption, unsigned style);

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
// The folder named by a registry reference: optional root token, key, ",", value name.
std::string ReferredRegistryFolder(const std::string& reference);

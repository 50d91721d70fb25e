/*
 * Collects the folders, platform and mode that the installer works with, and expands folder macros
 * in its texts. ReadEnvironment fills the shared value table and returns the fatal messages joined
 * together, empty when there are none. ExpandMacros reads that table, so it must run after
 * ReadEnvironment to give real paths. The remaining functions look up single folders through the
 * registry, the shell or the system, and mostly report failure as an empty string.
 */
#include <windows.h>
#include <shlobj.h>

#include "Environment.h"

#include "FileOps.h"
#include "MBUtils.h"
#include "SetupLists.h"
#include "SystemOps.h"
#include "cl/dialogs.h"
#include "cl/registry.h"
#include "uStrOp.h"

// A name and its value share one index, and the values are stored through the pm constants, so the
// order here must match theirs.
const char* const PathMacroNames[PathMacroCount] = {
    "(App)", "(Prg)", "(Win)", "(Sys)", "(Tmp)", "(Boo)", "(Set)", "(Edr)",
    "(Smn)", "(Sta)", "(Dsk)", "(Sup)", "(Sen)", "(C_Smn)", "(C_Sta)", "(C_Dsk)", "(C_Sup)"};
std::string PathMacroValues[PathMacroCount];

std::string ExeDir;
std::string WorkFolder;
std::string WorkIni;
std::string SetupMode;
int PlatformId = 0;
std::string SetupTitle;
std::string UnSetupTitle;
std::string MessageText;
std::string ProgramId;
int SetupSpeed = 400;
bool TitlePending = false, SelectTypePending = false, EulaPending = false, ReadmePending = false;
bool RebootNeeded = false;
bool FilesLocked = false;

// Gives a 1-based position, or 0 when there is no match, ignoring case. ReplaceMacro applies the
// position to the original text, so the uppercase mapping must not shift any bytes.
int MBPosText(const std::string& needle, const std::string& haystack) {
  std::string h = MapString(haystack, LCMAP_UPPERCASE);
  std::string n = MapString(needle, LCMAP_UPPERCASE);
  return MBPos(n, h);
}

// The text contains the needle as a character of its own (exact bytes).
bool Has(const std::string& text, const std::string& needle) { return MBPos(needle, text) > 0; }

// When the value ends in a path delimiter, one backslash after the macro is dropped: "(Win)\a.txt"
// with "C:\Windows\" becomes "C:\Windows\a.txt", without a doubled backslash.
std::string ReplaceMacro(const std::string& text, const std::string& macro, const std::string& value) {
  std::string result = text;
  int pos = MBPosText(macro, result);
  const bool valueEndsWithDelim = EndsWithPathDelim(value);
  while (pos > 0) {
    std::string left = LeftStr(result, pos - 1);
    std::string right = MidStr(result, pos + int(macro.size()));
    if (valueEndsWithDelim && !right.empty() && right[0] == '\\') right.erase(0, 1);
    result = left + value + right;
    // Go on after the inserted value, so a value holding its own macro is not expanded again.
    int from = pos + int(value.size());
    // The match is counted from the start of the tail, and both positions are 1-based, hence the
    // -1: from 12 with a match at 3 gives 14.
    int next = MBPosText(macro, MidStr(result, from));
    pos = next > 0 ? from + next - 1 : 0;
  }
  return result;
}

std::string ExpandMacros(const std::string& text) {
  std::string result = text;
  // Macros are replaced in table order, so a value that contains a later macro gets that one
  // expanded too, but an earlier macro inside it stays as text.
  for (int m = 0; m < PathMacroCount; ++m)
    if (MBPosText(PathMacroNames[m], result) > 0)
      result = ReplaceMacro(result, PathMacroNames[m], PathMacroValues[m]);
  return result;
}

// Returns an empty string on any failure. The shell allocates the item list, so it must be freed
// through the shell's allocator; each exit frees what was obtained up to that point and releases
// the allocator itself.
std::string GetSpecialFolder(int csidl) {
  std::string result;
  HWND desktop = ::GetDesktopWindow();
  IMalloc* malloc = nullptr;
  if (FAILED(::SHGetMalloc(&malloc)) || !malloc) return result;
  char* buffer = static_cast<char*>(malloc->Alloc(MAX_PATH));
  if (!buffer) {
    malloc->Release();
    return result;
  }
  LPITEMIDLIST items = nullptr;
  if (FAILED(::SHGetSpecialFolderLocation(desktop, csidl, &items)) || !items) {
    malloc->Free(buffer);
    malloc->Release();
    return result;
  }
  if (::SHGetPathFromIDListA(items, buffer)) result = buffer;
  malloc->Free(items);
  malloc->Free(buffer);
  malloc->Release();
  return result;
}

int MsgBox(const std::string& text, const std::string& caption, unsigned style) {
  return cl::UI().MessageBox(text, caption, style);
}

namespace {

void SleepFor(DWORD milliseconds) { ::Sleep(milliseconds); }

// A folder value of the system with "\" ensured; empty when the call gave nothing.
template <class F>
std::string SystemFolder(F get) {
  const std::string folder = SystemFolderText(get);
  // An empty result must stay empty: FolderFatalText tests for it, and an added delimiter would
  // hide the failure.
  return folder.empty() ? folder : AddPathDelim(folder, "B");
}

// The Program Files folder: the registry's, or the Windows drive's "\Program Files\".
std::string ProgramFilesFolder() {
  std::string folder;
  try {
    cl::Registry reg(HKEY_LOCAL_MACHINE);
    const char key[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    // Without the right to create, the key can still be read.
    if (reg.OpenKey(key, true) || reg.OpenKeyReadOnly(key)) folder = reg.ReadString("ProgramFilesDir");
  } catch (const cl::RegistryError&) {
    folder.clear();
  }
  folder = AddPathDelim(folder, "B");
  // A lone backslash means that no folder name was read. That case, and a folder that does not
  // exist, fall back to the Windows drive, so pmWin must be filled before this runs.
  if (folder == "\\" || !FolderExists(folder)) folder = DefaultProgramFiles(PathMacroValues[pmWin]);
  return folder;
}

}  // namespace

// The folder named by a registry reference: optional root token, key, ",", value name.
std::string ReferredRegistryFolder(const std::string& reference) {
  std::string name = GetToken(reference, ",", 2);
  std::string token, key;
  SplitRegistryKey(GetToken(reference, ",", 1), token, key);
  const HKEY root = RegistryRoot(token);
  std::string folder;
  try {
    cl::Registry reg(root);
    // A missing key leaves the folder empty without raising an error.
    if (reg.KeyExists(key) && reg.OpenKeyReadOnly(key)) folder = reg.ReadString(name);
  } catch (const cl::RegistryError&) {
    folder.clear();  // not a string value: the folder found so far stays
  }
  return folder;
}

// Waiting goes through a pointer, so the wait can be replaced without changing its callers.
void (*Delay)(DWORD milliseconds) = SleepFor;
DWORD(WINAPI* ModuleFileName)(HMODULE module, LPSTR buffer, DWORD size) = ::GetModuleFileNameA;

std::string ProgramPath() {
  char path[MAX_PATH] = {};
  ::SetLastError(0);
  // The last error is cleared beforehand because a successful call need not reset it; an old
  // ERROR_INSUFFICIENT_BUFFER would otherwise reject a good path.
  const DWORD n = ModuleFileName(nullptr, path, MAX_PATH);
  // A cut path fills the buffer (with or without its NUL) or reports a short buffer.
  if (n == 0 || n >= MAX_PATH || ::GetLastError() == ERROR_INSUFFICIENT_BUFFER) return std::string();
  return std::string(path, n);
}

std::string DefaultProgramFiles(const std::string& win) { return DrivePart(win) + "\\Program Files\\"; }

std::string FirstArgument() { return __argc > 1 && __argv[1] ? std::string(__argv[1]) : std::string(); }

std::string ReadEnvironment() {
  std::string fatal;
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;  // 148 bytes
  // A failed query gives -1, which is then treated like a platform other than NT.
  PlatformId = ::GetVersionExA(&version) ? int(version.dwPlatformId) : -1;

  const std::string exePath = ProgramPath();
  ExeDir = exePath.empty() ? std::string() : AddPathDelim(FolderPart(exePath), "B");
  if (ExeDir.empty()) fatal += "【致命的エラー  →  プログラムフォルダ取得失敗】\r";

  char tmp[MAX_PATH] = {};
  DWORD tmpLength = ::GetTempPathA(MAX_PATH, tmp);
  // When the buffer is too small, the call returns the size it needs, so a length of MAX_PATH or
  // more means there is no usable path. The program's own folder takes its place, and that may
  // itself be empty.
  PathMacroValues[pmTmp] = (tmpLength == 0 || tmpLength >= MAX_PATH) ? ExeDir : AddPathDelim(tmp, "B");

  PathMacroValues[pmWin] = SystemFolder([](char* b, UINT n) { return ::GetWindowsDirectoryA(b, n); });
  PathMacroValues[pmSys] = SystemFolder([](char* b, UINT n) { return ::GetSystemDirectoryA(b, n); });
  fatal += FolderFatalText(PathMacroValues[pmWin], PathMacroValues[pmSys]);

  // The macro stands for itself, so ExpandMacros leaves it in texts until a real folder is stored
  // here. ReplaceMacro searches only past the inserted value, which keeps this from looping.
  PathMacroValues[pmApp] = "(App)";
  // Has to follow the pmWin assignment, which the fallback folder is built from.
  PathMacroValues[pmPrg] = ProgramFilesFolder();
  // The first two characters are taken as the drive: "C:\Windows\" gives "C:\".
  PathMacroValues[pmBoo] = LeftStr(PathMacroValues[pmWin], 2) + "\\";
  PathMacroValues[pmSet] = "";
  PathMacroValues[pmEdr] = LeftStr(ExeDir, 2) + "\\";

  struct {
    PathMacro macro;
    int csidl;
  } const user[] = {{pmSmn, CSIDL_STARTMENU}, {pmSta, CSIDL_PROGRAMS}, {pmDsk, CSIDL_DESKTOPDIRECTORY},
                    {pmSup, CSIDL_STARTUP},   {pmSen, CSIDL_SENDTO}},
    common[] = {{pmCSmn, CSIDL_COMMON_STARTMENU}, {pmCSta, CSIDL_COMMON_PROGRAMS},
                {pmCDsk, CSIDL_COMMON_DESKTOPDIRECTORY}, {pmCSup, CSIDL_COMMON_STARTUP}};
  for (const auto& f : user) PathMacroValues[f.macro] = AddPathDelim(GetSpecialFolder(f.csidl), "B");
  if (PlatformId == VER_PLATFORM_WIN32_NT) {
    for (const auto& f : common) PathMacroValues[f.macro] = AddPathDelim(GetSpecialFolder(f.csidl), "B");
  } else {
    // Without separate common folders, the common macros take the user's folders, so texts that
    // use them still expand.
    PathMacroValues[pmCSmn] = PathMacroValues[pmSmn];
    PathMacroValues[pmCSta] = PathMacroValues[pmSta];
    PathMacroValues[pmCDsk] = PathMacroValues[pmDsk];
    PathMacroValues[pmCSup] = PathMacroValues[pmSup];
  }
  return fatal;
}

// Both messages can appear together; each ends in a carriage return so that they stack in one box.
std::string FolderFatalText(const std::string& win, const std::string& sys) {
  std::string fatal;
  if (win.empty()) fatal += "【致命的エラー  →  Windowsフォルダ取得失敗】\r";
  if (sys.empty()) fatal += "【致命的エラー  →  WindowsSystemフォルダ取得失敗】\r";
  return fatal;
}

// The comparison is exact, including case; any other file name selects a normal setup.
std::string SetupModeOf(const std::string& argument) {
  return FileNamePart(argument) == "UNSETUP.INI" ? "UNSETUP" : "SETUP";
}


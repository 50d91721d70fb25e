#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "Main.h"

#include <vector>

#include "MBUtils.h"
#include "cl/dialogs.h"
#include "uStrOp.h"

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

int MBPosText(const std::string& needle, const std::string& haystack) {
  std::string h = MapString(haystack, LCMAP_UPPERCASE);
  std::string n = MapString(needle, LCMAP_UPPERCASE);
  return MBPos(n, h);
}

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
    int next = MBPosText(macro, MidStr(result, from));
    pos = next > 0 ? from + next - 1 : 0;
  }
  return result;
}

std::string ExpandMacros(const std::string& text) {
  std::string result = text;
  for (int m = 0; m < PathMacroCount; ++m)
    if (MBPosText(PathMacroNames[m], result) > 0)
      result = ReplaceMacro(result, PathMacroNames[m], PathMacroValues[m]);
  return result;
}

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

bool FolderExists(const std::string& path) {
  std::string pattern = DelPathDelim(path, "B") + "\\*.*";
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    // Files and folders count; hidden, system and volume entries are passed over.
    if (!(data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | 0x8))) found = true;
  } while (!found && ::FindNextFileA(find, &data));
  ::FindClose(find);
  return found;
}

namespace {

bool FileExists(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Owner of the shell's delete operation: the wizard window once it exists.
static HWND WizardHandle() { return nullptr; }

int DeleteFileOp(const std::string& path) {
  if (!FileExists(path) && path.find_first_of("*?") == std::string::npos) return ERROR_FILE_NOT_FOUND;
  std::vector<char> from(path.begin(), path.end());
  from.push_back('\0');
  from.push_back('\0');
  SHFILEOPSTRUCTA op{};
  op.hwnd = WizardHandle();
  op.wFunc = FO_DELETE;
  op.pFrom = from.data();
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  if (::SHFileOperationA(&op) != 0) return int(::GetLastError());
  return 0;
}

int RemoveFolderFiles(const std::string& folder, const std::string& patterns) {
  std::string dir = AddPathDelim(folder, "B");
  std::string list = patterns;
  while (!list.empty()) {
    int bar = MBPosText("|", list);
    std::string pattern = bar > 0 ? LeftStr(list, bar - 1) : list;
    list = bar > 0 ? MidStr(list, bar + 1) : std::string();
    DeleteFileOp(dir + pattern);
  }
  if (::RemoveDirectoryA(dir.c_str())) return 0;
  return int(::GetLastError());
}

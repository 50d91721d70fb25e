#include <windows.h>
#include <lzexpand.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "Main.h"

#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "Back.h"
#include "CusDlg.h"
#include "MBUtils.h"
#include "Status.h"
#include "cl/application.h"
#include "cl/dialogs.h"
#include "cl/registry.h"
#include "uIniFile.h"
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

TfrmMain* frmMain = nullptr;

// Owner of the shell's delete operation: the wizard window once it exists.
static HWND WizardHandle() { return frmMain ? frmMain->Handle() : nullptr; }

int DeleteFileOp(const std::string& path) {
  if (!FileExists(path) && path.find_first_of("*?") == std::string::npos) return ERROR_FILE_NOT_FOUND;
  if (IsOcxOrDll(path)) RegisterServer(path, false);  // a component is unregistered before it goes
  std::vector<char> from(path.begin(), path.end());
  from.push_back('\0');
  from.push_back('\0');
  SHFILEOPSTRUCTA op{};
  op.hwnd = WizardHandle();
  op.wFunc = FO_DELETE;
  op.pFrom = from.data();
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  // The operation's own result decides: GetLastError is often 0 after a failed delete.
  const int result = ::SHFileOperationA(&op);
  if (result == 0x402 || result >= 0x10000) return ERROR_ACCESS_DENIED;  // the shell's own codes
  if (result != 0) return result;
  if (op.fAnyOperationsAborted) return ERROR_CANCELLED;
  // A file that is still there was not deleted, whatever the shell said; the system's own
  // delete then tells why.
  if (FileExists(path)) {
    if (::DeleteFileA(path.c_str())) return 0;
    const DWORD error = ::GetLastError();
    return error ? int(error) : int(ERROR_ACCESS_DENIED);
  }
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

// ================================================================================================
// File and folder operations; shortcuts, registry, shared-DLL counts and component registration.
// ================================================================================================

namespace {

// Byte index just after the last "\" or ":" that is a character of its own.
size_t NameStart(const std::string& path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size();) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(c) && i + 1 < path.size()) {
      i += 2;
      continue;
    }
    if (c == '\\' || c == ':') start = i + 1;
    ++i;
  }
  return start;
}

std::string FileNamePart(const std::string& path) { return path.substr(NameStart(path)); }
std::string FolderPart(const std::string& path) { return path.substr(0, NameStart(path)); }

// The path with its last extension replaced (or the extension appended when it has none).
std::string ChangeExtension(const std::string& path, const std::string& extension) {
  const size_t nameStart = NameStart(path);
  size_t dot = std::string::npos;
  for (size_t i = nameStart; i < path.size();) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(c) && i + 1 < path.size()) {
      i += 2;
      continue;
    }
    if (c == '.') dot = i;
    ++i;
  }
  return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}

// FormatMessageA from the system table into 256 bytes, trailing blanks, controls and full
// stops removed.
std::string SysErrorMessage(DWORD code) {
  char buffer[256];
  DWORD n = ::FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr, code, 0,
      buffer, sizeof buffer, nullptr);
  if (n > sizeof buffer) n = 0;
  // Shift-JIS trail bytes are never below 0x40, so only single-byte characters are cut here.
  while (n > 0 && (static_cast<unsigned char>(buffer[n - 1]) <= ' ' || buffer[n - 1] == '.')) --n;
  return std::string(buffer, n);
}

template <class Fn>
Fn EntryPoint(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const char* const kSharedDllsKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

void WriteRegInteger(cl::Registry& reg, const std::string& name, int value) {
  HKEY key = reg.CurrentKey() ? reg.CurrentKey() : reg.RootKey();
  DWORD data = DWORD(value);
  LONG r = ::RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  if (r != ERROR_SUCCESS) throw cl::RegistryError("Failed to set data for '" + name + "'", r);
}

// Opens the SharedDLLs key, creating it when missing; a key that cannot be had is an error,
// so that nothing is written to the root instead.
void OpenSharedDlls(cl::Registry& reg) {
  if (!reg.OpenKey(kSharedDllsKey, true))
    throw cl::RegistryError("Failed to open key 'SharedDLLs'", ERROR_ACCESS_DENIED);
}

// Releases a COM interface when it goes out of scope.
template <class T>
struct ComRef {
  T* p = nullptr;
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (p) p->Release();
  }
  void** Out() { return reinterpret_cast<void**>(&p); }
};

[[noreturn]] void RaiseOleError(HRESULT hr) {
  char code[16];
  wsprintfA(code, "%08lX", static_cast<unsigned long>(hr));
  std::string text = SysErrorMessage(DWORD(hr));
  throw std::runtime_error(text.empty() ? std::string("OLE error ") + code : text);
}

}  // namespace

int CopyFileForce(const std::string& source, const std::string& target) {
  if (FileExists(target)) ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  BOOL copied = ::CopyFileA(source.c_str(), target.c_str(), FALSE);
  DWORD error = ::GetLastError();
  // A read-only source must not leave a read-only copy.
  if (FileExists(target)) ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  if (copied) return 0;
  return error ? int(error) : int(ERROR_GEN_FAILURE);
}

bool ForceFolders(const std::string& path) {
  const std::string full = AddPathDelim(path, "B");
  bool result = true;
  size_t done = 0;  // bytes of the chain walked so far
  for (;;) {
    int pos = MBPosText("\\", full.substr(done));
    if (pos <= 0) break;
    done += size_t(pos);
    const std::string folder = full.substr(0, done);
    if (!FolderExists(folder)) result = ::CreateDirectoryA(folder.c_str(), nullptr) != 0;
  }
  return result;
}

std::string ExpandLzFile(const std::string& source, const std::string& target) {
  std::string dest = target;
  if (FileNamePart(target) == "AUTO.EXT") {
    // The expanded name is the source's name with its last character restored; room for it all.
    std::vector<char> expanded(source.size() + MAX_PATH, '\0');
    std::vector<char> in(source.begin(), source.end());
    in.push_back('\0');
    ::GetExpandedNameA(in.data(), expanded.data());
    std::string name = MapString(FileNamePart(expanded.data()), LCMAP_UPPERCASE);
    dest = DelPathDelim(FolderPart(target), "B") + "\\" + name;
  }
  const std::string temp = PathMacroValues[pmTmp] + "EXPAND.TST";
  if (FileExists(temp)) DeleteFileOp(temp);
  OFSTRUCT sourceInfo{}, tempInfo{};
  std::vector<char> from(source.begin(), source.end());
  from.push_back('\0');
  std::vector<char> to(temp.begin(), temp.end());
  to.push_back('\0');
  INT in = ::LZOpenFileA(from.data(), &sourceInfo, OF_READ | OF_SHARE_EXCLUSIVE);
  INT out = ::LZOpenFileA(to.data(), &tempInfo, OF_CREATE);
  if (in >= 0 && out >= 0) ::LZCopy(in, out);
  if (in >= 0) ::LZClose(in);
  if (out >= 0) ::LZClose(out);
  return temp + "," + dest;
}

std::string GetErrorText(int code) {
  if (code == 0) return std::string();
  return MapString(SysErrorMessage(DWORD(code)), LCMAP_FULLWIDTH) + "\r\n";
}

std::string FailureEntry(const std::string& kind, const std::string& path, const std::string& reason) {
  return kind + path + "\r\n" + reason + "\r\n";
}

std::string FailureEntry(const std::string& kind, const std::string& path, int code) {
  return FailureEntry(kind, path, GetErrorText(code));
}

const char* DiskFreeExEntry = "GetDiskFreeSpaceExA";

bool GetDiskFreeEx(const std::string& drive, long long& freeBytes) {
  const std::string root = AddPathDelim(drive, "B");
  freeBytes = -1;
  bool result = false;
  HMODULE kernel = ::LoadLibraryA("KERNEL32.DLL");
  if (!kernel) return false;
  using DiskFreeSpaceEx = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  if (auto fn = EntryPoint<DiskFreeSpaceEx>(kernel, DiskFreeExEntry)) {
    ULARGE_INTEGER available{}, total{}, totalFree{};
    if (fn(root.c_str(), &available, &total, &totalFree)) {
      freeBytes = static_cast<long long>(available.QuadPart);
      result = true;
    }
  }
  ::FreeLibrary(kernel);
  return result;
}

bool GetDiskFree(const std::string& drive, long long& freeBytes) {
  const std::string root = AddPathDelim(drive, "B");
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  if (!::GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) {
    freeBytes = -1;
    return false;
  }
  freeBytes = static_cast<long long>(LONG(sectorsPerCluster)) * LONG(freeClusters) * LONG(bytesPerSector);
  return true;
}

std::string GetShortPath(const std::string& path) {
  char buffer[MAX_PATH];
  DWORD n = ::GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::string();
  return std::string(buffer, n);
}

bool ReplaceFileAtReboot(const std::string& source, const std::string& target) {
  const std::string& win = PathMacroValues[pmWin];
  std::string temp;
  for (int n = 1;; ++n) {
    temp = win + "TSTMP" + std::to_string(n) + ".TMP";
    if (!FileExists(temp)) break;
  }
  CopyFileForce(source, temp);
  if (PlatformId == VER_PLATFORM_WIN32_NT) {
    bool moved = ::MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
    if (!moved) MsgBox("MoveFileEx関数が失敗しました．", "内部エラー", MB_ICONWARNING);
    return moved;
  }
  if (PlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    // An entry with an empty side would tell Windows something else than this move.
    const std::string shortTarget = GetShortPath(target), shortTemp = GetShortPath(temp);
    if (shortTarget.empty() || shortTemp.empty()) return false;
    WriteIniString("rename", shortTarget, shortTemp, win + "WININIT.INI");
  }
  return true;
}

namespace {

// The parts of a path between its backslashes (multibyte characters kept whole), empty ones
// dropped.
std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i < path.size();) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(c) && i + 1 < path.size()) {
      part += path.substr(i, 2);
      i += 2;
      continue;
    }
    if (c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += char(c);
    }
    ++i;
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string JoinParts(const std::vector<std::string>& parts, size_t count) {
  std::string joined;
  for (size_t i = 0; i < count && i < parts.size(); ++i) joined += (i ? "\\" : "") + parts[i];
  return joined;
}

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

}  // namespace

bool IsAbsoluteFolder(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return true;
  if (path.size() < 5 || path[0] != '\\' || path[1] != '\\') return false;
  // "\\server\share": both names given, and no device path ("\\.\", "\\?\").
  const std::vector<std::string> parts = PathParts(path.substr(2));
  return path[2] != '\\' && parts.size() >= 2 && parts[0] != "." && parts[0] != "?";
}

std::string NormalFolder(const std::string& path) {
  if (!IsAbsoluteFolder(path)) return std::string();
  const bool share = path[0] == '\\';
  const std::string joined = (share ? "\\\\" : "") + NormalKeyPath(path) + "\\";
  char full[1024];
  DWORD n = ::GetFullPathNameA(joined.c_str(), sizeof full, full, nullptr);  // resolves "." and ".."
  if (n == 0 || n >= sizeof full) return std::string();
  std::string result(full, n);
  // Long names for the part that exists.
  std::vector<std::string> parts = PathParts(result.substr(share ? 2 : 0));
  const size_t fixed = share ? 2 : 1;  // server and share, or the drive
  for (size_t count = parts.size(); count > fixed; --count) {
    const std::string existing = (share ? "\\\\" : "") + JoinParts(parts, count);
    char longName[1024];
    DWORD m = ::GetLongPathNameA(existing.c_str(), longName, sizeof longName);
    if (m == 0 || m >= sizeof longName) continue;
    std::string rest;
    for (size_t i = count; i < parts.size(); ++i) rest += "\\" + parts[i];
    result = std::string(longName, m) + rest;
    break;
  }
  return AddPathDelim(result, "B");
}

namespace {
bool IsRootFolder(const std::string& normalFolder) { return normalFolder == DrivePart(normalFolder) + "\\"; }

template <class F>
std::string SystemFolderText(F get) {
  char buffer[MAX_PATH] = {};
  const UINT n = get(buffer, MAX_PATH);
  return n == 0 || n >= MAX_PATH ? std::string() : std::string(buffer, n);
}
}  // namespace

bool IsProtectedFolder(const std::string& normalFolder) {
  if (normalFolder.empty() || IsRootFolder(normalFolder)) return true;
  std::vector<std::string> kept = {
      SystemFolderText([](char* b, UINT n) { return ::GetWindowsDirectoryA(b, n); }),
      SystemFolderText([](char* b, UINT n) { return ::GetSystemDirectoryA(b, n); }),
      SystemFolderText([](char* b, UINT n) { return UINT(::GetTempPathA(n, b)); }),
  };
  for (int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROFILE, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA})
    kept.push_back(GetSpecialFolder(csidl));
  for (int m = 0; m < PathMacroCount; ++m)
    if (m != pmApp) kept.push_back(PathMacroValues[m]);  // (App) is the folder in question
  const std::string folder = MapString(normalFolder, LCMAP_UPPERCASE);
  for (const std::string& k : kept) {
    const std::string n = MapString(NormalFolder(k), LCMAP_UPPERCASE);
    if (!n.empty() && n.compare(0, folder.size(), folder) == 0) return true;  // equal or below
  }
  return false;
}

int GetSharedDllCount(const std::string& path, bool* known) {
  if (known) *known = true;
  auto unknown = [known] {
    if (known) *known = false;
    return 0;
  };
  // Read access only: a user without write rights still learns the count.
  HKEY key = nullptr;
  LONG r = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey + 1, 0, KEY_QUERY_VALUE, &key);
  if (r == ERROR_FILE_NOT_FOUND) return 0;
  if (r != ERROR_SUCCESS) return unknown();
  DWORD type = 0, data = 0, size = sizeof data;
  r = ::RegQueryValueExA(key, path.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  ::RegCloseKey(key);
  if (r == ERROR_FILE_NOT_FOUND) return 0;
  if (r != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data) return unknown();
  return int(data);
}

int UpdateSharedDllCount(const std::string& path, bool increment) {
  int count = GetSharedDllCount(path);
  cl::Registry reg(HKEY_LOCAL_MACHINE);
  if (increment) {
    if (count == 0 && FileExists(path)) count = 1;  // there already, so one product uses it
    ++count;
    OpenSharedDlls(reg);
    WriteRegInteger(reg, path, count);
  } else {
    --count;
    OpenSharedDlls(reg);
    if (count > 0)
      WriteRegInteger(reg, path, count);
    else
      reg.DeleteValue(path);
  }
  return count;
}

bool RegisterServer(const std::string& path, bool doRegister) {
  bool result = false;
  HMODULE module = ::LoadLibraryA(path.c_str());
  if (!module) {
    if (SetupMode == "SETUP")
      MsgBox(path + "の読み込みに失敗しました．", "OCX/DLL登録エラー(LoadLibrary)", MB_ICONWARNING);
    return false;
  }
  struct Unload {
    HMODULE module;
    ~Unload() { ::FreeLibrary(module); }  // also when an entry point throws
  } unload{module};
  using ServerEntry = HRESULT(STDAPICALLTYPE*)();
  if (doRegister) {
    auto entry = EntryPoint<ServerEntry>(module, "DllRegisterServer");
    if (!entry)
      MsgBox(path + "のDllRegisterServerエントリが見つかりません．", "OCX/DLL登録エラー(GetProcAddress)",
             MB_ICONWARNING);
    else if (entry() == S_OK)
      result = true;
    else
      MsgBox(path + "のDllRegisterServer関数が失敗しました．", "OCX/DLL登録エラー(Procedure)", MB_ICONWARNING);
  } else if (auto entry = EntryPoint<ServerEntry>(module, "DllUnregisterServer")) {
    entry();  // what unregistration returns does not matter
  }
  return result;
}

bool IsOcxOrDll(const std::string& path) { return MBPosText(".OCX", path) > 0 || MBPosText(".DLL", path) > 0; }

std::string CreateShortCut(const std::string& target, const std::string& link, const std::string& workFolder,
                           const std::string& arguments) {
  std::string linkFile = link;
  if (MBPosText(".lnk", linkFile) == 0) linkFile += ".lnk";
  std::string work = workFolder;
  if (work.empty() || !FolderExists(work)) work = FolderPart(target);
  work = AddPathDelim(work, "B");
  const std::string linkFolder = FolderPart(linkFile);
  if (!FolderExists(linkFolder)) ForceFolders(linkFolder);

  if (MBPosText(".LNK", target) > 0) {  // a shortcut file of its own: copied, not linked to
    CopyFileForce(target, linkFile);
    return linkFile;
  }

  ComRef<IUnknown> object;
  HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                  object.Out());
  if (FAILED(hr) || !object.p) RaiseOleError(FAILED(hr) ? hr : E_NOINTERFACE);
  ComRef<IShellLinkA> shellLink;
  hr = object.p->QueryInterface(IID_IShellLinkA, shellLink.Out());
  if (FAILED(hr) || !shellLink.p) RaiseOleError(FAILED(hr) ? hr : E_NOINTERFACE);
  ComRef<IPersistFile> persist;
  hr = object.p->QueryInterface(IID_IPersistFile, persist.Out());
  if (FAILED(hr) || !persist.p) RaiseOleError(FAILED(hr) ? hr : E_NOINTERFACE);

  shellLink.p->SetPath(target.c_str());
  shellLink.p->SetWorkingDirectory(work.c_str());
  if (!arguments.empty()) shellLink.p->SetArguments(arguments.c_str());
  int wideLength = ::MultiByteToWideChar(CP_ACP, 0, linkFile.c_str(), -1, nullptr, 0);
  std::vector<wchar_t> wide(size_t(wideLength > 0 ? wideLength : 1), L'\0');
  if (wideLength > 0) ::MultiByteToWideChar(CP_ACP, 0, linkFile.c_str(), -1, wide.data(), wideLength);
  persist.p->Save(wide.data(), FALSE);

  if (!FileExists(linkFile)) linkFile = ChangeExtension(linkFile, ".pif");
  return linkFile;
}

HKEY RegistryRoot(const std::string& token) {
  if (token == "(Class)") return HKEY_CLASSES_ROOT;
  if (token == "(Local)") return HKEY_LOCAL_MACHINE;
  if (token == "(Users)") return HKEY_USERS;
  return HKEY_CURRENT_USER;
}

bool DeleteRegKey(const std::string& token, const std::string& key) {
  if (key.empty()) return true;
  cl::Registry reg(RegistryRoot(token));
  reg.CloseKey();  // the key path is taken from the root
  for (int attempt = 0; attempt < 99; ++attempt) {
    if (!reg.KeyExists(key)) break;
    reg.DeleteKey(key);
  }
  return true;
}


std::string NormalKeyPath(const std::string& key) {
  const std::vector<std::string> parts = PathParts(key);
  return JoinParts(parts, parts.size());
}

bool IsTopLevelKey(const std::string& key) { return PathParts(key).size() <= 1; }

int FindIniIndex(const std::string& item, const std::string& section, const std::string& prefix,
                 const std::string& file) {
  const std::string first = GetToken(item, ",", 1);
  for (int n = 1;; ++n) {
    const std::string field = GetToken(ReadIniString(section, prefix + std::to_string(n), "", file), ",", 1);
    if (field.empty()) return n;
    if (::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, field.data(), int(field.size()), first.data(),
                         int(first.size())) == CSTR_EQUAL)
      return n;
  }
}

// ================================================================================================

namespace {
void NotifyShell(LONG eventId) { ::SHChangeNotify(eventId, 0, nullptr, nullptr); }
}  // namespace

void (*ShellChangeNotify)(LONG eventId) = NotifyShell;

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
  if (frmBack) frmBack->SetEnabled(true);
  SetModalResult(cl::mrOk);
}

void TfrmMain::FormClose(cl::Object&, cl::CloseAction&) {
  // Every numbered work folder goes, not only this program's; failures are left alone.
  const std::string& tmp = PathMacroValues[pmTmp];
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

// ================================================================================================
// Start-up, wizard pages and dialogs; setup description lists; uninstall information; the
// first half of the setup run
// ================================================================================================

namespace {

void SleepFor(DWORD milliseconds) { ::Sleep(milliseconds); }

const COLORREF clSilver = RGB(192, 192, 192);
COLORREF WindowColour() { return ::GetSysColor(COLOR_WINDOW); }

bool IsFile(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The decimal value of a text; false when it is not a decimal integer of 32 bits.
bool DecimalInt(const std::string& text, int& value) {
  size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  if (i == text.size() || text.size() - i > 10) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  long long v = std::stoll(text);
  if (v < INT_MIN || v > INT_MAX) return false;
  value = int(v);
  return true;
}

// A folder value of the system with "\" ensured; empty when the call gave nothing.
template <class F>
std::string SystemFolder(F get) {
  char buffer[MAX_PATH] = {};
  UINT length = get(buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::string();
  return AddPathDelim(buffer, "B");
}

std::string ReadWorkIni(const std::string& section, const std::string& key, const std::string& def = "") {
  return ReadIniString(section, key, def, WorkIni);
}

// The folder named by a registry reference: optional root token, key, ",", value name.
std::string ReferredRegistryFolder(const std::string& reference) {
  std::string name = GetToken(reference, ",", 2);
  std::string keyText = GetToken(reference, ",", 1);
  std::string token = LeftStr(keyText, 7);
  std::string key = MidStr(keyText, 8);
  if ((keyText.empty() || keyText[0] != '(') && (keyText.size() < 7 || keyText[6] != ')')) {
    key = keyText;
    token = "(Cuser)";
  }
  HKEY root = HKEY_CURRENT_USER;
  if (token == "(Class)") root = HKEY_CLASSES_ROOT;
  else if (token == "(Local)") root = HKEY_LOCAL_MACHINE;
  else if (token == "(Users)") root = HKEY_USERS;
  key = DelPathDelim(DelPathDelim(key, "T"), "B");
  std::string folder;
  try {
    cl::Registry reg(root);
    if (reg.KeyExists(key) && reg.OpenKeyReadOnly(key)) folder = reg.ReadString(name);
  } catch (const cl::RegistryError&) {
    folder.clear();  // not a string value: the folder found so far stays
  }
  return folder;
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
  if (folder == "\\" || !FolderExists(folder)) folder = DefaultProgramFiles(PathMacroValues[pmWin]);
  return folder;
}

}  // namespace

void (*Delay)(DWORD milliseconds) = SleepFor;
DWORD(WINAPI* ModuleFileName)(HMODULE module, LPSTR buffer, DWORD size) = ::GetModuleFileNameA;

std::string ProgramPath() {
  char path[MAX_PATH] = {};
  ::SetLastError(0);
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
  PlatformId = ::GetVersionExA(&version) ? int(version.dwPlatformId) : -1;

  const std::string exePath = ProgramPath();
  ExeDir = exePath.empty() ? std::string() : AddPathDelim(FolderPart(exePath), "B");
  if (ExeDir.empty()) fatal += "【致命的エラー  →  プログラムフォルダ取得失敗】\r";

  char tmp[MAX_PATH] = {};
  DWORD tmpLength = ::GetTempPathA(MAX_PATH, tmp);
  PathMacroValues[pmTmp] = (tmpLength == 0 || tmpLength >= MAX_PATH) ? ExeDir : AddPathDelim(tmp, "B");

  PathMacroValues[pmWin] = SystemFolder([](char* b, UINT n) { return ::GetWindowsDirectoryA(b, n); });
  PathMacroValues[pmSys] = SystemFolder([](char* b, UINT n) { return ::GetSystemDirectoryA(b, n); });
  fatal += FolderFatalText(PathMacroValues[pmWin], PathMacroValues[pmSys]);

  PathMacroValues[pmApp] = "(App)";
  PathMacroValues[pmPrg] = ProgramFilesFolder();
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
    PathMacroValues[pmCSmn] = PathMacroValues[pmSmn];
    PathMacroValues[pmCSta] = PathMacroValues[pmSta];
    PathMacroValues[pmCDsk] = PathMacroValues[pmDsk];
    PathMacroValues[pmCSup] = PathMacroValues[pmSup];
  }
  return fatal;
}

std::string FolderFatalText(const std::string& win, const std::string& sys) {
  std::string fatal;
  if (win.empty()) fatal += "【致命的エラー  →  Windowsフォルダ取得失敗】\r";
  if (sys.empty()) fatal += "【致命的エラー  →  WindowsSystemフォルダ取得失敗】\r";
  return fatal;
}

std::string SetupModeOf(const std::string& argument) {
  return FileNamePart(argument) == "UNSETUP.INI" ? "UNSETUP" : "SETUP";
}

std::string WelcomeText(const std::string& program) {
  return "　" + program + " セットアッププログラムへようこそ．このセットアッププログラムは，あなたのコンピュータに " +
         program + " をセットアップします．\r\n\r\n"
         "　セットアップを開始する前に，必ず，すべてのWindowsプログラムを終了させてください．\r\n\r\n"
         "　「セットアップ終了(E)」を選択すると，セットアップを行わずにセットアッププログラムを終了します．"
         "セットアップを続行する場合は，「セットアップ続行(C)」を選択してください．";
}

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

void TfrmMain::FormActivate(cl::Object&) {
  if (!btnEvent.Caption().empty()) return;  // only the first activation starts up
  const std::string fatal = ReadEnvironment();
  StartUp(FirstArgument(), fatal);
}

void TfrmMain::StartUp(const std::string& argument, const std::string& fatalText) {
  std::string fatal = fatalText;
  TitlePending = SelectTypePending = EulaPending = ReadmePending = false;
  SetCloseBoxEnabled(false);

  SetupMode = SetupModeOf(argument);
  const bool setup = SetupMode == "SETUP";

  // A numbered work folder of our own; with all 99 taken, the last is used as it is.
  const std::string& tmp = PathMacroValues[pmTmp];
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
    if (IsFile(old)) {
      ::SetFileAttributesA(old.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileA(old.c_str());
    }
  }
  int copied = ERROR_FILE_NOT_FOUND;
  if (setup) {
    WorkIni = WorkFolder + "SETUP.INI";
    if (IsFile(ExeDir + "SETUP.INI")) copied = CopyFileForce(ExeDir + "SETUP.INI", WorkIni);
  } else {
    WorkIni = WorkFolder + "UNSETUP.INI";
    copied = CopyFileForce(argument, WorkIni);
  }
  if (copied != 0 || !IsFile(WorkIni)) fatal += "【致命的エラー  →  iniファイル読み込み失敗】\r\n";
  if (!fatal.empty()) {
    FailedStart(fatal);
    return;
  }

  MessageText.clear();

  // Credit text in the bottom-right corner of the background window.
  std::string credit = ReadWorkIni("Title", "CopyRight1") + "\r\n" + ReadWorkIni("Title", "CopyRight2");
  if (credit == "\r\n") credit = "Tarsel! Setup 200x\r\n汎用32Bitセットアッププログラム";
  if (frmBack) {
    cl::Label& c1 = frmBack->lblPrgTitle1;
    cl::Label& c2 = frmBack->lblPrgTitle2;
    c1.SetCaption(credit);
    c2.SetCaption(credit);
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
  if (!DecimalInt(ReadWorkIni("Extend", "SetupSpeed", "400"), speed)) speed = 400;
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

  const bool userEnabled = ReadWorkIni("Extend", "Enabled") != "False";

  if (setup) {
    struct {
      const char* marker;
      cl::CheckBox* box;
    } const shortcuts[] = {{"Dsk)", &chkSCutDesktop},
                           {"Sta)", &chkSCutStartMenu},
                           {"Sup)", &chkSCutStartUp},
                           {"Sen)", &chkSCutSendTo}};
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
    TitlePending = SelectTypePending = EulaPending = ReadmePending = true;
    btnEventClick(btnEvent);
    // A file of an earlier version in the install folder: advise its removal first.
    std::string check = ReadWorkIni("Caution", "UnInstallCheck", "NoData");
    if (IsFile(folder + DelPathDelim(check, "T")))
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

void TfrmMain::FailedStart(const std::string& fatalText) {
  lblMessage.SetCaption(fatalText + "\r\n" + "セットアップ・アンセットアップ(アンインストール)は続行できません．");
  btnEvent.SetCaption("セットアップ開始(&S)");  // stays disabled
  btnEnd.SetCaption("終了(&E)");
  btnEnd.SetEnabled(true);
  ShowReadme(false);
}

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
  if (!IsFile(path) || !txtReadme.LoadFromFile(path)) return false;
  const bool licence = section == "EULA";
  fraReadme.SetCaption(licence ? "使用許諾契約書" : ReadWorkIni("Readme", "Title"));
  if (licence)
    SetButtons("同意する(&A)", "同意しない(&N)");
  else
    SetButtons("セットアップ続行(&C)", "セットアップ終了(&E)");
  SetFocusedControl(btnEvent);
  if (licence) txtReadme.SetColor(clSilver);
  const std::string bars = ReadWorkIni(section, "ScrollBars", "ssVertical");
  if (bars == "ssVertical") txtReadme.SetScrollBars(cl::ScrollBars::Vertical);
  else if (bars == "ssHorizontal") txtReadme.SetScrollBars(cl::ScrollBars::Horizontal);
  else if (bars == "ssBoth") txtReadme.SetScrollBars(cl::ScrollBars::Both);
  ShowReadme(true);
  return true;
}

void TfrmMain::btnEventClick(cl::Object&) {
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

  if (oldCaption == "アンセットアップ開始(&S)") {
    RunUnSetup();
  } else if (oldCaption == "セットアップ開始(&S)") {
    RunSetup();
  } else if (oldCaption == "続行(&C)") {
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


namespace {

// The text contains the needle as a character of its own (exact bytes).
bool Has(const std::string& text, const std::string& needle) { return MBPos(needle, text) > 0; }

// The last character is the single-byte c.
bool EndsWithChar(const std::string& s, char c) {
  if (s.empty() || s.back() != c) return false;
  size_t i = 0, last = 0;
  while (i < s.size()) {
    last = i;
    i += (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
  }
  return last == s.size() - 1;
}

}  // namespace

void AppendItem(std::string& list, const std::string& item) { list += item + "|"; }

std::string TakeItem(std::string& list) {
  const int bar = MBPos("|", list);
  if (bar == 0) {
    std::string item = list;
    list.clear();
    return item;
  }
  std::string item = list.substr(0, size_t(bar) - 1);
  list.erase(0, size_t(bar));
  return item;
}

std::vector<std::string> ReadNumberedList(const std::string& section, const std::string& prefix,
                                          const std::string& file) {
  std::vector<std::string> values;
  for (int n = 1;; ++n) {
    std::string v = ReadIniString(section, prefix + std::to_string(n), "", file);
    if (v.empty()) break;
    values.push_back(v);
  }
  return values;
}

std::string ReadCopyFileValue(const std::string& setupType, int n, const std::string& file) {
  const std::string key = "File" + std::to_string(n);
  std::string value;
  if (setupType != "1") value = ReadIniString("CopyFile", key + "_" + setupType, "", file);
  if (value.empty()) value = ReadIniString("CopyFile", key, "", file);
  return value;
}

std::string CountSourceName(const std::string& value) {
  std::string name = GetToken(value, ",", 1);
  const int bar = MBPos("|", name);
  if (bar > 0) name = LeftStr(name, bar - 1);
  return FileNamePart(name);
}

CopyFileItem ParseCopyFileEntry(const std::string& entry) {
  CopyFileItem item;
  std::string e = entry;
  if (LeftStr(e, 5) == "(Dch)") {
    item.diskChange = true;
    e = MidStr(e, 6);
  }
  const std::string options = GetToken(e, ",", 2);
  item.options = options.empty() ? "" : "," + options;
  std::string target = GetToken(e, ",", 1);
  const int bar = MBPos("|", target);
  if (bar > 0) {
    const std::string left = LeftStr(target, bar - 1);
    item.destination = DelPathDelim(FolderPart(left), "B") + AddPathDelim(MidStr(target, bar + 1), "T");
    target = left;
  } else if (EndsWithChar(target, '_')) {
    item.destination = DelPathDelim(FolderPart(target), "B") + "\\AUTO.EXT";
  } else {
    item.destination = target;
  }
  item.source = ExeDir + FileNamePart(target);
  item.compressed = EndsWithChar(item.source, '_');
  return item;
}

std::string MakeFolderPath(const std::string& value) { return ExpandMacros(AddPathDelim(value, "B")); }

ShortCutChoice ShortCutChoiceOf(const std::string& name) {
  if (MBPosText("Dsk)", name) > 0) return scDesktop;
  if (MBPosText("Sta)", name) > 0 || name == "Default") return scStartMenu;
  if (MBPosText("Sup)", name) > 0) return scStartUp;
  if (MBPosText("Sen)", name) > 0) return scSendTo;
  return scAlways;
}

ShortCutItem ParseShortCut(const std::string& make, const std::string& name) {
  ShortCutItem item;
  item.choice = ShortCutChoiceOf(name);
  const std::string target = ExpandMacros(make);
  item.arguments = GetToken(target, ",", 2);
  item.target = GetToken(target, ",", 1);
  std::string link = name == "Default" ? FileNamePart(item.target) : name;
  if (!Has(link, "(") && !Has(link, ")")) link = "(Sta)" + link;
  link = ExpandMacros(link);
  item.workFolder = GetToken(link, ",", 2);
  item.link = GetToken(link, ",", 1);
  return item;
}

bool ReadShortCut(int n, const std::string& file, ShortCutItem& item) {
  const std::string make = ReadIniString("ShortCut", "Make" + std::to_string(n), "", file);
  if (make.empty()) return false;
  item = ParseShortCut(make, ReadIniString("ShortCut", "Name" + std::to_string(n), "Default", file));
  return true;
}

void SplitRegistryKey(const std::string& key, std::string& token, std::string& path) {
  token = LeftStr(key, 7);
  path = MidStr(key, 8);
  if (token.empty() || (token[0] != '(' && (token.size() < 7 || token[6] != ')'))) {
    token = "(Cuser)";
    path = key;
  }
  path = DelPathDelim(DelPathDelim(path, "T"), "B");
}

bool TextToInt(const std::string& text, int& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i >= text.size()) return false;
  unsigned long long magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    magnitude = magnitude * (hex ? 16 : 10) + unsigned(digit);
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  if (hex) {
    const unsigned u = unsigned(magnitude);
    value = negative ? int(0u - u) : int(u);
    return true;
  }
  if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return false;
  value = negative ? int(0u - unsigned(magnitude)) : int(magnitude);
  return true;
}

RegistryItem ParseRegistryEntry(const std::string& key, const std::string& name, const std::string& value) {
  RegistryItem item;
  SplitRegistryKey(key, item.token, item.path);
  item.root = RegistryRoot(item.token);
  item.name = name;
  std::string v = value;
  const bool pdd = MBPosText("(Pdd)", v) > 0;
  if (pdd) v = ReplaceMacro(v, "(Pdd)", "");
  v = ExpandMacros(v);
  if (v.empty()) return item;
  const std::string type = LeftStr(v, 5);
  std::string data = MidStr(v, 6);
  if (pdd) data = DelPathDelim(data, "B");
  int number = 0;
  if (type == "(Str)") {
    item.type = REG_SZ;
    item.text = data;
  } else if (type == "(Int)" || type == "(Dwd)") {
    item.type = REG_DWORD;
    item.number = TextToInt(data, number) ? DWORD(number) : 0;
  } else if (type == "(Bin)") {
    if (TextToInt("$" + data, number)) {
      item.type = REG_BINARY;
      item.number = DWORD(number);
    }
  } else if (type == "(Exp)") {
    item.type = REG_EXPAND_SZ;
    item.text = data;
  } else {
    item.type = REG_SZ;
    item.text = type + data;
  }
  return item;
}

bool ReadRegistryEntry(int n, const std::string& file, RegistryItem& item) {
  const std::string num = std::to_string(n);
  const std::string key = ReadIniString("Registry", "Key" + num, "", file);
  if (key.empty()) return false;
  item = ParseRegistryEntry(key, ReadIniString("Registry", "Name" + num, "", file),
                            ReadIniString("Registry", "Value" + num, "", file));
  return true;
}

void WriteRegistryItem(const RegistryItem& item) {
  cl::Registry reg(item.root);
  if (!reg.OpenKey(item.path, true)) throw cl::RegistryError("Failed to create key " + item.path, ERROR_ACCESS_DENIED);
  if (item.type == REG_NONE) return;
  const HKEY key = reg.CurrentKey() ? reg.CurrentKey() : reg.RootKey();
  LONG r;
  if (item.type == REG_DWORD || item.type == REG_BINARY) {
    const DWORD data = item.number;  // little-endian on every target
    r = ::RegSetValueExA(key, item.name.c_str(), 0, item.type, reinterpret_cast<const BYTE*>(&data), sizeof data);
  } else {
    r = ::RegSetValueExA(key, item.name.c_str(), 0, item.type, reinterpret_cast<const BYTE*>(item.text.c_str()),
                         DWORD(item.text.size() + 1));
  }
  if (r != ERROR_SUCCESS) throw cl::RegistryError("Failed to set data for '" + item.name + "'", r);
}

IniItem ParseIniFileEntry(const std::string& value) {
  const std::string v = ExpandMacros(value);
  return IniItem{GetToken(v, ",", 1), GetToken(v, ",", 2), GetToken(v, ",", 3), GetToken(v, ",", 4)};
}

std::vector<std::string> ReadDeleteRegistryList(const std::string& file) {
  return ReadNumberedList("DeleteRegistry", "Key", file);
}

std::vector<std::string> ReadAddDeleteFileList(const std::string& file) {
  std::vector<std::string> values = ReadNumberedList("AddDeleteFile", "File", file);
  for (std::string& v : values) v = ExpandMacros(v);
  return values;
}

std::vector<RelatePair> ReadRelatePairs(const std::string& file) {
  std::vector<RelatePair> pairs;
  for (int n = 1; n <= 20; ++n) {
    const std::string name = ReadIniString("Relate", "Name" + std::to_string(n), "", file);
    if (name.empty()) continue;
    const std::string target = ReadIniString("Relate", "File" + std::to_string(n), "", file);
    if (!target.empty()) pairs.push_back(RelatePair{name, target});
  }
  return pairs;
}

Association ParseAssociation(const RelatePair& pair) {
  Association a;
  a.ext = GetToken(pair.name, ",", 1);
  a.description = GetToken(pair.name, ",", 2);
  if (a.description.empty()) a.description = pair.name + " File";
  const std::string file = ExpandMacros(pair.file);
  a.verb = GetToken(file, ",", 1);
  a.program = GetToken(file, ",", 2);
  const std::string quoted = Has(a.program, " ") ? "\"" + a.program + "\"" : a.program;
  const std::string arg1 = GetToken(file, ",", 3), arg2 = GetToken(file, ",", 4);
  const std::string arguments = arg1.empty() ? arg2 : arg1 + " " + arg2;
  a.command = arguments.empty() ? quoted : quoted + " " + arguments;
  a.icon = a.program + "," + GetToken(file, ",", 5);
  return a;
}

ExecuteItem ReadExecuteFile(const std::string& file) {
  ExecuteItem item;
  const std::string value = ReadIniString("ExecuteFile", "File", "", file);
  if (value == "WINDOWS_REBOOT") {
    item.reboot = true;
    return item;
  }
  const std::string program = ExpandMacros(value);
  if (Has(program, ",")) {
    item.program = GetToken(program, ",", 1);
    item.parameters = GetToken(program, ",", 2);
  } else {
    item.program = program;
  }
  return item;
}

// An empty value counts as missing: an empty subkey would name the Uninstall key itself, whose
// removal at uninstall would take every other program's entry with it.
std::string ReadUnSetupKey(const std::string& file, const std::string& unsetupTitle) {
  const std::string key = ReadIniString("Title", "UnSetupKey", "", file);
  return key.empty() ? unsetupTitle : key;
}

std::string ReadUnSetupDisplay(const std::string& file, const std::string& unsetupTitle) {
  const std::string display = ReadIniString("Title", "UnSetupDisplay", "", file);
  return display.empty() ? ReadUnSetupKey(file, unsetupTitle) : display;
}

std::string UninstallKeyPath(const std::string& subkey) {
  return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + subkey;
}

std::string UninstallEntryKey(const std::string& path) {
  const std::vector<std::string> parts = PathParts(path), base = PathParts(UninstallKeyPath(""));
  if (parts.size() != base.size() + 1) return std::string();
  for (size_t i = 0; i < base.size(); ++i)
    if (UpperAscii(parts[i]) != UpperAscii(base[i])) return std::string();
  return UninstallKeyPath(parts.back());
}

// ================================================================================================
// Uninstall information file.
// ================================================================================================

bool IsSetupOnly(const std::string& unsetupTitle) { return MBPosText("Setup Only.", unsetupTitle) > 0; }

bool AddLoadedRestoreSlot(UnSetupRecord& record, const std::string& value) {
  if (value.empty()) return false;
  for (std::string& slot : record.RestoreSlots) {
    if (slot.empty()) {
      slot = value;
      return true;
    }
    if (MBPosText(value, slot) > 0) return false;
  }
  return false;
}

bool AddRestoreSlot(UnSetupRecord& record, const std::string& ext, const std::string& previous) {
  for (const std::string& slot : record.RestoreSlots)
    if (!slot.empty() && MBPosText(ext, GetToken(slot, ",", 1)) > 0) return false;
  for (std::string& slot : record.RestoreSlots) {
    if (slot.empty()) {
      slot = ext + "," + previous;
      return true;
    }
  }
  return false;
}

void LoadEarlierUnSetup(const std::string& unsetupIni, const std::string& workFolder, UnSetupRecord& record) {
  const std::string copy = workFolder + "UNSETUPB.INI";
  if (!FileExists(unsetupIni)) return;  // no earlier installation: everything stays empty
  CopyFileForce(unsetupIni, copy);
  for (int n = 1; n <= RestoreSlotCount; ++n)
    AddLoadedRestoreSlot(record, ReadIniString("RestoreRelate", "Key" + std::to_string(n), "", unsetupIni));
  const struct {
    std::string UnSetupRecord::*list;
    const char* section;
    const char* prefix;
  } lists[] = {{&UnSetupRecord::DeleteFolderList, "DeleteFolder", "Folder"},
               {&UnSetupRecord::DeleteFileList, "DeleteFile", "File"},
               {&UnSetupRecord::DeleteShortCutList, "DeleteShortCut", "File"},
               {&UnSetupRecord::DeleteRegistryList, "DeleteRegistry", "Key"},
               {&UnSetupRecord::AddDeleteFileList, "AddDeleteFile", "File"}};
  for (const auto& l : lists)
    for (const std::string& v : ReadNumberedList(l.section, l.prefix, copy)) AppendItem(record.*l.list, v);
}

void WriteUnSetupItem(const std::string& item, const std::string& section, const std::string& prefix,
                      const std::string& file, bool keepShared) {
  const std::string key = prefix + std::to_string(FindIniIndex(item, section, prefix, file));
  std::string value = item;
  if (keepShared) {
    const std::string earlier = ReadIniString(section, key, "", file);
    if (MBPosText("/S", earlier) > 0 && MBPosText("/S", value) == 0)
      value += Has(value, ",/") ? "/S" : ",/S";
  }
  WriteIniString(section, key, value, file);
}

void WriteUnSetupIni(const std::string& file, UnSetupRecord& record, const UnSetupInfo& info,
                     const std::function<void(const std::string&)>& status) {
  auto say = [&](const char* text) {
    if (status) status(text);
  };
  DeleteFileOp(file);
  WriteIniString("Information", "Message1", "Tarsel! Setup 200x UnSetup(UnInstall) Initialize File", file);
  WriteIniString("Information", "Message2", "！！！　警告　！！！", file);
  WriteIniString("Information", "Message3", "このファイルをエディタなどで書き換えたり，削除しないでください．", file);
  WriteIniString("Information", "Message4", "書き換えた場合，アンセットアップ動作の保証はできません．", file);
  WriteIniString("Title", "UnSetup", info.title, file);
  WriteIniString("SetupFolder", "Folder", info.folder, file);
  const struct {
    std::string UnSetupRecord::*list;
    const char* status;
    const char* section;
    const char* prefix;
  } lists[] = {
      {&UnSetupRecord::DeleteFolderList,
       "アンセットアップ情報(削除フォルダ)を更新しています．しばらくお待ちください．．．", "DeleteFolder", "Folder"},
      {&UnSetupRecord::DeleteFileList,
       "アンセットアップ情報(削除ファイル)を更新しています．しばらくお待ちください．．．", "DeleteFile", "File"},
      {&UnSetupRecord::DeleteShortCutList,
       "アンセットアップ情報(削除ショートカット)を更新しています．しばらくお待ちください．．．", "DeleteShortCut",
       "File"},
      {&UnSetupRecord::DeleteRegistryList,
       "アンセットアップ情報(削除レジストリ)を更新しています．しばらくお待ちください．．．", "DeleteRegistry", "Key"},
      {&UnSetupRecord::AddDeleteFileList,
       "アンセットアップ情報(追加削除ファイル)を更新しています．しばらくお待ちください．．．", "AddDeleteFile",
       "File"}};
  for (const auto& l : lists) {
    say(l.status);
    std::string& list = record.*l.list;
    while (!list.empty()) {
      const std::string item = TakeItem(list);
      // An empty item would only be written over the first free number and read as the end.
      if (item.empty()) continue;
      WriteUnSetupItem(item, l.section, l.prefix, file, l.list == &UnSetupRecord::DeleteFileList);
    }
  }
  say("アンセットアップ情報(復元関連付け)を更新しています．しばらくお待ちください．．．");
  for (int i = 0; i < RestoreSlotCount; ++i)
    if (!record.RestoreSlots[i].empty())
      WriteIniString("RestoreRelate", "Key" + std::to_string(i + 1), record.RestoreSlots[i], file);
  if (!info.option.empty()) WriteIniString("UnSetupOption", "CheckBox", info.option, file);
  if (!info.registryKey.empty()) WriteIniString("UnSetupRegistryKey", "Key", info.registryKey, file);
}

void WriteUnSetupProgramId(const std::string& file, const std::string& programId) {
  WriteIniString("ProgramID", "ID", programId, file);
}

// ================================================================================================
// Setup run, first half.
// ================================================================================================

int FileAge(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return -1;
  FILETIME local;
  WORD date = 0, time = 0;
  if (!::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !::FileTimeToDosDateTime(&local, &date, &time))
    return -1;
  return int((DWORD(date) << 16) | time);
}

std::string DrivePart(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':' && !IsLeadByte(static_cast<unsigned char>(path[0])))
    return path.substr(0, 2);
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // "\\server\share": up to the backslash after the share.
    int slashes = 0;
    size_t i = 2;
    while (i < path.size()) {
      const unsigned char c = static_cast<unsigned char>(path[i]);
      if (IsLeadByte(c) && i + 1 < path.size()) {
        i += 2;
        continue;
      }
      if (c == '\\' && ++slashes == 2) break;
      ++i;
    }
    return path.substr(0, i);
  }
  return std::string();
}

void SetupRun::Status(const std::string& text) {
  if (Hooks.status) Hooks.status(text);
}
bool SetupRun::Aborted() { return Hooks.aborted && Hooks.aborted(); }
void SetupRun::Pause() {
  if (Hooks.pause) Hooks.pause();
}

void SetupRun::AddFailure(const std::string& kind, const std::string& path, const std::string& reason) {
  FailureLog += FailureEntry(kind, path, reason);
  ++FailureCount;
}
void SetupRun::AddFailure(const std::string& kind, const std::string& path, int code) {
  AddFailure(kind, path, GetErrorText(code));
}

bool SetupRun::SourceSize(const std::string& path, long long& size) {
  WIN32_FIND_DATAA found;
  HANDLE h = ::FindFirstFileA(path.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::FindClose(h);
  const int bytes = int(found.nFileSizeLow);  // the 32-bit size
  if (bytes < 0) {
    SizesKnown = false;
    size = 0;
  } else {
    size = bytes == 0 ? 1 : bytes;
  }
  return true;
}

void SetupRun::ReadAssociations() {
  RelatePairs = ReadRelatePairs(WorkIni);
  Pause();
}

SetupRunResult SetupRun::CountSources() {
  Status("セットアップに必要な容量を調べています．．．");
  if (Aborted()) return srAborted;
  Pause();
  for (int n = 1;; ++n) {
    const std::string value = ReadCopyFileValue(SetupType, n, WorkIni);
    if (value.empty()) break;
    ++EntryCount;
    const std::string source = ExeDir + CountSourceName(value);
    long long size = 0;
    if (FileExists(source) && SourceSize(source, size))
      TotalBytes += size;
    else
      SizesKnown = false;
  }
  return srGoOn;
}

SetupRunResult SetupRun::CheckFreeSpace(const std::string& folderText) {
  if (!SizesKnown) return srGoOn;
  Status("ディスクの空き容量をチェックしています．．．");
  const std::string drive = DrivePart(folderText);
  long long freeBytes = -1;
  bool ok = GetDiskFreeEx(drive, freeBytes);
  if (!ok) ok = GetDiskFree(drive, freeBytes);
  if (freeBytes <= TotalBytes) {
    const std::string text =
        ok ? std::string("ディスクの空き容量が不足しているため，エラーになる可能性があります．\r\n"
                         "このままセットアップを続行しますか？")
           : "ディスクの空き容量取得関数が失敗しました．\r\nセットアップに必要なディスク容量は " +
                 std::to_string(TotalBytes) + " Byteです．\r\n空き容量があるようであれば，"
                 "セットアップを続行してください．\r\n\r\nセットアップを続行しますか？";
    if (MsgBox(text, "空き容量不足", 0x24) == IDNO) {
      MsgBox("セットアップを続行できませんでした．", "セットアップ中止", 0x10);
      return srStopped;
    }
  }
  Pause();
  return srGoOn;
}

SetupRunResult SetupRun::PrepareInstallFolder(const std::string& folderText) {
  Status("セットアップフォルダをチェックしています．．．");
  if (Aborted()) return srAborted;
  const std::string app = AddPathDelim(folderText, "B");
  PathMacroValues[pmApp] = app;
  if (!FolderExists(app)) {
    bool made = false;
    if (MsgBox(app + "\r\n\r\nこのフォルダは存在しません．作成してもよろしいですか？", "フォルダ作成", 0x24) == IDYES) {
      made = ForceFolders(app);
      if (!made)
        MsgBox("セットアップフォルダの作成に失敗しました．\r\n\r\nプログラム作者へご報告ください．", "致命的エラー",
               0x10);
    }
    if (!made) {
      MsgBox("セットアップを続行できませんでした．", "セットアップ中止", 0x10);
      return srStopped;
    }
  }
  PathMacroValues[pmSet] = LeftStr(app, 2) + "\\";
  UnSetupIniPath = app + "UNSETUP.INI";
  return srGoOn;
}

void SetupRun::LoadEarlierInstallation() { LoadEarlierUnSetup(UnSetupIniPath, WorkFolder, Record); }

SetupRunResult SetupRun::MakeFolders() {
  for (int n = 1;; ++n) {
    const std::string value = ReadIniString("MakeFolder", "Folder" + std::to_string(n), "", WorkIni);
    if (value.empty()) break;
    const std::string path = MakeFolderPath(value);
    Status("フォルダを作成しています．．．\r\nCreating -> " + path);
    if (Aborted()) return srAborted;
    const BOOL created = ::CreateDirectoryA(path.c_str(), nullptr);
    const int code = created ? 0 : int(::GetLastError());
    if (created || code == ERROR_ALREADY_EXISTS)
      AppendItem(Record.DeleteFolderList, path);
    else
      AddFailure("<Folder> ", path, code);
    Pause();
  }
  return srGoOn;
}

SetupRunResult SetupRun::CopyFiles() {
  for (int n = 1;; ++n) {
    const std::string value = ReadCopyFileValue(SetupType, n, WorkIni);
    if (value.empty()) break;
    const CopyFileItem item = ParseCopyFileEntry(ExpandMacros(value));
    std::string source = item.source, destination = item.destination;
    const std::string& options = item.options;
    bool skipped = false;
    if (item.diskChange) {
      ++DiskNumber;
      for (;;) {
        if (MsgBox(std::to_string(DiskNumber) + "枚目のディスクに交換してください．", "ディスク交換", 0x41) ==
            IDCANCEL) {
          MsgBox("セットアップを続行できませんでした．", "致命的エラー", 0x10);
          return srStopped;
        }
        if (FileExists(source)) break;
      }
    }
    if (!FileExists(source)) {
      Status("ファイルが存在しないためコピーをスキップしています．．．\r\nSkipping -> " + destination);
      if (Aborted()) return srAborted;
      AddFailure("<File> ", source, std::string("コピー元のファイルが見つかりません．\r\n"));
      ++DoneCount;
      skipped = true;
    }
    if (!skipped) {
      const std::string keptName = FileNamePart(source);
      if (item.compressed) {
        const std::string r = ExpandLzFile(source, destination);
        destination = GetToken(r, ",", 2);
        source = GetToken(r, ",", 1);
      }
      Status("ファイルをコピーしています．．．\r\nCopying -> " + destination);
      if (Aborted()) return srAborted;
      bool copy = true;
      if (FileExists(destination)) {
        if (!OverWrite)
          copy = MsgBox(destination + "\r\n\r\nこのファイルは既に存在します．\r\n上書きしてもよろしいですか？",
                        "上書き確認", 0x24) != IDNO;
        else
          copy = FileAge(source) > FileAge(destination);
      }
      if (MBPosText("/S", options) > 0) UpdateSharedDllCount(destination, true);
      if (MBPosText("/W", options) > 0) copy = false;
      const int code = copy ? CopyFileForce(source, destination) : 0;
      ++DoneCount;
      if (MBPosText("/R", options) > 0 && FileExists(destination)) RegisterServer(destination, true);
      if (code == 0) {
        AppendItem(Record.DeleteFileList, destination + options);
      } else if (code == ERROR_SHARING_VIOLATION) {
        FilesLocked = true;
        ReplaceFileAtReboot(source, destination);
      } else {
        AddFailure("<File> ", destination, code);
      }
      if (item.compressed) {
        DeleteFileOp(source);
        source = ExeDir + keptName;
      }
      if (SizesKnown) {
        long long size = 0;
        if (SourceSize(source, size)) {
          CopiedBytes += size;
        } else {
          SizesKnown = false;
          MsgBox("ファイルサイズの取得に失敗したため，進行状況の表示方法を変更します．", "内部エラー", 0x30);
        }
      }
    }
    long long position = 100;
    if (SizesKnown && TotalBytes > 0)
      position = CopiedBytes * 100 / TotalBytes;
    else if (!SizesKnown && EntryCount > 0)
      position = (long long)n * 100 / EntryCount;
    if (position < 0) position = 0;
    if (position > 100) position = 100;
    if (Hooks.progress)
      Hooks.progress(int(position), std::to_string(position) + "%(" + std::to_string(DoneCount) + "/" +
                                        std::to_string(EntryCount) + ")");
    if (Aborted()) return srAborted;
    Pause();
  }
  AppendItem(Record.DeleteFileList, UnSetupIniPath);
  return srGoOn;
}

SetupRunResult SetupRun::PrepareAndCopy(const std::string& typedFolder) {
  RebootNeeded = false;
  FilesLocked = false;
  const std::string folderText = InstallFolderOf(typedFolder);
  if (folderText.empty()) {
    MsgBox(InstallFolderRefusedText, "警告", MB_ICONWARNING);
    return srStopped;
  }
  Status("セットアップを開始します．．．");
  if (Hooks.wait) Hooks.wait(1000);
  Status("セットアップの情報を作成しています．．．");
  ReadAssociations();
  SetupRunResult r = CountSources();
  if (r == srGoOn) r = CheckFreeSpace(folderText);
  if (r == srGoOn) r = PrepareInstallFolder(folderText);
  if (r != srGoOn) return r;
  LoadEarlierInstallation();
  if (Hooks.abortEnabled) Hooks.abortEnabled(true);
  r = MakeFolders();
  if (r != srGoOn) return r;
  if (Hooks.progressShown) Hooks.progressShown(true);
  r = CopyFiles();
  if (r == srGoOn && Hooks.progressShown) Hooks.progressShown(false);
  return r;
}

// ================================================================================================
// Setup run, second half: shortcuts, registry values, INI entries, uninstall extras,
// associations, the uninstaller, the uninstall information and the end.
// ================================================================================================

std::string UninstallerPath() { return PathMacroValues[pmWin] + "UNTS200X.EXE"; }

std::string UninstallString(const std::string& unsetupIni) {
  return UninstallerPath() + " \"" + unsetupIni + "\"";
}

const char* const InstallFolderRefusedText =
    "セットアップフォルダが正しくありません．\r\n"
    "ドライブ名(またはネットワークのサーバー名)から始まる，ドライブのルート以外のフォルダを指定してください．";

std::string InstallFolderOf(const std::string& folderText) {
  const std::string folder = NormalFolder(folderText);
  return folder.empty() || IsRootFolder(folder) ? std::string() : folder;
}

std::string CompletionText(const std::string& unsetupTitle) {
  std::string text = "セットアップが完了しました．";
  if (!IsSetupOnly(unsetupTitle))
    text += "\r\n\r\nプログラムのアンセットアップ(アンインストール)は，\r\n"
            "「アプリケーションの追加と削除」から行ってください．";
  return text;
}

namespace {
// Opens (creating) a key below the registry object's root and sets its default value.
void WriteDefaultValue(cl::Registry& reg, const std::string& key, const std::string& value) {
  if (!reg.OpenKey("\\" + key, true)) throw cl::RegistryError("Failed to create key " + key, ERROR_ACCESS_DENIED);
  reg.WriteString("", value);
  reg.CloseKey();
}
}  // namespace

bool SetupRun::ShortCutChosen(ShortCutChoice choice) const {
  switch (choice) {
    case scDesktop: return ShortCutDesktop;
    case scStartMenu: return ShortCutStartMenu;
    case scStartUp: return ShortCutStartUp;
    case scSendTo: return ShortCutSendTo;
    default: return true;
  }
}

SetupRunResult SetupRun::MakeShortCuts() {
  for (int n = 1;; ++n) {
    ShortCutItem item;
    if (!ReadShortCut(n, WorkIni, item)) break;
    if (!ShortCutChosen(item.choice)) continue;
    Status("ショートカットを作成しています．．．\rCreateTarget -> " + item.target + "\rCreating -> " +
           DelPathDelim(item.link, "T"));
    if (Aborted()) return srAborted;
    const std::string made = CreateShortCut(item.target, item.link, item.workFolder, item.arguments);
    Pause();
    AppendItem(Record.DeleteShortCutList, made);
  }
  return srGoOn;
}

SetupRunResult SetupRun::WriteRegistryValues() {
  for (int n = 1;; ++n) {
    RegistryItem item;
    if (!ReadRegistryEntry(n, WorkIni, item)) break;
    Status("レジストリを設定しています．．．");
    if (Aborted()) return srAborted;
    WriteRegistryItem(item);
  }
  return srGoOn;
}

SetupRunResult SetupRun::WriteIniEntries() {
  for (int n = 1;; ++n) {
    const std::string data = ReadIniString("IniFile", "Data" + std::to_string(n), "", WorkIni);
    if (data.empty()) break;
    Status("Iniファイルを設定しています．．．");
    if (Aborted()) return srAborted;
    const IniItem item = ParseIniFileEntry(data);
    WriteIniString(item.section, item.key, item.value, item.file);  // a failed write is ignored
  }
  return srGoOn;
}

void SetupRun::RecordUninstallExtras() {
  for (const std::string& key : ReadDeleteRegistryList(WorkIni)) AppendItem(Record.DeleteRegistryList, key);
  for (const std::string& file : ReadAddDeleteFileList(WorkIni)) AppendItem(Record.AddDeleteFileList, file);
}

SetupRunResult SetupRun::MakeAssociations() {
  for (const RelatePair& pair : RelatePairs) {
    Status("関連付けを設定しています．．．");
    if (Aborted()) return srAborted;
    const Association a = ParseAssociation(pair);
    if (MsgBox("拡張子 *." + a.ext + " を\r\n" + a.program + "\r\nに関連付けします．よろしいですか？",
               "関連付けの確認", 0x24) != IDYES)
      continue;
    {
      cl::Registry reg(HKEY_CLASSES_ROOT);
      if (!reg.OpenKey("." + a.ext, true))
        throw cl::RegistryError("Failed to create key ." + a.ext, ERROR_ACCESS_DENIED);
      const std::string previous = reg.ValueExists("") ? reg.ReadString("") : std::string();
      AddRestoreSlot(Record, a.ext, previous);  // nothing recorded when all slots are taken
    }
    cl::Registry reg(HKEY_CLASSES_ROOT);
    const std::string type = a.ext + "_auto_file";
    WriteDefaultValue(reg, "." + a.ext, type);
    WriteDefaultValue(reg, type, a.description);
    WriteDefaultValue(reg, type + "\\DefaultIcon", a.icon);
    WriteDefaultValue(reg, type + "\\shell\\" + a.verb + "\\command", a.command);
  }
  return srGoOn;
}

void SetupRun::InstallUninstaller() {
  Status("アンセットアップ情報を更新しています．しばらくお待ちください．．．");
  if (Hooks.abortEnabled) Hooks.abortEnabled(false);
  // Shared by every product of this installer: replaced only by a newer copy.
  const std::string copy = WorkFolder + "SETUPB.EXE", uninstaller = UninstallerPath();
  if (FileAge(copy) > FileAge(uninstaller)) {
    const int code = CopyFileForce(copy, uninstaller);
    if (code != 0) AddFailure("<SetupFile> ", uninstaller, code);
  }
  const std::string remembered = PathMacroValues[pmWin] + "TASET98.INI";
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, remembered.c_str());
  if (!ProgramId.empty()) WriteIniString(ProgramId, "Folder", PathMacroValues[pmApp], remembered);
}

void SetupRun::WriteUninstallInformation() {
  UnSetupInfo info;
  info.title = UnSetupTitle;
  info.folder = PathMacroValues[pmApp];
  info.option = ReadIniString("Extend", "UnSetupOption", "", WorkIni);
  // Without a subkey name of its own the entry would land on the Uninstall key itself, which
  // the uninstall run would then delete with every other program's entry.
  const std::string entry = UninstallKeyPath(ReadUnSetupKey(WorkIni, UnSetupTitle));
  info.registryKey = UninstallEntryKey(entry);
  if (info.registryKey.empty())
    AddFailure("<Registry> HKEY_LOCAL_MACHINE\\", entry,
               std::string("アンセットアップ情報のキー名が空または正しくないため，"
                           "「アプリケーションの追加と削除」への登録を行いませんでした．\r\n"));
  info.programId = ProgramId;
  WriteUnSetupIni(UnSetupIniPath, Record, info, [this](const std::string& text) { Status(text); });
  if (!info.registryKey.empty()) {
    cl::Registry reg(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(info.registryKey, true))
      throw cl::RegistryError("Failed to create key " + info.registryKey, ERROR_ACCESS_DENIED);
    reg.WriteString("DisplayName", ReadUnSetupDisplay(WorkIni, UnSetupTitle));
    reg.WriteString("UninstallString", UninstallString(UnSetupIniPath));
    reg.CloseKey();
  }
  WriteUnSetupProgramId(UnSetupIniPath, ProgramId);
}

void SetupRun::OfferFailureLog() {
  if (FailureCount <= 0) return;
  Status("セットアップで一部の処理が失敗しました．");
  if (MsgBox("フォルダの作成・ファイルのコピーで，一部の処理が失敗しました．\r\n詳細を表示しますか？", "警告", 0x34) ==
          IDYES &&
      Hooks.showLog)
    Hooks.showLog("作成・コピー処理失敗　詳細表示", FailureLog);
}

void SetupRun::Finish() {
  ExecuteItem exe = ReadExecuteFile(WorkIni);
  if (FilesLocked) exe.reboot = true;  // the locked files need the restart first
  if (!exe.reboot) {
    Status("セットアップが完了しました．");
    MsgBox(CompletionText(UnSetupTitle), "完了", 0x40);
  }
  if (exe.reboot) {
    RebootNeeded = true;
    return;
  }
  if (exe.program.empty()) return;
  const std::string program = exe.program, parameters = exe.parameters;
  const int result = cl::UI().Custom("ShellExecute", program + "|" + parameters, [&program, &parameters] {
    return int(INT_PTR(::ShellExecuteA(::GetDesktopWindow(), "open", program.c_str(),
                                       parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOWNORMAL)));
  });
  if (result <= 32)
    MsgBox("終了後プログラムの起動に失敗しました．\r\niniファイルの記述ミスの可能性があります．\r\n"
           "プログラム提供者へご報告ください．",
           "警告", 0x30);
}

SetupRunResult SetupRun::Complete() {
  SetupRunResult r = MakeShortCuts();
  if (r == srGoOn) r = WriteRegistryValues();
  if (r == srGoOn) r = WriteIniEntries();
  if (r != srGoOn) return r;
  RecordUninstallExtras();
  r = MakeAssociations();
  if (r != srGoOn) return r;
  // No abort from here on.
  InstallUninstaller();
  if (!IsSetupOnly(UnSetupTitle)) WriteUninstallInformation();
  OfferFailureLog();
  Finish();
  return srGoOn;
}

// ---- The wizard's side of the run --------------------------------------------------------------

void TfrmMain::RunSetup() {
  SetupRun run;
  run.SetupType = optSelectType2.Checked() ? "2" : "1";
  run.OverWrite = chkOverWrite.Checked();
  run.ShortCutDesktop = chkSCutDesktop.Checked();
  run.ShortCutStartMenu = chkSCutStartMenu.Checked();
  run.ShortCutStartUp = chkSCutStartUp.Checked();
  run.ShortCutSendTo = chkSCutSendTo.Checked();
  // An empty box, a relative path or a drive root would put the product where no uninstall
  // can remove it: the user is asked for another folder on the option page.
  if (InstallFolderOf(txtFolder.Text()).empty()) {
    MsgBox(InstallFolderRefusedText, "警告", MB_ICONWARNING);
    SetFocusedControl(txtFolder);
    return;
  }
  RebootNeeded = false;
  FilesLocked = false;

  TfrmStatus* progress = frmStatus;
  run.Hooks.status = [this, progress](const std::string& text) {
    if (progress) progress->lblMessage.SetCaption(text);
    App().ProcessMessages();
  };
  run.Hooks.aborted = [this] { return !Enabled(); };
  run.Hooks.pause = [] { Delay(DWORD(SetupSpeed < 0 ? 0 : SetupSpeed)); };
  run.Hooks.wait = [](int ms) { Delay(DWORD(ms)); };
  run.Hooks.progress = [this, progress](int position, const std::string& text) {
    if (progress) {
      progress->prgStatus.SetPosition(position);
      progress->lblStatus.SetCaption(text);
    }
    App().ProcessMessages();
  };
  run.Hooks.abortEnabled = [progress](bool enabled) {
    if (progress) progress->btnAbort.SetEnabled(enabled);
  };
  run.Hooks.progressShown = [progress](bool shown) {
    if (progress) progress->fraStatus.SetVisible(shown);
  };
  run.Hooks.showLog = [this, progress](const std::string& caption, const std::string& text) {
    txtReadme.SetText("");
    txtReadme.SetText(text);
    btnEvent.SetCaption("続行(&C)");
    btnEvent.SetEnabled(true);
    fraReadme.SetCaption(caption);
    ShowReadme(true);
    Show();
    if (progress) progress->Hide();
    while (btnEvent.Enabled()) {  // the button's click disables it
      Delay(200);
      App().ProcessMessages();
    }
    Hide();
    Delay(500);
    if (progress) progress->Show();
  };

  // The run's only window: the wizard comes back for the log page alone, with one button.
  Hide();
  Delay(500);
  if (progress) progress->Show();
  btnEnd.SetVisible(false);
  btnEvent.SetLeft((ClientWidth() - btnEvent.Width()) / 2);

  SetupRunResult result;
  try {
    result = run.PrepareAndCopy(txtFolder.Text());
    if (result == srGoOn) result = run.Complete();
  } catch (const std::exception&) {
    // A registry or shell-link error: reported, then the installer ends like after an early
    // stop, since the wizard and the background window cannot be reached any more.
    App().ShowException(std::current_exception());
    result = srStopped;
  }
  if (result == srAborted) return;  // the abort handler has ended the wizard
  if (frmBack) frmBack->SetEnabled(true);
  if (result == srGoOn && progress) progress->Close();
  SetModalResult(cl::mrOk);
}

// ================================================================================================
// Uninstall run: removes what the uninstall information records, then ends the installer.
// ================================================================================================

namespace {

// The status line of the progress window, then one pass of the message queue.
void UnSetupStatus(const std::string& text) {
  if (frmStatus) frmStatus->lblMessage.SetCaption(text);
  cl::App().ProcessMessages();
}

struct UnSetupLog {
  int FailureCount = 0;
  std::string FailureLog;
  void Add(const std::string& kind, const std::string& path, int code) {
    FailureLog += FailureEntry(kind, path, code);
    ++FailureCount;
  }
  void Add(const std::string& kind, const std::string& path, const std::string& reason) {
    FailureLog += FailureEntry(kind, path, reason);
    ++FailureCount;
  }
};

// Equal but for the letter case of ASCII letters.
bool SameTextAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

const char* const kDeleteQuestionCaption = "ファイル削除の確認";

// The shared-file question through the delete-confirmation window; "Delete" and "Save" answer
// every later file of the run. True when the file is to be deleted.
bool AskSharedFile(TfrmMain& wizard, const std::string& path) {
  const std::string answer = wizard.lblFormShare.Caption();
  if (answer != "Delete" && answer != "Save" && frmCustomDlg) {
    wizard.lblFormShare.SetCaption("");
    frmCustomDlg->lblMessage.SetCaption(path + "\r\r" +
                                        "この共有ファイルは，現在，他のどのプログラムからも使われていません．\r"
                                        "しかし，今後，他のプログラムで使われる可能性があります．\r"
                                        "このファイルを削除してもよろしいですか？");
    cl::UI().ShowModal(*frmCustomDlg);
  }
  const std::string now = wizard.lblFormShare.Caption();
  return now == "Delete" || now == "Yes";  // closed without a button: the file stays
}

// One copied or extra file: the usage count and the options decide. Win32 code, 0 when the
// file is gone or meant to stay. A count that cannot be read keeps the file; kept says why.
int RemoveRecordedFile(TfrmMain& wizard, const std::string& path, const std::string& options, std::string& kept) {
  auto has = [&options](const char* option) { return MBPosText(option, options) > 0; };
  bool known = true;
  const int shared = GetSharedDllCount(path, &known);
  if (!known) {
    kept = "共有ファイルの使用数を読み取れないため，このファイルは削除しませんでした．\r\n";
    return 0;
  }
  if (shared == 0) {
    if (has("/C")) {
      const int answer = MsgBox(path + "\r\r" + "このファイルを削除してもよろしいですか？\r\r" +
                                    "<<　注意　>>\r" + "DLL/OCXなどは他のプログラムでも使用される可能性があります．\r" +
                                    "確実に使用されないことがわかっている場合のみ削除してください．",
                                kDeleteQuestionCaption, 0x24);
      return answer == IDYES ? DeleteFileOp(path) : 0;
    }
    if (has("/L")) return 0;
    if (has("/F")) return DeleteFileOp(path);
    if (IsOcxOrDll(path) &&
        (MBPosText(PathMacroValues[pmWin], path) > 0 || MBPosText(PathMacroValues[pmSys], path) > 0)) {
      const int answer = MsgBox(path + "\r\r" + "このDLL/OCXファイルは，共有登録されていませんが，\r" +
                                    "今後，他のプログラムで使われる可能性があります．\r" +
                                    "このファイルを削除してもよろしいですか？",
                                kDeleteQuestionCaption, 0x24);
      return answer == IDYES ? DeleteFileOp(path) : 0;
    }
    return DeleteFileOp(path);
  }
  if (!has("/S")) return 0;
  int count = 1;
  try {
    count = UpdateSharedDllCount(path, false);
  } catch (const cl::RegistryError&) {
    return 0;  // the count could not be lowered: the file stays in use
  }
  if (count != 0) return 0;  // still in use, or a count that was already out of range
  return AskSharedFile(wizard, path) ? DeleteFileOp(path) : 0;
}

// The failure log on the text page until the user presses "続行(&C)".
void ShowUnSetupLog(TfrmMain& wizard, const std::string& log, const std::string& caption) {
  wizard.txtReadme.SetText("");
  wizard.txtReadme.SetText(log);
  wizard.btnEvent.SetCaption("続行(&C)");
  wizard.btnEvent.SetEnabled(true);
  wizard.fraReadme.SetCaption(caption);
  wizard.ShowReadme(true);
  wizard.Show();
  if (frmStatus) frmStatus->Hide();
  do {
    Delay(200);
    cl::App().ProcessMessages();
  } while (wizard.btnEvent.Enabled());
  wizard.Hide();
  Delay(500);
  if (frmStatus) frmStatus->Show();
}

}  // namespace

void TfrmMain::RunUnSetup() {
  // Option boxes.
  std::string extraPatterns;
  bool wholeFolder = false;
  for (cl::CheckBox* box : {&chkSCutDesktop, &chkSCutStartMenu, &chkSCutStartUp, &chkSCutSendTo})
    box->SetEnabled(false);
  if (chkSCutDesktop.Checked()) {
    if (chkSCutStartMenu.Visible() || chkSCutStartUp.Visible() || chkSCutSendTo.Visible()) {
      AppendItem(extraPatterns, "*.INI");
    } else {
      extraPatterns.clear();
      wholeFolder = true;
    }
  }
  if (chkSCutStartMenu.Checked()) AppendItem(extraPatterns, "*.GID");

  // Windows: the progress window with its status line only; the main button alone, centred.
  Hide();
  if (frmStatus) {
    frmStatus->fraStatus.SetVisible(false);
    frmStatus->btnAbort.SetEnabled(false);
    frmStatus->Show();
  }
  btnEnd.SetVisible(false);
  btnEvent.SetLeft((ClientWidth() - btnEvent.Width()) / 2);
  UnSetupStatus("アンセットアップ(アンインストール)を行っています．．．");

  auto finish = [this] {
    if (frmBack) frmBack->SetEnabled(true);
    SetModalResult(cl::mrOk);
  };

  // Install folder.
  std::string& app = PathMacroValues[pmApp];
  app = txtFolder.Text();
  if (app.empty() || app == "\\") {
    MsgBox("アンセットアップ(アンインストール)フォルダが不明です．\r\n"
           "アンセットアップ(アンインストール)は続行できません．",
           "致命的エラー", 0x10);
    finish();
    return;
  }

  // The install folder remembered for the next installation.
  ProgramId = ReadIniString("ProgramID", "ID", "", WorkIni);
  if (!ProgramId.empty()) {
    const std::string taset = DelPathDelim(PathMacroValues[pmWin], "B") + "\\TASET98.INI";
    ::WritePrivateProfileStringA(ProgramId.c_str(), nullptr, nullptr, taset.c_str());
  }

  // No folder to be removed may be the current one. Should (Tmp) be unusable, the removals
  // report their own failures.
  ::SetCurrentDirectoryA(PathMacroValues[pmTmp].c_str());

  UnSetupLog log;

  // Files: the copied ones (failures logged), then the extra ones.
  for (const char* section : {"DeleteFile", "AddDeleteFile"}) {
    const bool copied = std::string(section) == "DeleteFile";
    for (const std::string& value : ReadNumberedList(section, "File", WorkIni)) {
      const std::string path = GetToken(value, ",", 1);
      if (path.empty()) break;
      std::string kept;
      const int result = RemoveRecordedFile(*this, path, GetToken(value, ",", 2), kept);
      if (!kept.empty()) log.Add("<File> ", path, kept);
      if (result != 0 && copied) log.Add("<File> ", path, result);
    }
  }

  // Shortcuts, and a program group left empty by them.
  for (const std::string& path : ReadNumberedList("DeleteShortCut", "File", WorkIni)) {
    const int result = DeleteFileOp(path);
    if (result != 0) log.Add("<ShortCut> ", path, result);
    const std::string folder = FolderPart(path);
    bool special = false;
    for (PathMacro m : {pmSta, pmDsk, pmSup, pmSen, pmCSta, pmCDsk, pmCSup})
      if (folder == PathMacroValues[m]) special = true;
    if (!special) RemoveFolderFiles(folder, "");
  }

  // Folders, the deepest (the last made) first.
  const std::vector<std::string> folders = ReadNumberedList("DeleteFolder", "Folder", WorkIni);
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    const bool inside = MBPosText(app, *it) > 0;
    int result = RemoveFolderFiles(*it, inside ? extraPatterns : std::string());
    if (wholeFolder && inside) result = 0;
    if (result != 0) log.Add("<Folder> ", *it, result);
  }

  // Registry keys; a root token needs "(" first and ")" seventh. A root or a key right below
  // one (SOFTWARE, CLSID, .DEFAULT) is never a product's own.
  for (const std::string& value : ReadNumberedList("DeleteRegistry", "Key", WorkIni)) {
    const bool token = value.size() >= 7 && value[0] == '(' && value[6] == ')';
    const std::string key = token ? value.substr(7) : value;
    if (IsTopLevelKey(key))
      log.Add("<Registry> ", value, std::string("ルートまたはその直下のキーのため，削除しませんでした．\r\n"));
    else
      DeleteRegKey(token ? value.substr(0, 7) : "(Cuser)", NormalKeyPath(key));
  }

  // Associations back to what they were before the setup.
  for (const std::string& value : ReadNumberedList("RestoreRelate", "Key", WorkIni)) {
    const int comma = MBPosText(",", value);
    const std::string ext = comma > 0 ? LeftStr(value, comma - 1) : value;
    std::string previous = comma > 0 ? MidStr(value, comma + 1) : std::string();
    {
      cl::Registry reg(HKEY_CLASSES_ROOT);
      reg.CloseKey();  // paths from the root
      if (!previous.empty()) {
        if (reg.KeyExists("." + ext) && reg.OpenKey("." + ext, false)) {
          try {
            reg.WriteString("", previous);
          } catch (const cl::RegistryError&) {
            // the key stays as the setup left it
          }
        } else {
          previous.clear();
        }
      }
      reg.CloseKey();
    }
    if (previous.empty()) DeleteRegKey("(Class)", "." + ext);
    if (!SameTextAscii(previous, ext + "_auto_file")) DeleteRegKey("(Class)", ext + "_auto_file");
  }

  // The entry in the Windows list of installed programs: only one directly below the Uninstall
  // key, never that key itself or anything else.
  const std::string entry = ReadIniString("UnSetupRegistryKey", "Key", "", WorkIni);
  if (!entry.empty()) {
    const std::string own = UninstallEntryKey(entry);
    if (own.empty())
      log.Add("<Registry> HKEY_LOCAL_MACHINE\\", entry,
              std::string("「アプリケーションの追加と削除」の登録ではないため，削除しませんでした．\r\n"));
    else
      DeleteRegKey("(Local)", own);
  }

  // The install folder itself, unless it is a root, a system folder or one above such a
  // folder. The whole-folder removal refused there is logged.
  const std::string normalApp = NormalFolder(app);
  const bool keep = IsProtectedFolder(normalApp);
  if (keep && wholeFolder)
    log.Add("<SetupFolder> ", app,
            std::string("ドライブのルート，またはシステムのフォルダを含むフォルダのため，"
                        "全ファイル・フォルダの削除を行いませんでした．\r\n"));
  if (!keep) {
    const int result = RemoveFolderFiles(normalApp, wholeFolder ? std::string("*.*|") : extraPatterns);
    if (result != 0) {
      log.FailureLog += "<SetupFolder> " + app + "\r\n";
      if (result == ERROR_DIR_NOT_EMPTY || result == ERROR_ACCESS_DENIED) {
        log.FailureLog += wholeFolder ? "全ファイル・フォルダの削除を試みましたが，エラーが発生したため，"
                                      : "フォルダにファイルが残っているため，";
        log.FailureLog += "セットアップフォルダを削除できませんでした．エクスプローラなどから，直接削除してください．\r\n";
      } else {
        log.FailureLog += GetErrorText(result) + "\r\n";
      }
      ++log.FailureCount;
    }
  }

  if (log.FailureCount != 0) {
    UnSetupStatus("一部の処理に失敗しました．");
    if (MsgBox("アンセットアップ(アンインストール)の過程で，一部の処理が失敗しました．\r詳細を表示しますか？", "警告",
               0x34) == IDYES) {
      txtReadme.SetScrollBars(cl::ScrollBars::Vertical);
      ShowUnSetupLog(*this, log.FailureLog, "削除処理失敗　詳細表示");
    }
  }

  UnSetupStatus("アンセットアップを完了しました．");
  MsgBox("アンセットアップを完了しました．", "完了", 0x40);
  finish();
}

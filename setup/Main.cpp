#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "Main.h"

#include <vector>

#include "Back.h"
#include "MBUtils.h"
#include "cl/dialogs.h"
#include "uStrOp.h"

// File operations, shortcuts, registry and component registration.
#include <lzexpand.h>
#include <objbase.h>

#include <stdexcept>

#include "cl/registry.h"
#include "uIniFile.h"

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

// Integer (REG_DWORD) value of the object's key; false when it is missing or of another type.
bool ReadRegInteger(cl::Registry& reg, const std::string& name, int& value) {
  HKEY key = reg.CurrentKey() ? reg.CurrentKey() : reg.RootKey();
  DWORD type = 0, data = 0, size = sizeof data;
  if (::RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS)
    return false;
  if (type != REG_DWORD || size != sizeof data) return false;
  value = int(data);
  return true;
}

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

int GetSharedDllCount(const std::string& path) {
  cl::Registry reg(HKEY_LOCAL_MACHINE);
  int count = 0;
  if (reg.OpenKey(kSharedDllsKey, true) && ReadRegInteger(reg, path, count)) return count;
  return 0;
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

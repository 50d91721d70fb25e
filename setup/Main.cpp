#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "Main.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "Back.h"
#include "MBUtils.h"
#include "cl/application.h"
#include "cl/dialogs.h"
#include "cl/registry.h"
#include "uIniFile.h"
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
// Start-up, wizard pages and dialogs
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
  if (folder == "\\" || !FolderExists(folder)) folder = LeftStr(PathMacroValues[pmWin], 2) + "\\Program Files\\";
  return folder;
}

}  // namespace

void (*Delay)(DWORD milliseconds) = SleepFor;

std::string FirstArgument() { return __argc > 1 && __argv[1] ? std::string(__argv[1]) : std::string(); }

std::string ReadEnvironment() {
  std::string fatal;
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;  // 148 bytes
  PlatformId = ::GetVersionExA(&version) ? int(version.dwPlatformId) : -1;

  char exe[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string exePath = exe;
  ExeDir = AddPathDelim(FolderPart(exePath), "B");

  char tmp[MAX_PATH] = {};
  DWORD tmpLength = ::GetTempPathA(MAX_PATH, tmp);
  PathMacroValues[pmTmp] = (tmpLength == 0 || tmpLength >= MAX_PATH) ? ExeDir : AddPathDelim(tmp, "B");

  PathMacroValues[pmWin] = SystemFolder([](char* b, UINT n) { return ::GetWindowsDirectoryA(b, n); });
  PathMacroValues[pmSys] = SystemFolder([](char* b, UINT n) { return ::GetSystemDirectoryA(b, n); });
  fatal = FolderFatalText(PathMacroValues[pmWin], PathMacroValues[pmSys]);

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
  if (setup) {
    WorkIni = WorkFolder + "SETUP.INI";
    if (IsFile(ExeDir + "SETUP.INI")) CopyFileForce(ExeDir + "SETUP.INI", WorkIni);
  } else {
    WorkIni = WorkFolder + "UNSETUP.INI";
    CopyFileForce(argument, WorkIni);
  }
  if (!IsFile(WorkIni)) fatal += "【致命的エラー  →  iniファイル読み込み失敗】\r\n";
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

// The runs are not in this build yet: starting one returns at once, the option page stays.
void TfrmMain::RunSetup() {}
void TfrmMain::RunUnSetup() {}

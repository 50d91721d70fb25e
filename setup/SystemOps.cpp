/*
 * Makes the changes to Windows that go beyond copying files: shared-DLL counts, component
 * registration, shortcuts and registry key removal. Counts are read with query rights only but
 * written through cl::Registry, so a read can succeed where the later write throws. DeleteRegKey
 * refuses nothing but an empty path; the uninstall run therefore screens recorded keys with
 * IsTopLevelKey and cleans them with NormalKeyPath first. CreateShortCut needs COM initialised on
 * the calling thread, unless it merely copies a shortcut.
 */
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "SystemOps.h"

#include <stdexcept>
#include <vector>

#include "Environment.h"
#include "FileOps.h"
#include "cl/registry.h"
#include "uStrOp.h"

namespace {

const char* const kSharedDllsKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// Writes into the open key, or into the root key when none is open, so a caller has to make sure
// its key was opened first.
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
  // Overwrites p without releasing what it held, so use it for one call per ComRef.
  void** Out() { return reinterpret_cast<void**>(&p); }
};

// Prefers the system's message text. Without one, the code is given as eight hex digits:
// E_NOINTERFACE becomes "OLE error 80004002".
[[noreturn]] void RaiseOleError(HRESULT hr) {
  char code[16];
  wsprintfA(code, "%08lX", static_cast<unsigned long>(hr));
  std::string text = SysErrorMessage(DWORD(hr));
  throw std::runtime_error(text.empty() ? std::string("OLE error ") + code : text);
}

}  // namespace
int GetSharedDllCount(const std::string& path, bool* known) {
  if (known) *known = true;
  auto unknown = [known] {
    if (known) *known = false;
    return 0;
  };
  // Read access only: a user without write rights still learns the count.
  HKEY key = nullptr;
  // The Win32 call takes a subkey path without a leading backslash, hence the + 1.
  LONG r = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey + 1, 0, KEY_QUERY_VALUE, &key);
  // A missing key, like a missing value below, is a known count of 0, not an unreadable one.
  if (r == ERROR_FILE_NOT_FOUND) return 0;
  if (r != ERROR_SUCCESS) return unknown();
  DWORD type = 0, data = 0, size = sizeof data;
  r = ::RegQueryValueExA(key, path.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  ::RegCloseKey(key);
  if (r == ERROR_FILE_NOT_FOUND) return 0;
  // Data longer than four bytes already fails with ERROR_MORE_DATA; the size test catches a
  // REG_DWORD that is too short.
  if (r != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data) return unknown();
  return int(data);
}

int UpdateSharedDllCount(const std::string& path, bool increment) {
  int count = GetSharedDllCount(path);
  cl::Registry reg(HKEY_LOCAL_MACHINE);
  if (increment) {
    // An existing file without a count goes to 2, so a later lowering leaves 1 and the uninstall
    // run keeps the file. The test sees the disk as it is now: a file copied just before this call
    // would also count as an earlier one.
    if (count == 0 && FileExists(path)) count = 1;  // there already, so one product uses it
    ++count;
    OpenSharedDlls(reg);
    WriteRegInteger(reg, path, count);
  } else {
    --count;
    OpenSharedDlls(reg);
    // Lowering 2 stores 1; lowering 1 gives 0 and drops the value. Only an exact 0 makes the
    // uninstall run ask about deleting the file; a negative result keeps it.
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
    // Outside "SETUP" mode a component that cannot be loaded is passed over without a message.
    if (SetupMode == "SETUP")
      MsgBox(path + "の読み込みに失敗しました．", "OCX/DLL登録エラー(LoadLibrary)", MB_ICONWARNING);
    return false;
  }
  struct Unload {
    HMODULE module;
    ~Unload() { ::FreeLibrary(module); }  // also when an entry point throws
  } unload{module};
  using ServerEntry = HRESULT(STDAPICALLTYPE*)();
  // Only S_OK counts as registered; another success code such as S_FALSE ends in the failure box.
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
  // Still false after unregistering, so callers cannot take false as a failure there.
  return result;
}

bool IsOcxOrDll(const std::string& path) { return MBPosText(".OCX", path) > 0 || MBPosText(".DLL", path) > 0; }

std::string CreateShortCut(const std::string& target, const std::string& link, const std::string& workFolder,
                           const std::string& arguments) {
  std::string linkFile = link;
  if (MBPosText(".lnk", linkFile) == 0) linkFile += ".lnk";
  std::string work = workFolder;
  // An empty or missing work folder is replaced by the folder of the target.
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
  // A success code with a null pointer is turned into E_NOINTERFACE, so the error raised never
  // carries a success code.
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
  // The length -1 makes the count include the terminating null, so the buffer needs no extra
  // element. If the conversion fails, the buffer holds an empty string.
  int wideLength = ::MultiByteToWideChar(CP_ACP, 0, linkFile.c_str(), -1, nullptr, 0);
  std::vector<wchar_t> wide(size_t(wideLength > 0 ? wideLength : 1), L'\0');
  if (wideLength > 0) ::MultiByteToWideChar(CP_ACP, 0, linkFile.c_str(), -1, wide.data(), wideLength);
  persist.p->Save(wide.data(), FALSE);

  // The shell keeps shortcuts to DOS programs as .pif files, so a missing .lnk leads to that name.
  // The .pif file itself is not looked for.
  if (!FileExists(linkFile)) linkFile = ChangeExtension(linkFile, ".pif");
  return linkFile;
}

// The three tokens are seven characters long, which the uninstall run relies on when it splits a
// recorded key. Its own default "(Cuser)" ends in the last line here.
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
  // Existence is tested before each attempt, so a missing key costs no deletion. The limit keeps a
  // key that cannot be deleted from looping forever; the caller is not told that it remains.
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

// "\SOFTWARE\" has one part and is top-level; "SOFTWARE\Foo" has two and is not.
bool IsTopLevelKey(const std::string& key) { return PathParts(key).size() <= 1; }

namespace {
// Flags 0 with null items suit events that concern no single item, such as SHCNE_ASSOCCHANGED.
void NotifyShell(LONG eventId) { ::SHChangeNotify(eventId, 0, nullptr, nullptr); }
}  // namespace

void (*ShellChangeNotify)(LONG eventId) = NotifyShell;

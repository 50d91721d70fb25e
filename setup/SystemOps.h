#pragma once
// System operations: shared-DLL counts, component registration, shortcuts, registry keys and
// the shell's change notification.
#include <windows.h>

#include <string>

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

// Shell change notification with flags 0 and no items; tests put a recorder here.
extern void (*ShellChangeNotify)(LONG eventId);

// An entry point of a loaded module as a function pointer of type Fn; null when missing.
template <class Fn>
Fn EntryPoint(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// A component for the registration tests. Each entry point appends "R" or "U" to the file named
// by REGPROBE_LOG and returns the number in REGPROBE_RESULT (0 when unset).
#include <windows.h>

#include <cstdlib>

namespace {

HRESULT Record(const char* mark) {
  char path[MAX_PATH];
  DWORD n = ::GetEnvironmentVariableA("REGPROBE_LOG", path, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    HANDLE h = ::CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      ::WriteFile(h, mark, 1, &written, nullptr);
      ::CloseHandle(h);
    }
  }
  char result[32];
  n = ::GetEnvironmentVariableA("REGPROBE_RESULT", result, sizeof result);
  if (n == 0 || n >= sizeof result) return S_OK;
  return HRESULT(std::strtoul(result, nullptr, 0));
}

}  // namespace

extern "C" HRESULT WINAPI DllRegisterServer() { return Record("R"); }
extern "C" HRESULT WINAPI DllUnregisterServer() { return Record("U"); }

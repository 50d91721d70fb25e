// Starts the real KIRUNMGR.EXE and checks how it starts and ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kKey = "Software\\Pyk\\Kirune";

// RegCreateKeyExA opens the key when it is there and makes it when it is not, so the tests also
// run on an account that has never had it. The length handed over counts the terminating zero, as
// REG_SZ data should.
void SetValue(const char* name, const char* value) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(strlen(value) + 1));
  ::RegCloseKey(key);
}

// A missing key or value is passed over in silence, so a test can call this without knowing what
// an earlier run left.
void DeleteValue(const char* name) {
  HKEY key;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    ::RegDeleteValueA(key, name);
    ::RegCloseKey(key);
  }
}

struct Started {
  PROCESS_INFORMATION pi{};
  bool ok = false;
};

Started Start() {
  Started s;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  // With no application name given, Windows takes the program from this line and searches for it,
  // beginning with the folder the test program was loaded from.
  char cmd[] = "KIRUNMGR.EXE";
  s.ok = ::CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &s.pi) != 0;
  return s;
}

struct FindData {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindMain(HWND hwnd, LPARAM l) {
  auto* d = reinterpret_cast<FindData*>(l);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(hwnd, &owner);
  char caption[256] = {};
  ::GetWindowTextA(hwnd, caption, sizeof caption);
  // The owner is compared because EnumWindows walks the top-level windows of other processes too.
  // Returning FALSE below ends the walk at the first match.
  if (owner == d->pid && ::IsWindowVisible(hwnd) && std::string(caption) == "霧音印影マネージャー") {
    d->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// Leaves out the caption test of FindMain, so a message box of the process counts as well as its
// main window.
BOOL CALLBACK FindAny(HWND hwnd, LPARAM l) {
  auto* d = reinterpret_cast<FindData*>(l);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(hwnd, &owner);
  if (owner == d->pid && ::IsWindowVisible(hwnd)) {
    d->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The main window of the process: a visible top-level window with the manager's caption.
HWND MainWindowOf(DWORD pid) {
  FindData data{pid, nullptr};
  ::EnumWindows(FindMain, reinterpret_cast<LPARAM>(&data));
  return data.found;
}

bool AnyWindowOf(DWORD pid) {
  FindData data{pid, nullptr};
  ::EnumWindows(FindAny, reinterpret_cast<LPARAM>(&data));
  return data.found != nullptr;
}

}  // namespace

TEST(ManagerStartup, MainWindowComesUpAndClosesWithExitCodeZero) {
  DeleteValue("adm");
  DeleteValue("Policy01");
  char here[MAX_PATH];
  ::GetCurrentDirectoryA(MAX_PATH, here);
  SetValue("SetupRoot", here);  // a known companion folder: the start asks nothing
  Started s = Start();
  ASSERT_TRUE(s.ok);
  HWND main = nullptr;
  // Polls up to 300 times with 50 ms between, so the window has about 15 seconds to appear.
  for (int i = 0; i < 300 && !main; ++i) {
    ::Sleep(50);
    main = MainWindowOf(s.pi.dwProcessId);
  }
  ASSERT_NE(nullptr, main) << "no main window";
  // The window stays up: still there after a moment.
  ::Sleep(500);
  EXPECT_TRUE(::IsWindow(main));
  ::PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(s.pi.hProcess, 20000));
  // 99 is neither exit code the tests expect, so a failed query cannot pass for a result.
  DWORD code = 99;
  ::GetExitCodeProcess(s.pi.hProcess, &code);
  EXPECT_EQ(0u, code);
  ::CloseHandle(s.pi.hThread);
  ::CloseHandle(s.pi.hProcess);
}

TEST(ManagerStartup, RefusingPolicyEndsWithExitCodeOneAndNoWindow) {
  SetValue("adm", "1");
  SetValue("Policy01", "abcdefghitxyz");
  Started s = Start();
  ASSERT_TRUE(s.ok);
  bool window = false;
  DWORD wait = WAIT_TIMEOUT;
  // The 50 ms wait is also the pause between polls. Once a window has been seen the flag stays
  // true, even if that window closes before the process ends.
  for (int i = 0; i < 300 && wait == WAIT_TIMEOUT; ++i) {
    window = window || AnyWindowOf(s.pi.dwProcessId);
    wait = ::WaitForSingleObject(s.pi.hProcess, 50);
  }
  // Ends a hanging process before the assertion leaves the test. The variable wait keeps its
  // timeout value, so the assertion still fails.
  if (wait != WAIT_OBJECT_0) ::TerminateProcess(s.pi.hProcess, 2);
  ASSERT_EQ(WAIT_OBJECT_0, wait);
  DWORD code = 99;
  ::GetExitCodeProcess(s.pi.hProcess, &code);
  EXPECT_EQ(1u, code);
  EXPECT_FALSE(window);
  ::CloseHandle(s.pi.hThread);
  ::CloseHandle(s.pi.hProcess);
  DeleteValue("adm");
  DeleteValue("Policy01");
}

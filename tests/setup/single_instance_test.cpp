// End to end: SETUP.EXE (built next to the suites) started while another copy holds the mutex.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instance_lock.h"
#include "temp_folder.h"

namespace {

struct WindowSearch {
  DWORD process;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(hwnd, &owner);
  if (owner == search->process && ::IsWindowVisible(hwnd)) search->found.push_back(hwnd);
  return TRUE;
}

std::vector<HWND> TopLevelWindowsOf(DWORD process) {
  WindowSearch search{process, {}};
  ::EnumWindows(CollectWindow, LPARAM(&search));
  return search.found;
}

std::string CaptionOf(HWND hwnd) {
  char text[256] = {};
  ::GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

// A started SETUP.EXE, killed at the end if it still runs. Its temporary folder is a private one.
class SetupProcess {
 public:
  explicit SetupProcess(const std::string& tmp, const std::string& program = "SETUP.EXE") {
    std::string env;
    for (const char* p = ::GetEnvironmentStringsA(); *p; p += strlen(p) + 1) {
      std::string var = p;
      if (_strnicmp(p, "TMP=", 4) && _strnicmp(p, "TEMP=", 5)) env += var + '\0';
    }
    env += "TMP=" + tmp + '\0' + "TEMP=" + tmp + '\0' + '\0';
    STARTUPINFOA si{};
    si.cb = sizeof si;
    std::string command = "\"" + program + "\"";
    started_ = ::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, &env[0], nullptr, &si, &pi_) != FALSE;
  }
  ~SetupProcess() {
    if (!started_) return;
    if (::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(pi_.hProcess, 1);
      ::WaitForSingleObject(pi_.hProcess, 30000);
    }
    ::CloseHandle(pi_.hThread);
    ::CloseHandle(pi_.hProcess);
  }
  bool Started() const { return started_; }
  // Waits for the end, watching for windows on the way; false when it did not end.
  bool WaitForEnd(bool& windowSeen) {
    windowSeen = false;
    for (int i = 0; i < 6000; ++i) {  // a guard against a hang, not a time limit of the test
      DWORD wait = ::WaitForSingleObject(pi_.hProcess, 10);
      if (!TopLevelWindowsOf(pi_.dwProcessId).empty()) windowSeen = true;
      if (wait == WAIT_OBJECT_0) return true;
    }
    return false;
  }
  // Waits until the program shows a window titled caption.
  HWND WaitForWindow(const std::string& caption) {
    for (int i = 0; i < 6000; ++i) {
      for (HWND hwnd : TopLevelWindowsOf(pi_.dwProcessId))
        if (CaptionOf(hwnd) == caption) return hwnd;
      if (::WaitForSingleObject(pi_.hProcess, 10) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }
  DWORD ExitCode() const {
    DWORD code = 12345;
    ::GetExitCodeProcess(pi_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
};

// A second copy in folder ends with code 0 and shows no window.
void ExpectSecondCopyEndsSilently(const std::string& folder) {
  SetupProcess second(folder);
  ASSERT_TRUE(second.Started());
  bool windowSeen = true;
  ASSERT_TRUE(second.WaitForEnd(windowSeen));
  EXPECT_EQ(0u, second.ExitCode());
  EXPECT_FALSE(windowSeen);
}

}  // namespace

TEST(SetupProgram, SecondCopyEndsSilentlyWhileTheMutexIsHeld) {
  InstallerMutexTurn turn;
  TempFolder tmp;
  HANDLE held = ::CreateMutexA(nullptr, FALSE, "TARSETUP");
  ASSERT_NE(nullptr, held);
  ExpectSecondCopyEndsSilently(tmp.Path());
  ::CloseHandle(held);
}

TEST(SetupProgram, SecondCopyEndsSilentlyWhileAFirstRuns) {
  InstallerMutexTurn turn;
  TempFolder tmp;
  SetupProcess first(tmp.Path());
  ASSERT_TRUE(first.Started());
  // The first copy shows its background window with the version caption, and its wizard.
  HWND background = first.WaitForWindow("Tarsel! Setup 200x Version1.10β3(Build:0359)");
  ASSERT_NE(nullptr, background);
  EXPECT_TRUE(::IsZoomed(background));
  EXPECT_FALSE(::IsWindowEnabled(background));
  ASSERT_NE(nullptr, first.WaitForWindow("Tarsel! Setup 200x"));

  ExpectSecondCopyEndsSilently(tmp.Path());
  EXPECT_TRUE(::IsWindow(background));  // the first copy goes on
}

TEST(SetupProgram, ClosingTheWizardAsksThenEndsTheProgram) {
  InstallerMutexTurn turn;
  TempFolder tmp;
  // A copy of the program with a description of its own.
  ::CreateDirectoryA(tmp.File("prog").c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA("SETUP.EXE", tmp.File("prog\\SETUP.EXE").c_str(), FALSE));
  tmp.Write("prog\\SETUP.INI", "[Title]\r\nSetup=Tarsel! Setup Test\r\n");
  SetupProcess setup(tmp.Path(), tmp.File("prog\\SETUP.EXE"));
  ASSERT_TRUE(setup.Started());
  ASSERT_NE(nullptr, setup.WaitForWindow("Tarsel! Setup 200x Version1.10β3(Build:0359)"));
  HWND wizard = setup.WaitForWindow("Tarsel! Setup Test");
  ASSERT_NE(nullptr, wizard);
  ::PostMessageA(wizard, WM_CLOSE, 0, 0);
  HWND question = setup.WaitForWindow("終了確認");
  ASSERT_NE(nullptr, question) << "ended with " << setup.ExitCode();
  ::PostMessageA(question, WM_COMMAND, IDYES, 0);
  bool windowSeen = false;
  ASSERT_TRUE(setup.WaitForEnd(windowSeen));
  EXPECT_EQ(0u, setup.ExitCode());
}

TEST(SetupProgram, WithoutDescriptionTheWizardClosesWithoutQuestion) {
  InstallerMutexTurn turn;
  TempFolder tmp;
  ::CreateDirectoryA(tmp.File("prog").c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA("SETUP.EXE", tmp.File("prog\\SETUP.EXE").c_str(), FALSE));
  SetupProcess setup(tmp.Path(), tmp.File("prog\\SETUP.EXE"));
  ASSERT_TRUE(setup.Started());
  ASSERT_NE(nullptr, setup.WaitForWindow("Tarsel! Setup 200x Version1.10β3(Build:0359)"));
  HWND wizard = setup.WaitForWindow("Tarsel! Setup 200x");
  ASSERT_NE(nullptr, wizard);
  ::PostMessageA(wizard, WM_CLOSE, 0, 0);
  bool windowSeen = false;
  ASSERT_TRUE(setup.WaitForEnd(windowSeen));
  EXPECT_EQ(0u, setup.ExitCode());
}

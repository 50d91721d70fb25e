/*
 * Exercises registering and unregistering DLL and OCX components, the check for a component's
 * name, and what deletion does with a component. The fixture puts probe libraries and one text
 * file into a temporary folder and names the probe's log in the environment. A test then calls the
 * code under test, and the log's letters, R for a registration and U for an unregistration, tell
 * which entry points ran. SetupMode is global state that changes the outcome, so the fixture's
 * tests set it before each call that depends on it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Environment.h"
#include "FileOps.h"
#include "SetupLists.h"
#include "SetupRun.h"
#include "SystemOps.h"
#include "installer_state.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

namespace {

// The test libraries built next to the suites: regprobe.dll records each call of its entry
// points in the file named by REGPROBE_LOG and returns REGPROBE_RESULT; noentry.dll has none.
std::string BuiltLibrary(const char* name) {
  char path[MAX_PATH];
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir = path;
  // The +1 keeps the backslash, so "C:\out\tests.exe" gives "C:\out\" plus the name.
  return dir.substr(0, dir.rfind('\\') + 1) + name;
}

struct RegisterFixture : ::testing::Test {
  InstallerStateGuard state;
  TempFolder dir;
  void SetUp() override {
    ASSERT_TRUE(::CopyFileA(BuiltLibrary("regprobe.dll").c_str(), dir.File("comp.dll").c_str(), FALSE));
    ASSERT_TRUE(::CopyFileA(BuiltLibrary("regprobe.dll").c_str(), dir.File("comp.ocx").c_str(), FALSE));
    ASSERT_TRUE(::CopyFileA(BuiltLibrary("noentry.dll").c_str(), dir.File("bare.dll").c_str(), FALSE));
    // The file exists but is no executable image, so loading it fails for another reason than a
    // missing file.
    dir.Write("text.dll", "not a library");
    ::SetEnvironmentVariableA("REGPROBE_LOG", dir.File("calls.log").c_str());
    ::SetEnvironmentVariableA("REGPROBE_RESULT", nullptr);
  }
  void TearDown() override {
    ::SetEnvironmentVariableA("REGPROBE_LOG", nullptr);
    ::SetEnvironmentVariableA("REGPROBE_RESULT", nullptr);
  }
  // Reads the log and deletes it, so each call returns just what was recorded since the one
  // before. The tests rely on an absent log reading as an empty string.
  std::string Calls() {
    std::string calls = dir.Read("calls.log");
    ::DeleteFileA(dir.File("calls.log").c_str());
    return calls;
  }
};

}  // namespace

TEST_F(RegisterFixture, RegistrationAndItsWarnings) {
  struct {
    const char* what;
    const char* file;
    bool doRegister;
    const char* mode;
    const char* probeResult;  // nullptr: S_OK
    bool result;
    const char* message;  // text after the path; nullptr: no message
    const char* caption;
    const char* calls;
  } cases[] = {
      {"registered", "comp.dll", true, "SETUP", nullptr, true, nullptr, nullptr, "R"},
      {"an OCX", "comp.ocx", true, "SETUP", nullptr, true, nullptr, nullptr, "R"},
      {"S_FALSE is a failure", "comp.dll", true, "SETUP", "1", false, "のDllRegisterServer関数が失敗しました．",
       "OCX/DLL登録エラー(Procedure)", "R"},
      {"an error result", "comp.dll", true, "SETUP", "0x80004005", false, "のDllRegisterServer関数が失敗しました．",
       "OCX/DLL登録エラー(Procedure)", "R"},
      {"no entry point", "bare.dll", true, "SETUP", nullptr, false, "のDllRegisterServerエントリが見つかりません．",
       "OCX/DLL登録エラー(GetProcAddress)", ""},
      {"not a library", "text.dll", true, "SETUP", nullptr, false, "の読み込みに失敗しました．",
       "OCX/DLL登録エラー(LoadLibrary)", ""},
      {"missing file", "missing.dll", true, "SETUP", nullptr, false, "の読み込みに失敗しました．",
       "OCX/DLL登録エラー(LoadLibrary)", ""},
      {"unregistered: the result stays false", "comp.dll", false, "SETUP", nullptr, false, nullptr, nullptr, "U"},
      {"failing unregistration shows nothing", "comp.dll", false, "UNSETUP", "0x80004005", false, nullptr, nullptr,
       "U"},
      {"unregistration without the entry point", "bare.dll", false, "SETUP", nullptr, false, nullptr, nullptr, ""},
      {"not a library while uninstalling", "text.dll", false, "UNSETUP", nullptr, false, nullptr, nullptr, ""},
      {"not a library while installing", "text.dll", false, "SETUP", nullptr, false, "の読み込みに失敗しました．",
       "OCX/DLL登録エラー(LoadLibrary)", ""},
  };
  for (const auto& c : cases) {
    // The mode matters when an unregistration cannot load the library: text.dll gives a warning
    // under "SETUP" and stays silent under "UNSETUP".
    SetupMode = c.mode;
    ::SetEnvironmentVariableA("REGPROBE_RESULT", c.probeResult);
    const std::string path = dir.File(c.file);
    {
      cl::ScriptedDialogs ui;
      if (c.message) ui.ExpectMessage(path + c.message, c.caption, MB_ICONWARNING, IDOK);
      EXPECT_EQ(c.result, RegisterServer(path, c.doRegister)) << c.what;
    }
    EXPECT_EQ(c.calls, Calls()) << c.what;
    // A handle here would mean a LoadLibrary without its FreeLibrary, which would also keep the
    // file in use and block its deletion.
    EXPECT_EQ(nullptr, ::GetModuleHandleA(path.c_str())) << c.what << ": the library is freed again";
  }
}

// The extension with its dot counts anywhere in the path and in any case: a folder named x.dll or
// a name ending in .Ocx.bak is enough, while dll.txt has no ".dll" in it.
TEST(IsOcxOrDll, ComponentNames) {
  struct {
    const char* path;
    bool component;
  } cases[] = {
      {"C:\\App\\comp.ocx", true},     {"C:\\App\\COMP.DLL", true},     {"C:\\x.dll\\readme.txt", true},
      {"C:\\App\\comp.Ocx.bak", true}, {"C:\\App\\comp.exe", false},    {"C:\\App\\dll.txt", false},
      {"C:\\App\\表示.dll", true},     {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.component, IsOcxOrDll(c.path)) << c.path;
}

TEST_F(RegisterFixture, DeleteUnregistersAComponentFirst) {
  SetupMode = "UNSETUP";
  cl::ScriptedDialogs ui;  // nothing is shown
  // The entry point can run only while the file is there, so the U in the log together with the
  // absent file shows that unregistering came before the deletion.
  EXPECT_EQ(0, DeleteFileOp(dir.File("comp.dll")));
  EXPECT_EQ("U", Calls());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(dir.File("comp.dll").c_str()));
  // A missing component is neither unregistered nor deleted.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, DeleteFileOp(dir.File("comp.dll")));
  EXPECT_EQ("", Calls());
  // A library that does not load is deleted all the same while uninstalling.
  EXPECT_EQ(0, DeleteFileOp(dir.File("text.dll")));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(dir.File("text.dll").c_str()));
}

TEST_F(RegisterFixture, PatternIsNotUnregisteredFileByFile) {
  SetupMode = "UNSETUP";
  cl::ScriptedDialogs ui;
  // The pattern covers comp.dll, which would log a U if it were unregistered on its own, so the
  // empty log is the proof. comp.ocx stays because the pattern does not match it.
  EXPECT_EQ(0, DeleteFileOp(dir.File("*.dll")));
  EXPECT_EQ("", Calls());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(dir.File("comp.dll").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(dir.File("bare.dll").c_str()));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(dir.File("comp.ocx").c_str()));
}

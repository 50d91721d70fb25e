/*
 * Checks three parts of the installer's start and end: turning version text or a version resource
 * into numbers and a window caption, the claim that keeps a second instance out, and the restart
 * offer. Numbers flattens a version into one comparable string. The restart tests drive
 * OfferRestart through the globals RebootNeeded and FilesLocked and script the answers the dialogs
 * give.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "Back.h"
#include "Environment.h"
#include "SetupLists.h"
#include "SetupRun.h"
#include "instance_lock.h"
#include "scripted_dialogs.h"

namespace {

std::string Numbers(const TFileVersionNumbers& n) {
  return std::to_string(n.Major) + "," + std::to_string(n.Minor) + "," + std::to_string(n.Release) + "," +
         std::to_string(n.Build);
}

std::string OwnPath() {
  char path[MAX_PATH];
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

}  // namespace

// With fewer than four parts the missing middle ones become 0: "1.1" is major 1 and build 1. Text
// without a dot is taken whole as the build, so "1, 1, 0, 359" fails to convert and gives 0.
TEST(FileVersion, TextSplitsIntoFourNumbers) {
  struct { const char* text; const char* numbers; } cases[] = {
      {"1.1.0.359", "1,1,0,359"},
      {"2.12.3.4", "2,12,3,4"},
      {"1.0.0.0", "1,0,0,0"},
      {"1.1", "1,0,0,1"},     // the last part is always the build
      {"1.1.0", "1,1,0,0"},
      {"7", "0,0,0,7"},
      {"", "0,0,0,0"},
      {"1.2.3.4.5", "1,2,3,0"},  // "4.5" is no number
      {"1, 1, 0, 359", "0,0,0,0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.numbers, Numbers(ParseFileVersion(c.text))) << c.text;
}

// Minor and release share the digits after the dot. The expected captions fit Minor * 10 + Release
// in at least two digits: 12 and 3 give 123, 0 and 5 give 05, 0 and 12 give 12. The build is
// padded to four digits and may be longer.
TEST(FileVersion, CaptionExamples) {
  struct { TFileVersionNumbers v; const char* caption; } cases[] = {
      {{1, 1, 0, 359}, "Tarsel! Setup 200x Version1.10β3(Build:0359)"},
      {{2, 12, 3, 4}, "Tarsel! Setup 200x Version2.123β3(Build:0004)"},
      {{1, 0, 0, 0}, "Tarsel! Setup 200x Version1.00β3(Build:0000)"},
      {{0, 0, 0, 0}, "Tarsel! Setup 200x Version0.00β3(Build:0000)"},
      {{3, 0, 5, 12345}, "Tarsel! Setup 200x Version3.05β3(Build:12345)"},
      {{1, 0, 12, 7}, "Tarsel! Setup 200x Version1.12β3(Build:0007)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.caption, BuildVersionCaption(c.v)) << Numbers(c.v);
  // β is Shift-JIS 0x83 0xC0.
  EXPECT_NE(std::string::npos, BuildVersionCaption({}).find("\x83\xC0" "3(Build:"));
}

TEST(FileVersion, ResourceOfTheInstaller) {
  // Nines, so that numbers left untouched by the call would show.
  TFileVersionNumbers v{9, 9, 9, 9};
  ASSERT_TRUE(GetFileVersionNumbers("SETUP.EXE", v));  // built next to the suites
  EXPECT_EQ("1,1,0,359", Numbers(v));
  EXPECT_EQ("Tarsel! Setup 200x Version1.10β3(Build:0359)", BuildVersionCaption(v));
}

TEST(FileVersion, MissingResourceGivesZeros) {
  TFileVersionNumbers v{9, 9, 9, 9};
  EXPECT_FALSE(GetFileVersionNumbers(OwnPath(), v));  // the test program has no version resource
  EXPECT_EQ("0,0,0,0", Numbers(v));
  EXPECT_EQ("Tarsel! Setup 200x Version0.00β3(Build:0000)", BuildVersionCaption(v));
  v = {9, 9, 9, 9};
  EXPECT_FALSE(GetFileVersionNumbers("no such file.exe", v));
  EXPECT_EQ("0,0,0,0", Numbers(v));
}

TEST(SingleInstance, SecondClaimFailsWhileTheFirstHolds) {
  // Must come before the first claim, or a test process running in parallel could hold the mutex
  // and make that claim fail.
  InstallerMutexTurn turn;
  HANDLE first = ClaimSingleInstance();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(nullptr, ClaimSingleInstance());
  ::CloseHandle(first);
  // Succeeds only if no handle keeps the mutex alive, so the refused claim must not leave one
  // open.
  HANDLE again = ClaimSingleInstance();
  EXPECT_NE(nullptr, again);
  ::CloseHandle(again);
}

namespace {

struct RunFlags : ::testing::Test {
  void TearDown() override { RebootNeeded = FilesLocked = false; }
};

const char LockedText[] =
    "ファイルのコピー時に，いくつかのファイルがロックされていました．\r"
    "これらのファイルは，Windowsの再起動時に更新されます．";
const char RestartWarning[] = "Windowsを再起動すると，セットアップは完了します．";

}  // namespace

// Locked files alone lead to no message: without RebootNeeded the function stays silent.
TEST_F(RunFlags, NoRestartAskedShowsNothing) {
  cl::ScriptedDialogs ui;
  FilesLocked = true;
  OfferRestart();
  EXPECT_TRUE(ui.Calls.empty());
}

TEST_F(RunFlags, LockedFilesThenPromptThenWarningOnRefusal) {
  cl::ScriptedDialogs ui;
  ui.ExpectMessage(LockedText, "情報", 0x40, IDOK)
      .ExpectCustom("RestartDialog", "", IDNO)
      .ExpectMessage(RestartWarning, "警告", 0x30, IDOK);
  RebootNeeded = FilesLocked = true;
  OfferRestart();
  ui.Verify();
}

TEST_F(RunFlags, PromptAcceptedShowsNoWarning) {
  cl::ScriptedDialogs ui;
  ui.ExpectCustom("RestartDialog", "", IDYES);
  RebootNeeded = true;
  OfferRestart();
  ui.Verify();
  EXPECT_EQ(1u, ui.Calls.size());
}

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "Environment.h"
#include "installer_state.h"

namespace {

// Sets every folder value for one test and restores the old values afterwards.
class Macros : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* values[PathMacroCount] = {
        "(App)", "C:\\Program Files\\", "C:\\WINDOWS\\", "C:\\WINDOWS\\SYSTEM\\", "C:\\TEMP\\", "C:\\",
        "", "D:\\", "C:\\Menu\\", "C:\\Menu\\Prog\\", "C:\\Desk\\", "C:\\Menu\\Prog\\Start\\",
        "C:\\SendTo\\", "C:\\All\\Menu\\", "C:\\All\\Prog\\", "C:\\All\\Desk\\", "C:\\All\\Start\\"};
    for (int m = 0; m < PathMacroCount; ++m) PathMacroValues[m] = values[m];
  }
  InstallerStateGuard state_;
};

}  // namespace

TEST(MacroTable, SeventeenTokensInExpansionOrder) {
  const char* expected[] = {"(App)", "(Prg)", "(Win)", "(Sys)", "(Tmp)", "(Boo)", "(Set)", "(Edr)", "(Smn)",
                            "(Sta)", "(Dsk)", "(Sup)", "(Sen)", "(C_Smn)", "(C_Sta)", "(C_Dsk)", "(C_Sup)"};
  ASSERT_EQ(17, PathMacroCount);
  for (int m = 0; m < PathMacroCount; ++m) EXPECT_STREQ(expected[m], PathMacroNames[m]);
}

TEST(ReplaceMacroTest, RulesOfOneMacro) {
  const std::string win = "C:\\WINDOWS\\";
  struct { std::string text, macro, value, result; } cases[] = {
      {"(Win)\\a.ini", "(Win)", win, "C:\\WINDOWS\\a.ini"},
      {"(Win)a.ini", "(Win)", win, "C:\\WINDOWS\\a.ini"},
      {"(Win)\\\\a.ini", "(Win)", win, "C:\\WINDOWS\\\\a.ini"},  // only one backslash goes
      {"(win)a", "(Win)", win, "C:\\WINDOWS\\a"},
      {"(WIN)a", "(Win)", win, "C:\\WINDOWS\\a"},
      {"(wIn)a", "(Win)", win, "C:\\WINDOWS\\a"},
      {"(Win)x;(win)\\y", "(Win)", win, "C:\\WINDOWS\\x;C:\\WINDOWS\\y"},
      {"no macro here", "(Win)", win, "no macro here"},
      {"", "(Win)", win, ""},
      {"(Win)", "(Win)", win, win},
      {"a(Win)", "(Win)", win, "a" + win},
      // An empty value never takes a backslash.
      {"(Pdd)\\x", "(Pdd)", "", "\\x"},
      {"ab(Pdd)cd(pdd)", "(Pdd)", "", "abcd"},
      // A value without a final backslash keeps the one in the text.
      {"(App)\\x", "(App)", "D:\\Apps", "D:\\Apps\\x"},
      // The value's last byte is the trail byte of 表 or ソ: no backslash of the text goes.
      {"(App)\\x", "(App)", "D:\\表", "D:\\表\\x"},
      {"(App)\\x", "(App)", "D:\\ソ", "D:\\ソ\\x"},
      {"(App)\\x", "(App)", "D:\\表\\", "D:\\表\\x"},
      // A value holding its own macro is inserted once per occurrence and the call returns.
      {"(App)\\a(App)", "(App)", "(App)", "(App)\\a(App)"},
      {"(App)", "(App)", "x(app)y", "x(app)y"},
      {"表(Win)", "(Win)", win, "表" + win},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.result, ReplaceMacro(c.text, c.macro, c.value)) << c.text << " / " << c.value;
}

TEST_F(Macros, ExpandsEveryMacro) {
  struct { std::string text, result; } cases[] = {
      {"(Prg)Tool\\", "C:\\Program Files\\Tool\\"},
      {"(Win)\\kirune.ini", "C:\\WINDOWS\\kirune.ini"},
      {"(Win)kirune.ini", "C:\\WINDOWS\\kirune.ini"},
      {"(Win)\\\\kirune.ini", "C:\\WINDOWS\\\\kirune.ini"},
      {"(Win)(Sys)", "C:\\WINDOWS\\C:\\WINDOWS\\SYSTEM\\"},
      {"(sys)a.dll", "C:\\WINDOWS\\SYSTEM\\a.dll"},
      {"(TMP)TSTMP1\\", "C:\\TEMP\\TSTMP1\\"},
      {"(Boo)boot.ini", "C:\\boot.ini"},
      {"(Set)\\data", "\\data"},  // empty before a setup run, no backslash removed
      {"(Edr)src\\", "D:\\src\\"},
      {"(Smn)a.lnk", "C:\\Menu\\a.lnk"},
      {"(Sta)\\Kirune\\a.lnk", "C:\\Menu\\Prog\\Kirune\\a.lnk"},
      {"(dsk)a.lnk", "C:\\Desk\\a.lnk"},
      {"(Sup)a.lnk", "C:\\Menu\\Prog\\Start\\a.lnk"},
      {"(Sen)a.lnk", "C:\\SendTo\\a.lnk"},
      {"(C_Smn)a", "C:\\All\\Menu\\a"},
      {"(c_sta)a", "C:\\All\\Prog\\a"},
      {"(C_Dsk)\\a", "C:\\All\\Desk\\a"},
      {"(C_SUP)a", "C:\\All\\Start\\a"},
      {"(App)", "(App)"},  // before any run
      {"(App)\\Kirune\\", "(App)\\Kirune\\"},
      {"(Dsk)App,(App)", "C:\\Desk\\App,(App)"},
      {"plain C:\\path", "plain C:\\path"},
      {"(Xyz)a", "(Xyz)a"},
      {"表(Win)ソ\\", "表C:\\WINDOWS\\ソ\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, ExpandMacros(c.text)) << c.text;
}

TEST_F(Macros, InsertedValuesMeetOnlyLaterMacros) {
  PathMacroValues[pmApp] = "(Win)App\\";
  PathMacroValues[pmSta] = "(App)(Sen)";
  EXPECT_EQ("C:\\WINDOWS\\App\\x", ExpandMacros("(App)x"));  // "(Win)" comes after "(App)"
  EXPECT_EQ("(App)C:\\SendTo\\", ExpandMacros("(Sta)"));     // "(App)" comes before "(Sta)"
}

TEST_F(Macros, EmptySpecialFolderLeavesRootPath) {
  PathMacroValues[pmDsk] = "\\";  // the shell had no desktop folder
  EXPECT_EQ("\\a.lnk", ExpandMacros("(Dsk)\\a.lnk"));
}

TEST_F(Macros, SetAfterARunHoldsTheInstallDrive) {
  PathMacroValues[pmApp] = "E:\\Kirune\\";
  PathMacroValues[pmSet] = "E:\\";
  EXPECT_EQ("E:\\Kirune\\bin\\;E:\\x", ExpandMacros("(App)\\bin\\;(Set)\\x"));
}

TEST(SpecialFolder, ShellFoldersWithoutTrailingBackslash) {
  for (int csidl : {CSIDL_STARTMENU, CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY, CSIDL_STARTUP, CSIDL_SENDTO}) {
    std::string path = GetSpecialFolder(csidl);
    ASSERT_FALSE(path.empty()) << csidl;
    EXPECT_NE('\\', path.back()) << path;
    EXPECT_EQ(':', path[1]) << path;
  }
  EXPECT_NE(GetSpecialFolder(CSIDL_PROGRAMS), GetSpecialFolder(CSIDL_DESKTOPDIRECTORY));
}

TEST(SpecialFolder, UnknownFolderGivesEmptyText) { EXPECT_EQ("", GetSpecialFolder(0x7F)); }

// The wizard's first activation: environment, work folder, description values, first page.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>

#include "cl/registry.h"
#include "startup_fixture.h"
#include "uIniFile.h"
#include "uStrOp.h"

namespace {

// Closes the message of each failed start: the fatal lines come first, then an empty line, then
// this sentence.
const char NoGo[] = "セットアップ・アンセットアップ(アンインストール)は続行できません．";
// Ends in CR LF, while the fatal lines of the folders end in a bare CR. The expected messages are
// compared byte for byte, so the difference has to be kept.
const char IniFatal[] = "【致命的エラー  →  iniファイル読み込み失敗】\r\n";
const char OldVersionWarning[] =
    "セットアッププログラムはチェック対象プログラムを検出しました．\r\n"
    "セットアップパッケージ配布者は，前バージョンのプログラムのアンセットアップ(アンインストール)を推奨しています．\r\n"
    "セットアップはこのまま続行できますが，予期せぬ結果を招く可能性があります．\r\n"
    "できる限り中断して，前バージョンのアンセットアップ(アンインストール)を行うことをおすすめします．";

// True for files and folders alike. A path whose attributes cannot be read counts as missing.
bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A registry key of this test process, removed at the end.
struct TestKey {
  HKEY root;
  std::string path;
  // The process id in the path keeps test runs that go on at the same time apart. A key that
  // cannot be opened is not reported here; the value is then absent and the expectation that reads
  // it fails. Writing under HKEY_LOCAL_MACHINE usually needs elevated rights.
  TestKey(HKEY r, const std::string& name, const std::string& value)
      : root(r), path("Software\\SetupWizTest" + std::to_string(::GetCurrentProcessId()) + "\\App") {
    cl::Registry reg(root);
    if (reg.OpenKey(path, true)) reg.WriteString(name, value);
  }
  // Names the parent of the App key, not path itself. Two objects under the same root share that
  // parent, so the one destroyed first already asks for the removal of both values.
  ~TestKey() {
    cl::Registry reg(root);
    reg.DeleteKey("Software\\SetupWizTest" + std::to_string(::GetCurrentProcessId()));
  }
};

}  // namespace

// Only the last part of the argument counts, and it must be exactly UNSETUP.INI; anything else, an
// empty argument included, means SETUP. The colon of D:UNSETUP.INI ends the folder part just as a
// backslash does. In code page 932 表 is the bytes 95 5C, and 5C is also the backslash, so a search
// byte by byte would wrongly cut C:\表UNSETUP.INI before the U.
TEST(SetupModeTest, ByTheFileNameOfTheArgument) {
  struct {
    const char* argument;
    const char* mode;
  } cases[] = {
      {"", "SETUP"},
      {"UNSETUP.INI", "UNSETUP"},
      {"C:\\Apps\\Tool\\UNSETUP.INI", "UNSETUP"},
      {"D:UNSETUP.INI", "UNSETUP"},
      {"C:\\Apps\\unsetup.ini", "SETUP"},  // exact letter case only
      {"C:\\Apps\\UNSETUP.INI.bak", "SETUP"},
      {"C:\\Apps\\XUNSETUP.INI", "SETUP"},
      {"C:\\表UNSETUP.INI", "SETUP"},  // the trail byte of 表 is no separator
      {"C:\\表\\UNSETUP.INI", "UNSETUP"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.mode, SetupModeOf(c.argument)) << c.argument;
}

// Runs ReadEnvironment against the real machine and builds each expected value separately from the
// Windows API, so no folder name is fixed here. The guard puts the installer's global state back
// afterwards.
TEST(EnvironmentTest, FoldersOfTheSystemWithTrailingBackslash) {
  InstallerStateGuard state;
  EXPECT_EQ("", ReadEnvironment());
  char buffer[MAX_PATH];
  ::GetWindowsDirectoryA(buffer, MAX_PATH);
  std::string win = AddPathDelim(buffer, "B");
  ::GetSystemDirectoryA(buffer, MAX_PATH);
  std::string sys = AddPathDelim(buffer, "B");
  ::GetTempPathA(MAX_PATH, buffer);
  std::string tmp = AddPathDelim(buffer, "B");
  ::GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  std::string exe = buffer;
  // The + 1 keeps the backslash: C:\build\tests.exe becomes C:\build\, the form in which ExeDir is
  // stored.
  exe = exe.substr(0, exe.rfind('\\') + 1);
  EXPECT_EQ(VER_PLATFORM_WIN32_NT, PlatformId);
  EXPECT_EQ(exe, ExeDir);
  EXPECT_EQ("(App)", PathMacroValues[pmApp]);
  EXPECT_EQ(win, PathMacroValues[pmWin]);
  EXPECT_EQ(sys, PathMacroValues[pmSys]);
  EXPECT_EQ(tmp, PathMacroValues[pmTmp]);
  EXPECT_EQ(win.substr(0, 2) + "\\", PathMacroValues[pmBoo]);
  // The set-up folder is not known yet when the environment is read, so this entry stays empty and
  // the backslash check at the end leaves it out.
  EXPECT_EQ("", PathMacroValues[pmSet]);
  EXPECT_EQ(exe.substr(0, 2) + "\\", PathMacroValues[pmEdr]);
  // The prefix's known folders, as the shell names them.
  auto known = [](int csidl) {
    char path[MAX_PATH] = {};
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot stand in
    // a function that returns a string.
    EXPECT_EQ(S_OK, ::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)) << csidl;
    return std::string(path) + "\\";
  };
  // A failed lookup leaves path empty, and known then returns a lone backslash. Stopping here
  // keeps a machine without this folder from being compared against such a value.
  ASSERT_NE("\\", known(CSIDL_PROGRAM_FILES));
  EXPECT_EQ(known(CSIDL_PROGRAM_FILES), PathMacroValues[pmPrg]);
  struct {
    PathMacro macro;
    int csidl;
  } specials[] = {{pmSmn, CSIDL_STARTMENU},
                  {pmSta, CSIDL_PROGRAMS},
                  {pmDsk, CSIDL_DESKTOPDIRECTORY},
                  {pmSup, CSIDL_STARTUP},
                  {pmSen, CSIDL_SENDTO},
                  {pmCSmn, CSIDL_COMMON_STARTMENU},  // the NT family has its own all-users folders
                  {pmCSta, CSIDL_COMMON_PROGRAMS},
                  {pmCDsk, CSIDL_COMMON_DESKTOPDIRECTORY},
                  {pmCSup, CSIDL_COMMON_STARTUP}};
  for (const auto& s : specials)
    EXPECT_EQ(known(s.csidl), PathMacroValues[s.macro]) << PathMacroNames[s.macro];
  // Starts at 1 because entry 0 is the literal (App), which stands for a folder chosen later and
  // has no backslash at its end.
  for (int m = 1; m < PathMacroCount; ++m)
    if (m != pmSet) EXPECT_EQ('\\', PathMacroValues[m].back()) << PathMacroNames[m];
}

// An empty folder is the sign of a failed lookup. Each one adds its own line, Windows before
// System, and two good folders give an empty text, which the start-up takes as no error.
TEST(EnvironmentTest, FatalLinesOfMissingFolders) {
  const std::string winLine = "【致命的エラー  →  Windowsフォルダ取得失敗】\r";
  const std::string sysLine = "【致命的エラー  →  WindowsSystemフォルダ取得失敗】\r";
  struct {
    const char* win;
    const char* sys;
    std::string fatal;
  } cases[] = {{"C:\\WINDOWS\\", "C:\\WINDOWS\\SYSTEM\\", ""},
               {"", "C:\\WINDOWS\\SYSTEM\\", winLine},
               {"C:\\WINDOWS\\", "", sysLine},
               {"", "", winLine + sysLine}};
  for (const auto& c : cases) EXPECT_EQ(c.fatal, FolderFatalText(c.win, c.sys)) << c.win << "|" << c.sys;
}

TEST_F(StartUpTest, FirstActivationReadsTheSystemAndStartsOnce) {
  // The real start-up with a private temporary folder; no description lies next to the tests.
  char saved[MAX_PATH] = {};
  // The result is 0 when TMP is not set; the restore below then passes nullptr, which removes the
  // variable instead of leaving it empty.
  DWORD had = ::GetEnvironmentVariableA("TMP", saved, MAX_PATH);
  ::SetEnvironmentVariableA("TMP", tmp.Path().c_str());
  // The activation reads the environment anew and so replaces the private folders the fixture put
  // into the globals. GetTempPath looks at TMP first, which is why the variable is changed around
  // this call; ExeDir becomes the real folder of the test program.
  w->FormActivate(*w);
  ::SetEnvironmentVariableA("TMP", had ? saved : nullptr);
  EXPECT_EQ(tmp.Path(), PathMacroValues[pmTmp]);
  EXPECT_EQ(tmp.Path() + "TSTMP1\\", WorkFolder);
  // Holds whether or not SETUP.EXE has been built next to the tests: its copy must exist exactly
  // when the source does.
  EXPECT_EQ(Exists(ExeDir + "SETUP.EXE"), Exists(WorkFolder + "SETUPB.EXE"));
  ASSERT_FALSE(Exists(ExeDir + "SETUP.INI"));
  EXPECT_EQ(std::string(IniFatal) + "\r\n" + NoGo, w->lblMessage.Caption());
  // Later activations leave everything as it is.
  PathMacroValues[pmTmp] = "unchanged";
  // The caption and the macro value above serve as markers: a second run of the start-up would
  // overwrite both.
  w->lblMessage.SetCaption("kept");
  w->FormActivate(*w);
  EXPECT_EQ("unchanged", PathMacroValues[pmTmp]);
  EXPECT_EQ("kept", w->lblMessage.Caption());
}

// Either cause alone, a fatal line from the environment or an unreadable description, is enough to
// fail the start. In the second row the description is present and still unused. Its message holds
// \r\r\n because the folder line ends in CR and the empty line adds CR LF.
TEST_F(StartUpTest, FailedStartShowsTheFatalLinesAndOnlyTheEndButton) {
  struct {
    const char* environment;  // fatal lines of the folders
    bool ini;
    std::string message;
  } cases[] = {
      {"", false, std::string(IniFatal) + "\r\n" + NoGo},
      {"【致命的エラー  →  Windowsフォルダ取得失敗】\r", true,
       std::string("【致命的エラー  →  Windowsフォルダ取得失敗】\r\r\n") + NoGo},
      {"【致命的エラー  →  Windowsフォルダ取得失敗】\r【致命的エラー  →  WindowsSystemフォルダ取得失敗】\r", false,
       std::string("【致命的エラー  →  Windowsフォルダ取得失敗】\r【致命的エラー  →  WindowsSystemフォルダ取得失敗】\r") +
           IniFatal + "\r\n" + NoGo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TempFolder emptyTmp;
    PathMacroValues[pmTmp] = emptyTmp.Path();
    ::DeleteFileA(exe.File("SETUP.INI").c_str());
    if (c.ini) exe.Write("SETUP.INI", "[Title]\r\nSetup=Product\r\n");
    // The forms are made anew because a failed start disables controls and changes captions, which
    // would otherwise carry over into the next row.
    Fresh();
    w->StartUp("", c.environment);
    EXPECT_EQ(c.message, w->lblMessage.Caption());
    EXPECT_EQ("セットアップ開始(&S)", w->btnEvent.Caption());
    EXPECT_FALSE(w->btnEvent.Enabled());
    EXPECT_EQ("終了(&E)", w->btnEnd.Caption());
    EXPECT_TRUE(w->btnEnd.Enabled());
    EXPECT_EQ("options", Page());
    EXPECT_EQ("", w->txtFolder.Text());
    EXPECT_FALSE(w->txtFolder.Enabled());
    EXPECT_EQ("Tarsel! Setup 200x", w->Caption());  // nothing of the description is read
    // With no page pending, nothing can lead on from the failed start to another page.
    EXPECT_FALSE(TitlePending || EulaPending || ReadmePending || SelectTypePending);
  }
}

// The number is the lowest one not in use, from 1 to 99: with 1 and 3 present it is 2, with 1 to
// 98 present it is 99. When all 99 are taken, 99 is used again.
TEST_F(StartUpTest, WorkFolderIsTheFirstFreeNumber) {
  struct {
    std::vector<int> present;
    int expected;
  } cases[] = {{{}, 1}, {{1, 3}, 2}, {{}, 0}, {{}, 0}};
  cases[2].present.clear();
  // The two long rows are filled here, 98 numbers for the third and 99 for the fourth, since a
  // list that long would be unreadable in the table.
  for (int n = 1; n <= 98; ++n) cases[2].present.push_back(n);
  cases[2].expected = 99;
  for (int n = 1; n <= 99; ++n) cases[3].present.push_back(n);
  cases[3].expected = 99;
  exe.Write("SETUP.EXE", "MZ setup");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.present.size()) + " present");
    TempFolder t;
    PathMacroValues[pmTmp] = t.Path();
    for (int n : c.present) ::CreateDirectoryA(t.File("TSTMP" + std::to_string(n)).c_str(), nullptr);
    if (c.present.size() == 99) t.Write("TSTMP99\\OLD.TXT", "old");
    Fresh();
    Start("[Title]\r\nSetup=Product\r\n");
    const std::string folder = t.Path() + "TSTMP" + std::to_string(c.expected) + "\\";
    EXPECT_EQ(folder, WorkFolder);
    EXPECT_EQ(folder + "SETUP.INI", WorkIni);
    EXPECT_EQ("[Title]\r\nSetup=Product\r\n", t.Read("TSTMP" + std::to_string(c.expected) + "\\SETUP.INI"));
    // The program is copied under another name than its own, SETUPB.EXE, next to the copied
    // description.
    EXPECT_EQ("MZ setup", t.Read("TSTMP" + std::to_string(c.expected) + "\\SETUPB.EXE"));
    if (c.present.size() == 99) EXPECT_TRUE(Exists(folder + "OLD.TXT"));  // reused, not emptied
  }
}

// The description next to the program is changed after the start. The old value still comes back
// through WorkIni, so a source that changes or goes away during the run has no effect.
TEST_F(StartUpTest, ReadsFromTheWorkCopyOnly) {
  Start("[Title]\r\nSetup=Product\r\n");
  WriteIniString("Title", "Setup", "Changed", exe.File("SETUP.INI"));
  EXPECT_EQ("Product", ReadIniString("Title", "Setup", "", WorkIni));
  EXPECT_NE(exe.File("SETUP.INI"), WorkIni);
}

// UnSetup falls back to the Setup title, and that one to the built-in name. The 300 characters
// show that long titles are not cut. A speed below 1 is raised to 1, and one that is no number
// gives the default 400. The default message is used only if no message line is given; otherwise
// all five lines are written, each with its CR LF, so Message2 alone gives one empty line before
// it and three after it.
TEST_F(StartUpTest, TitlesSpeedAndMessage) {
  const std::string longTitle(300, 'T');
  struct {
    std::string ini;
    std::string setupTitle, unSetupTitle;
    int speed;
    std::string message;
  } cases[] = {
      {"[Title]\r\n", "Tarsel! Setup", "Tarsel! Setup", 400, "セットアップを行います．\r\n"},
      {"[Title]\r\nSetup=霧音印影\r\nUnSetup=霧音印影の削除\r\n", "霧音印影", "霧音印影の削除", 400,
       "セットアップを行います．\r\n"},
      {"[Title]\r\nSetup=" + longTitle + "\r\n", longTitle, longTitle, 400, "セットアップを行います．\r\n"},
      {"[Extend]\r\nSetupSpeed=250\r\n", "Tarsel! Setup", "Tarsel! Setup", 250, "セットアップを行います．\r\n"},
      {"[Extend]\r\nSetupSpeed=0\r\n", "Tarsel! Setup", "Tarsel! Setup", 1, "セットアップを行います．\r\n"},
      {"[Extend]\r\nSetupSpeed=-5\r\n", "Tarsel! Setup", "Tarsel! Setup", 1, "セットアップを行います．\r\n"},
      {"[Extend]\r\nSetupSpeed=fast\r\n", "Tarsel! Setup", "Tarsel! Setup", 400, "セットアップを行います．\r\n"},
      {"[TopMessage]\r\nMessage2=二行目\r\n", "Tarsel! Setup", "Tarsel! Setup", 400,
       "\r\n二行目\r\n\r\n\r\n\r\n"},
      {"[TopMessage]\r\nMessage1=A\r\nMessage5=E\r\n", "Tarsel! Setup", "Tarsel! Setup", 400,
       "A\r\n\r\n\r\n\r\nE\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    Fresh();
    Start(c.ini);
    EXPECT_EQ("SETUP", SetupMode);
    EXPECT_EQ(c.setupTitle, SetupTitle);
    EXPECT_EQ(c.unSetupTitle, UnSetupTitle);
    EXPECT_EQ(c.speed, SetupSpeed);
    EXPECT_EQ(c.message, MessageText);
    EXPECT_EQ(c.message, w->lblMessage.Caption());
    EXPECT_EQ(c.setupTitle, w->Caption());
    EXPECT_EQ(c.setupTitle, b->lblBackTitle1.Caption());
    EXPECT_EQ(c.setupTitle, b->lblBackTitle2.Caption());
    // The width follows the form, less 24 pixels. AutoSize has to be off, or the label would
    // shrink to its caption again.
    EXPECT_EQ(b->Width() - 24, b->lblBackTitle1.Width());
    EXPECT_FALSE(b->lblBackTitle1.AutoSize());
  }
}

TEST_F(StartUpTest, CreditTextInTheBottomRightCorner) {
  struct {
    std::string ini, credit;
  } cases[] = {
      {"[Title]\r\n", "Tarsel! Setup 200x\r\n汎用32Bitセットアッププログラム"},
      {"[Title]\r\nCopyRight1=(C) Pyk\r\n", "(C) Pyk\r\n"},
      {"[Title]\r\nCopyRight2=All rights\r\n", "\r\nAll rights"},
      {"[Title]\r\nCopyRight1=(C) Pyk\r\nCopyRight2=All rights\r\n", "(C) Pyk\r\nAll rights"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    Fresh();
    // The size must be set before the start, which places the labels from it. A label 200 wide and
    // 40 high would go to left 800 - 200 - 24 = 576 and top 600 - 40 - 48 = 512, and its twin to
    // 578 and 514.
    b->SetBounds(0, 0, 800, 600);
    Start(c.ini);
    cl::Label& c1 = b->lblPrgTitle1;
    cl::Label& c2 = b->lblPrgTitle2;
    EXPECT_EQ(c.credit, c1.Caption());
    EXPECT_EQ(c.credit, c2.Caption());
    EXPECT_TRUE(c1.Visible());
    EXPECT_TRUE(c2.Visible());
    EXPECT_FALSE(c1.AutoSize());
    EXPECT_EQ(800 - c1.Width() - 24, c1.Left());
    EXPECT_EQ(600 - c1.Height() - 48, c1.Top());
    EXPECT_EQ(c1.Left() + 2, c2.Left());
    EXPECT_EQ(c1.Top() + 2, c2.Top());
  }
  // Autosized to the text, then 8 pixels wider.
  cl::Label probe(*b, b->lblPrgTitle1.Caption());
  // The probe measures the same text independently, so it needs the same font before its width can
  // be compared.
  probe.SetFont(b->lblPrgTitle1.Font());
  EXPECT_EQ(probe.Width() + 8, b->lblPrgTitle1.Width());
}

TEST_F(StartUpTest, InstallFolder) {
  const std::string pid = std::to_string(::GetCurrentProcessId());
  const std::string key = "Software\\SetupWizTest" + pid + "\\App";
  TestKey user(HKEY_CURRENT_USER, "Path", "E:\\FromUser");
  TestKey local(HKEY_LOCAL_MACHINE, "Path", "F:\\FromMachine");
  // Lies in the same key as the first value and is empty: an empty registry value must not replace
  // the folder found before it.
  TestKey other(HKEY_CURRENT_USER, "Other", "");
  // The remembered folders have one section per program ID. The EMPTY section shows a difference
  // from the registry: an entry that exists but is empty still hides the default folder, and the
  // result is a lone backslash, whereas the unknown ID NONE leaves D:\Def in place.
  win.Write("TASET98.INI", "[KIRUNE]\r\nFolder=G:\\Remembered\\\r\n[EMPTY]\r\nFolder=\r\n");
  win.Write("app.ini", "[Paths]\r\nHome=H:\\Home\r\n");
  const std::string winDir = win.Path();
  struct {
    // In the ReferRegistry rows the key may have a backslash at either end. (Local) selects
    // HKEY_LOCAL_MACHINE; any other tag tried here is dropped and HKEY_CURRENT_USER is read, as it
    // is without a tag.
    std::string ini, folder;
  } cases[] = {
      {"[Title]\r\n", "C:\\Program Files\\"},
      {"[DefaultFolder]\r\nFolder=(Prg)Tarsel\r\n", "C:\\Program Files\\Tarsel\\"},
      {"[DefaultFolder]\r\nFolder=(Win)\\Tools\\\r\n", winDir + "Tools\\"},
      {"[DefaultFolder]\r\nFolder=(App)\r\n", "(App)\\"},
      {"[ProgramID]\r\nID=KIRUNE\r\n", "G:\\Remembered\\"},
      {"[ProgramID]\r\nID=kirune\r\n", "G:\\Remembered\\"},  // sections match in any case
      {"[ProgramID]\r\nID=NONE\r\n[DefaultFolder]\r\nFolder=D:\\Def\r\n", "D:\\Def\\"},
      {"[ProgramID]\r\nID=EMPTY\r\n[DefaultFolder]\r\nFolder=D:\\Def\r\n", "\\"},
      {"[DefaultFolder]\r\nReferRegistry=" + key + ",Path\r\n", "E:\\FromUser\\"},
      {"[DefaultFolder]\r\nReferRegistry=\\" + key + "\\,Path\r\n", "E:\\FromUser\\"},
      {"[DefaultFolder]\r\nReferRegistry=(Local)" + key + "\\,Path\r\n", "F:\\FromMachine\\"},
      {"[DefaultFolder]\r\nReferRegistry=(Xyzab)" + key + ",Path\r\n", "E:\\FromUser\\"},
      {"[DefaultFolder]\r\nReferRegistry=(Cuser)" + key + ",Path\r\n", "E:\\FromUser\\"},
      {"[DefaultFolder]\r\nFolder=D:\\Def\r\nReferRegistry=" + key + "Missing,Path\r\n", "D:\\Def\\"},
      {"[DefaultFolder]\r\nFolder=D:\\Def\r\nReferRegistry=" + key + ",Other\r\n", "D:\\Def\\"},
      {"[DefaultFolder]\r\nFolder=D:\\Def\r\nReferRegistry=" + key + ",Missing\r\n", "D:\\Def\\"},
      {"[DefaultFolder]\r\nReferIniFile=Paths,Home,(Win)app.ini\r\n", "H:\\Home\\"},
      {"[DefaultFolder]\r\nFolder=D:\\Def\r\nReferIniFile=Paths,Nope,(Win)app.ini\r\n", "D:\\Def\\"},
      {"[DefaultFolder]\r\nFolder=D:\\Def\r\nReferIniFile=Paths,Home,(Win)none.ini\r\n", "D:\\Def\\"},
      // Each later source wins when it gives something.
      {"[ProgramID]\r\nID=KIRUNE\r\n[DefaultFolder]\r\nReferRegistry=" + key +
           ",Path\r\nReferIniFile=Paths,Home,(Win)app.ini\r\n",
       "H:\\Home\\"},
      {"[ProgramID]\r\nID=KIRUNE\r\n[DefaultFolder]\r\nReferRegistry=" + key + ",Path\r\n", "E:\\FromUser\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    Fresh();
    Start(c.ini);
    EXPECT_EQ(c.folder, w->txtFolder.Text());
  }
  EXPECT_EQ("KIRUNE", ProgramId);
}

// A box is ticked and enabled when some NameN entry begins with its macro; the all-users form
// (C_Sta) counts like (Sta), letter case does not matter, and a semicolon separates several
// targets in one entry. Enabled=False locks the choices but keeps the ticks, and only this exact
// spelling does so. An empty {} in the table means four times false.
TEST_F(StartUpTest, ShortcutBoxesAndLockedChoices) {
  struct {
    std::string ini;
    bool checked[4];  // desktop, start menu, startup, send to
    bool enabled[4];
    bool free;        // folder box, browse button, overwrite box
  } cases[] = {
      {"[ShortCut]\r\n", {}, {}, true},
      {"[ShortCut]\r\nName1=(Dsk)App,(App)\r\nName2=(C_Sta)App\r\n", {1, 1, 0, 0}, {1, 1, 0, 0}, true},
      {"[ShortCut]\r\nName1=(sup)App\r\nName2=(Sen)App\r\n", {0, 0, 1, 1}, {0, 0, 1, 1}, true},
      {"[ShortCut]\r\nName1=(Dsk)A;(Sta)B\r\n", {1, 1, 0, 0}, {1, 1, 0, 0}, true},
      {"[ShortCut]\r\nName2=(Dsk)App\r\n", {}, {}, true},  // the scan ends at the first gap
      {"[ShortCut]\r\nMake1=(App)a.exe\r\n", {}, {}, true},
      {"[ShortCut]\r\nName1=(Dsk)App\r\n[Extend]\r\nEnabled=False\r\n", {1, 0, 0, 0}, {}, false},
      {"[ShortCut]\r\nName1=(Dsk)App\r\n[Extend]\r\nEnabled=false\r\n", {1, 0, 0, 0}, {1, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    Fresh();  // the boxes are turned on, never off
    Start(c.ini);
    cl::CheckBox* boxes[] = {&w->chkSCutDesktop, &w->chkSCutStartMenu, &w->chkSCutStartUp, &w->chkSCutSendTo};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(c.checked[i], boxes[i]->Checked()) << i;
      EXPECT_EQ(c.enabled[i], boxes[i]->Enabled()) << i;
    }
    EXPECT_EQ(c.free, w->txtFolder.Enabled());
    EXPECT_EQ(c.free, w->btnRefer.Enabled());
    EXPECT_EQ(c.free, w->chkOverWrite.Enabled());
    EXPECT_TRUE(w->chkOverWrite.Checked());
  }
}

// Showing a page clears its pending flag. The other three stay set even though this description
// names none of those pages; whether they have anything to show is not decided at the start.
TEST_F(StartUpTest, SetupModeShowsTheWelcomePage) {
  Start("[Title]\r\nProgram=霧音\r\n");
  EXPECT_EQ("welcome", Page());
  EXPECT_EQ(WelcomeText("霧音"), w->lblTitleMessage.Caption());
  EXPECT_EQ("セットアップ続行(&C)", w->btnEvent.Caption());
  EXPECT_EQ("セットアップ終了(&E)", w->btnEnd.Caption());
  EXPECT_TRUE(w->btnEvent.Enabled());
  EXPECT_TRUE(w->btnEnd.Enabled());
  EXPECT_FALSE(TitlePending);
  EXPECT_TRUE(EulaPending && ReadmePending && SelectTypePending);
  HMENU menu = ::GetSystemMenu(w->Handle(), FALSE);
  // The Close entry of the system menu is greyed while the wizard is on this page.
  EXPECT_TRUE(::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(ui.Calls.empty());
}

// The file is looked for below the install folder, with or without a backslash in front. The
// warning needs both a configured name and an existing file, and it never stops the start.
TEST_F(StartUpTest, EarlierVersionWarning) {
  struct {
    std::string check;
    const char* file;  // made in the install folder
    bool warned;
  } cases[] = {
      {"Old\\OLD.EXE", "Old\\OLD.EXE", true},
      {"\\Old\\OLD.EXE", "Old\\OLD.EXE", true},
      {"OLD.EXE", nullptr, false},
      {"", nullptr, false},  // default "NoData"
  };
  TempFolder app;
  ::CreateDirectoryA(app.File("Old").c_str(), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.check);
    if (c.file) app.Write(c.file, "old");
    // The answer has to be scripted before the start, because the message appears inside StartUp.
    if (c.warned) ui.ExpectMessage(OldVersionWarning, "警告", 0x30, IDOK);
    Fresh();
    std::string ini = "[DefaultFolder]\r\nFolder=" + app.Path() + "\r\n";
    if (!c.check.empty()) ini += "[Caution]\r\nUnInstallCheck=" + c.check + "\r\n";
    Start(ini);
    ui.Verify();
    EXPECT_EQ("welcome", Page());  // the start goes on
    // Removed again so that the next row does not find the file by accident.
    if (c.file) ::DeleteFileA(app.File(c.file).c_str());
  }
}

// CheckBox lists a 1 or 0 for each of the four boxes, and missing items count as 0: a lone 1 ticks
// just the first. The last two boxes take their ticks although they are disabled and have no
// caption. DeleteAll instead leaves a single ticked box for the whole folder; the three hidden
// ones still carry their shortcut captions.
TEST_F(StartUpTest, UninstallModePreparesTheRemovalPage) {
  struct {
    std::string option;
    bool checked[4];
    bool enabled[4];
    bool visible[4];
    const char* captions[4];
  } cases[] = {
      {"", {0, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 1}, {"*.INIファイル", "*.GIDファイル", "", ""}},
      {"1,0,1,1", {1, 0, 1, 1}, {1, 1, 0, 0}, {1, 1, 1, 1}, {"*.INIファイル", "*.GIDファイル", "", ""}},
      {"0,1,0,0", {0, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 1}, {"*.INIファイル", "*.GIDファイル", "", ""}},
      {"1", {1, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 1}, {"*.INIファイル", "*.GIDファイル", "", ""}},
      {"DeleteAll",
       {1, 0, 0, 0},
       {1, 0, 0, 0},
       {1, 0, 0, 0},
       {"アンセットアップ(アンインストール)フォルダ以下の全ファイル・フォルダ", "スタートメニュー", "スタートアップ",
        "送る"}},
  };
  TempFolder installed;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    Fresh();
    std::string ini = "[Title]\r\nSetup=Product\r\nUnSetup=Remove Product\r\n[SetupFolder]\r\nFolder=D:\\Product\r\n";
    if (!c.option.empty()) ini += "[UnSetupOption]\r\nCheckBox=" + c.option + "\r\n";
    installed.Write("UNSETUP.INI", ini);
    // A decoy: if the description next to the program were read in this mode, the titles below
    // would differ.
    exe.Write("SETUP.INI", "[Title]\r\nSetup=Not this one\r\n");
    w->StartUp(installed.File("UNSETUP.INI"), "");
    EXPECT_EQ("UNSETUP", SetupMode);
    EXPECT_EQ(WorkFolder + "UNSETUP.INI", WorkIni);
    // The installed information file must come through unchanged, since the run works on its copy.
    EXPECT_EQ(ini, installed.Read("UNSETUP.INI"));
    EXPECT_EQ("Remove Product", w->Caption());
    EXPECT_EQ("Remove Product", b->lblBackTitle1.Caption());
    EXPECT_EQ("D:\\Product\\", w->txtFolder.Text());
    EXPECT_TRUE(w->txtFolder.Enabled());
    // The folder box is enabled but read-only, so the path can be selected and scrolled but not
    // edited.
    EXPECT_TRUE(::GetWindowLongA(w->txtFolder.Handle(), GWL_STYLE) & ES_READONLY);
    EXPECT_FALSE(w->btnRefer.Enabled());
    EXPECT_EQ("アンセットアップ(アンインストール)を行います．\r\n\r\n"
              "開始するには，「アンセットアップ開始(S)」を選択してください．\r\n",
              w->lblMessage.Caption());
    EXPECT_EQ("アンセットアップ開始(&S)", w->btnEvent.Caption());
    EXPECT_EQ("アンセットアップ終了(&E)", w->btnEnd.Caption());
    EXPECT_TRUE(w->btnEvent.Enabled() && w->btnEnd.Enabled());
    EXPECT_TRUE(w->grpMessage.Visible() && w->grpSetupFolder.Visible() && w->grpOption.Visible());
    EXPECT_FALSE(w->fraTitle.Visible() || w->fraReadme.Visible());
    EXPECT_FALSE(TitlePending || EulaPending || ReadmePending || SelectTypePending);
    EXPECT_EQ("アンセットアップ(アンインストール)フォルダ", w->grpSetupFolder.Caption());
    EXPECT_EQ("アンセットアップ(アンインストール)オプション", w->grpOption.Caption());
    EXPECT_FALSE(w->chkOverWrite.Visible());
    EXPECT_EQ("ファイルの追加削除", w->fraShortCut.Caption());
    // The hidden overwrite box leaves a gap, and the frame moves up into it and takes the height
    // of the group less 24 pixels.
    EXPECT_EQ(w->chkOverWrite.Top(), w->fraShortCut.Top());
    EXPECT_EQ(w->grpOption.Height() - 24, w->fraShortCut.Height());
    cl::CheckBox* boxes[] = {&w->chkSCutDesktop, &w->chkSCutStartMenu, &w->chkSCutStartUp, &w->chkSCutSendTo};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(c.checked[i], boxes[i]->Checked()) << i;
      EXPECT_EQ(c.enabled[i], boxes[i]->Enabled()) << i;
      EXPECT_EQ(c.visible[i], boxes[i]->Visible()) << i;
      EXPECT_EQ(c.captions[i], boxes[i]->Caption()) << i;
    }
    if (c.option == "DeleteAll") EXPECT_EQ(w->fraShortCut.Width() - 16, w->chkSCutDesktop.Width());
    EXPECT_TRUE(w->lblUnSetupInfo.Visible());
    // The hint sits 2 pixels below the first box, so a box at top 16 with height 17 puts it at 35.
    EXPECT_EQ(w->chkSCutDesktop.Top() + w->chkSCutDesktop.Height() + 2, w->lblUnSetupInfo.Top());
    EXPECT_EQ("　アンセットアップ(アンインストール)フォルダの中で，コピーされたファイル以外に追加削除するファイルをチェック(選択)"
              "してください．",
              w->lblUnSetupInfo.Caption());
  }
}

// With no folder entry the empty text still gets its backslash, and the title comes from Setup
// because UnSetup is missing.
TEST_F(StartUpTest, UninstallModeWithoutFolderOrFile) {
  TempFolder installed;
  installed.Write("UNSETUP.INI", "[Title]\r\nSetup=Product\r\n");
  Start("", installed.File("UNSETUP.INI"));
  EXPECT_EQ("\\", w->txtFolder.Text());
  EXPECT_EQ("Product", UnSetupTitle);
  // A missing information file ends in the failed start.
  Fresh();
  PathMacroValues[pmTmp] = installed.Path();
  // Calls StartUp directly, since only the information file matters here. The empty SETUP.INI
  // written by the first start still lies next to the program and must not take the place of the
  // missing file.
  w->StartUp(installed.File("NONE\\UNSETUP.INI"), "");
  EXPECT_EQ(std::string(IniFatal) + "\r\n" + NoGo, w->lblMessage.Caption());
  EXPECT_EQ("終了(&E)", w->btnEnd.Caption());
}

TEST_F(StartUpTest, ReusedWorkFolderNeverRunsAnEarlierDescription) {
  // All 99 folders taken; number 99 holds the descriptions of an earlier run, and this run's
  // copy fails: the old ones must not drive it.
  TempFolder t;
  PathMacroValues[pmTmp] = t.Path();
  for (int n = 1; n <= 99; ++n) ::CreateDirectoryA(t.File("TSTMP" + std::to_string(n)).c_str(), nullptr);
  const std::string old = "[SetupFolder]\r\nFolder=C:\\Other\\\r\n[Title]\r\nUnSetup=Other Product\r\n";
  struct {
    const char* name;
    std::string argument;
  } cases[] = {{"uninstall file missing", exe.File("GONE\\UNSETUP.INI")}, {"setup description missing", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.Write("TSTMP99\\UNSETUP.INI", old);
    t.Write("TSTMP99\\SETUP.INI", old);
    ::DeleteFileA(exe.File("SETUP.INI").c_str());
    Fresh();
    w->StartUp(c.argument, "");
    EXPECT_EQ(t.Path() + "TSTMP99\\", WorkFolder);
    EXPECT_EQ(std::string(IniFatal) + "\r\n" + NoGo, w->lblMessage.Caption());
    EXPECT_EQ("終了(&E)", w->btnEnd.Caption());
    EXPECT_FALSE(Exists(t.File("TSTMP99\\UNSETUP.INI")));
    EXPECT_FALSE(Exists(t.File("TSTMP99\\SETUP.INI")));
  }
}

namespace {
// Stand-ins for GetModuleFileNameA: a path of the given length, cut as the systems cut it.
size_t g_pathLength = 0;
// Selects how a cut path is reported: false fills the buffer without a NUL, true ends it with a
// NUL and sets the error code.
bool g_setsInsufficient = false;
DWORD WINAPI LongModuleName(HMODULE, LPSTR buffer, DWORD size) {
  // The prefix takes 3 characters and \SETUP.EXE takes 10, so a length of 40 leaves 27 times d.
  // The length must be at least 13, as the unsigned subtraction would wrap below that.
  std::string path = "C:\\" + std::string(g_pathLength - 3 - 10, 'd') + "\\SETUP.EXE";
  path.resize(g_pathLength);
  // Strictly less, because the closing NUL needs a place too: in a buffer of 260 a path of 259
  // fits and one of 260 does not.
  if (path.size() < size) {
    memcpy(buffer, path.c_str(), path.size() + 1);
    return DWORD(path.size());
  }
  memcpy(buffer, path.data(), size);  // older systems: the buffer full, no NUL
  if (g_setsInsufficient) {
    buffer[size - 1] = '\0';
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
  }
  // A return value equal to the buffer size marks the cut path in both variants; the error code is
  // set in only one of them, so it cannot be the sole test.
  return size;
}
}  // namespace

// The rows lie on both sides of the limit, 259 and 260. A cut path must not yield a folder, since
// that would be a wrong one that looks right.
TEST(EnvironmentTest, ProgramPathThatDoesNotFitIsFatal) {
  InstallerStateGuard state;
  ModuleFileName = LongModuleName;
  const std::string line = "【致命的エラー  →  プログラムフォルダ取得失敗】\r";
  struct {
    size_t length;
    bool insufficient;
    bool fits;
  } cases[] = {{40, false, true}, {259, false, true}, {260, false, false}, {300, false, false}, {300, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + (c.insufficient ? " with error" : ""));
    g_pathLength = c.length;
    g_setsInsufficient = c.insufficient;
    const std::string fatal = ReadEnvironment();
    if (c.fits) {
      EXPECT_EQ("", fatal);
      // SETUP.EXE has 9 characters, so a path of 40 leaves a folder of 31, its backslash included.
      EXPECT_EQ(c.length - 9, ExeDir.size());
      EXPECT_EQ("C:\\ddd", ExeDir.substr(0, 6));
    } else {
      EXPECT_EQ(line, fatal);
      // The row before left a valid folder in ExeDir, so an empty value here shows that the
      // failure clears it.
      EXPECT_EQ("", ExeDir);
      EXPECT_EQ("", ProgramPath());
    }
  }
}

// The folder goes onto the root the Windows folder lies on. For a network path that root is
// \\server\share, not just the first two characters.
TEST(EnvironmentTest, ProgramFilesOnTheWindowsDrive) {
  struct {
    const char* win;
    const char* prg;
  } cases[] = {{"C:\\WINDOWS\\", "C:\\Program Files\\"},
               {"\\\\server\\share\\WINDOWS\\", "\\\\server\\share\\Program Files\\"},
               {"D:\\", "D:\\Program Files\\"}};
  for (const auto& c : cases) EXPECT_EQ(c.prg, DefaultProgramFiles(c.win)) << c.win;
}

// Notes the state, overwrites it inside a block that holds a guard, and compares after the block.
// Tests that change these globals rely on the guard to keep them independent of their order.
TEST(InstallerState, GuardPutsAllStateAndSeamsBack) {
  const std::string before = ExeDir + "|" + WorkFolder + "|" + WorkIni + "|" + SetupMode + "|" + SetupTitle +
                             "|" + UnSetupTitle + "|" + MessageText + "|" + ProgramId + "|" + PathMacroValues[pmTmp];
  const int platform = PlatformId, speed = SetupSpeed;
  const bool flags[] = {TitlePending, SelectTypePending, EulaPending, ReadmePending, RebootNeeded, FilesLocked};
  auto delay = Delay;
  auto notify = ShellChangeNotify;
  auto moduleName = ModuleFileName;
  const char* diskFree = DiskFreeExEntry;
  {
    InstallerStateGuard state;
    ExeDir = WorkFolder = WorkIni = SetupMode = SetupTitle = UnSetupTitle = MessageText = ProgramId = "x";
    for (std::string& v : PathMacroValues) v = "x";
    PlatformId = 99, SetupSpeed = 1;
    // The opposite of the saved TitlePending goes into all six flags, so at least that one is sure
    // to differ from its value before.
    TitlePending = SelectTypePending = EulaPending = ReadmePending = RebootNeeded = FilesLocked = !flags[0];
    // Lambdas without captures convert to plain function pointers. They are not called here; they
    // only have to be different addresses from the saved ones.
    Delay = [](DWORD) {};
    ShellChangeNotify = [](LONG) {};
    ModuleFileName = LongModuleName;
    DiskFreeExEntry = "none";
  }
  EXPECT_EQ(before, ExeDir + "|" + WorkFolder + "|" + WorkIni + "|" + SetupMode + "|" + SetupTitle + "|" +
                        UnSetupTitle + "|" + MessageText + "|" + ProgramId + "|" + PathMacroValues[pmTmp]);
  EXPECT_EQ(platform, PlatformId);
  EXPECT_EQ(speed, SetupSpeed);
  const bool after[] = {TitlePending, SelectTypePending, EulaPending, ReadmePending, RebootNeeded, FilesLocked};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(flags[i], after[i]) << i;
  EXPECT_EQ(delay, Delay);
  EXPECT_EQ(notify, ShellChangeNotify);
  EXPECT_EQ(moduleName, ModuleFileName);
  // Compares the pointers, not the text, as EXPECT_EQ does for two const char*: the very same
  // string has to be back.
  EXPECT_EQ(diskFree, DiskFreeExEntry);
}

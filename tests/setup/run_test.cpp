// The first half of the setup run: size count, free space, install folder, folders and files.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "Environment.h"
#include "FileOps.h"
#include "SetupLists.h"
#include "SetupRun.h"
#include "SystemOps.h"
#include "UnSetupIni.h"
#include "installer_state.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"
#include "uIniFile.h"
#include "uStrOp.h"

namespace {

// Closes a run that ends with srStopped. The caption differs by cause: the space and folder tests
// expect "セットアップ中止", the disk change test "致命的エラー".
const char* const kCannotGoOn = "セットアップを続行できませんでした．";
const char* const kMissingSource = "コピー元のファイルが見つかりません．\r\n";

// An SZDD file of literal bytes only (the expansion needs no matches).
std::string LiteralSzdd(const std::string& data, char lastChar) {
  // The header is 14 bytes: the signature of 8, the mode letter, the replaced last character and
  // the size of the expanded data in 4.
  std::string out("SZDD\x88\xF0\x27\x33", 8);
  out += 'A';
  // The character that the underscore replaced in the file name; 'T' turns DATA.TX_ back into
  // DATA.TXT.
  out += lastChar;
  // Lowest byte first: 13 bytes of data are written as 0D 00 00 00.
  for (int shift = 0; shift < 32; shift += 8) out += char((data.size() >> shift) & 0xFF);
  for (size_t i = 0; i < data.size(); i += 8) {
    const size_t n = std::min<size_t>(8, data.size() - i);
    // One flag byte leads each group of up to eight bytes, and a set bit marks a literal. The 13
    // bytes of "expanded text" make a group of 8 with flags 0xFF and a group of 5 with (1 << 5) -
    // 1 = 0x1F.
    out += char((1 << n) - 1);
    out += data.substr(i, n);
  }
  return out;
}

// Sets only the last write time, the one an overwrite decision compares. Callers pass years that
// lie well apart, so neither the time zone nor the file system's time resolution can change which
// file is older.
void SetAge(const std::string& path, WORD year) {
  SYSTEMTIME st{};
  st.wYear = year;
  st.wMonth = 6;
  st.wDay = 1;
  st.wHour = 12;
  FILETIME local, utc;
  ::SystemTimeToFileTime(&st, &local);
  ::LocalFileTimeToFileTime(&local, &utc);
  // SetFileTime needs a handle with FILE_WRITE_ATTRIBUTES; OPEN_EXISTING means the file has to be
  // written before its age is set.
  HANDLE h = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  ::SetFileTime(h, nullptr, nullptr, &utc);
  ::CloseHandle(h);
}

// The program's folder, the install folder and the work folder with its description.
struct RunFixture : ::testing::Test {
  // Declared first, so it is built before SetUp changes the globals and destroyed after the run
  // and the folders are gone.
  InstallerStateGuard state;
  TempFolder src, app, work;
  SetupRun run;
  std::vector<std::string> statuses, progress;
  void SetUp() override {
    // Sources are looked up by bare name in the program's folder, so a test writes them to src and
    // reads the results from app.
    ExeDir = src.Path();
    WorkFolder = work.Path();
    WorkIni = work.File("SETUP.INI");
    PathMacroValues[pmTmp] = work.Path();
    PathMacroValues[pmApp] = app.Path();
    FilesLocked = false;
    run.Hooks.status = [this](const std::string& s) { statuses.push_back(s); };
    // The numeric position is dropped; the tests compare the text, which already holds the
    // percentage and the entry count.
    run.Hooks.progress = [this](int, const std::string& s) { progress.push_back(s); };
  }
  // Has to come before the call under test, because the run takes its entries from this INI file.
  void Description(const std::string& text) { work.Write("SETUP.INI", text); }
  // A file that was not installed reads as an empty string. A source whose absence is checked this
  // way therefore needs some content, or the check would pass for a copied file too.
  std::string Installed(const std::string& name) { return app.Read(name); }
};

}  // namespace

// A drive gives its letter and colon without the backslash, a share gives server and share name,
// and a path with neither gives an empty string. In code page 932 the second byte of 表 equals a
// backslash, so a bytewise search would cut that share name in half.
TEST(DrivePartTest, LettersAndShares) {
  struct { const char* path; const char* drive; } cases[] = {
      {"C:\\Program Files\\A", "C:"}, {"d:", "d:"}, {"\\\\server\\share\\dir", "\\\\server\\share"},
      {"\\\\server\\share", "\\\\server\\share"}, {"\\\\srv\\表\\x", "\\\\srv\\表"}, {"relative\\x", ""}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(c.drive, DrivePart(c.path)) << c.path;
}

TEST_F(RunFixture, SourcesAreCountedAndSized) {
  src.Write("A.TXT", "");
  src.Write("B.TXT", "0123456789");
  src.Write("C.TXT", "01234567890123456789");
  // Neither (Dch) nor the /S option belongs to the source name, and in "C.TXT|D.TXT" the source is
  // the part before the bar. The sizes add up to 1 + 10 + 20 = 31.
  Description("[CopyFile]\r\nFile1=(App)\\A.TXT\r\nFile2=(Dch)(App)\\B.TXT,/S\r\nFile3=(App)\\SUB\\C.TXT|D.TXT\r\n");
  ASSERT_EQ(srGoOn, run.CountSources());
  EXPECT_EQ(3, run.EntryCount);
  EXPECT_EQ(31, run.TotalBytes);  // an empty source counts one byte
  EXPECT_TRUE(run.SizesKnown);
  EXPECT_EQ("セットアップに必要な容量を調べています．．．", statuses.at(0));
}

TEST_F(RunFixture, TargetWithoutBackslashLeavesTheRunWithoutSizes) {
  src.Write("A.TXT", "abc");
  // Without a backslash between macro and name the entry is still counted, but the sizes become
  // unknown as a whole, which switches off the free space check below.
  Description("[CopyFile]\r\nFile1=(App)A.TXT\r\n");
  ASSERT_EQ(srGoOn, run.CountSources());
  EXPECT_EQ(1, run.EntryCount);
  EXPECT_FALSE(run.SizesKnown);
  cl::ScriptedDialogs dialogs;  // and the free space is not looked at
  EXPECT_EQ(srGoOn, run.CheckFreeSpace(app.Path()));
}

TEST_F(RunFixture, TooLittleFreeSpaceAsks) {
  // 2^62 bytes is more than a real volume offers, so the question comes up on every machine. The
  // size is set directly and CountSources is not called.
  run.TotalBytes = 1LL << 62;
  for (int answer : {IDYES, IDNO}) {
    cl::ScriptedDialogs dialogs;
    dialogs.ExpectMessage(
        "ディスクの空き容量が不足しているため，エラーになる可能性があります．\r\nこのままセットアップを続行しますか？",
        "空き容量不足", 0x24, answer);
    // Only a No brings the second message; a Yes goes on at once. Both rounds use the same run, so
    // the check must not depend on the earlier answer.
    if (answer == IDNO) dialogs.ExpectMessage(kCannotGoOn, "セットアップ中止", 0x10, IDOK);
    EXPECT_EQ(answer == IDYES ? srGoOn : srStopped, run.CheckFreeSpace(app.Path()));
  }
}

TEST_F(RunFixture, FreeSpaceThatCannotBeLearntAsks) {
  run.TotalBytes = 31;
  cl::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("ディスクの空き容量取得関数が失敗しました．\r\nセットアップに必要なディスク容量は 31 Byteです．"
                        "\r\n空き容量があるようであれば，セットアップを続行してください．\r\n\r\nセットアップを続行しますか？",
                        "空き容量不足", 0x24, IDYES);
  // The share does not exist, so the free space cannot be read. The run then names its own need,
  // the 31 bytes of TotalBytes, and leaves the decision to the user instead of stopping.
  EXPECT_EQ(srGoOn, run.CheckFreeSpace("\\\\nosuchserver\\noshare\\x"));
}

TEST_F(RunFixture, ExistingInstallFolderIsTakenWithoutQuestion) {
  cl::ScriptedDialogs dialogs;
  // The path without its closing backslash, as a user may type it. PrepareInstallFolder has to add
  // it, because the macros are joined directly to file names.
  const std::string typed = app.Path().substr(0, app.Path().size() - 1);
  ASSERT_EQ(srGoOn, run.PrepareInstallFolder(typed));
  EXPECT_EQ(app.Path(), PathMacroValues[pmApp]);
  // For "C:\T\app\" this is "C:\". Taking two characters presumes that the temporary folder lies
  // on a drive letter and not on a share.
  EXPECT_EQ(app.Path().substr(0, 2) + "\\", PathMacroValues[pmSet]);
  EXPECT_EQ(app.Path() + "UNSETUP.INI", run.UnSetupIniPath);
}

TEST_F(RunFixture, MissingInstallFolder) {
  // Both New and Sub are absent, so a Yes has to create more than one level. The blocks depend on
  // their order: the declined question must leave nothing behind for the second block to ask
  // about.
  const std::string folder = app.Path() + "New\\Sub\\";
  {
    cl::ScriptedDialogs dialogs;
    dialogs.ExpectMessage(folder + "\r\n\r\nこのフォルダは存在しません．作成してもよろしいですか？", "フォルダ作成", 0x24,
                          IDNO);
    dialogs.ExpectMessage(kCannotGoOn, "セットアップ中止", 0x10, IDOK);
    EXPECT_EQ(srStopped, run.PrepareInstallFolder(folder));
    EXPECT_FALSE(FolderExists(folder));
  }
  {
    cl::ScriptedDialogs dialogs;
    dialogs.ExpectMessageText(folder + "\r\n\r\nこのフォルダは存在しません．作成してもよろしいですか？", IDYES);
    EXPECT_EQ(srGoOn, run.PrepareInstallFolder(folder));
    EXPECT_TRUE(FolderExists(folder));
  }
  {
    const std::string bad = app.Path() + "A.TXT\\Sub\\";  // under a file: cannot be made
    app.Write("A.TXT", "x");
    cl::ScriptedDialogs dialogs;
    dialogs.ExpectMessageText(bad + "\r\n\r\nこのフォルダは存在しません．作成してもよろしいですか？", IDYES);
    // After a Yes that fails, the error comes first and the general closing message second, and
    // the result is the same srStopped as for a No.
    dialogs.ExpectMessage("セットアップフォルダの作成に失敗しました．\r\n\r\nプログラム作者へご報告ください．",
                          "致命的エラー", 0x10, IDOK);
    dialogs.ExpectMessage(kCannotGoOn, "セットアップ中止", 0x10, IDOK);
    EXPECT_EQ(srStopped, run.PrepareInstallFolder(bad));
  }
}

TEST_F(RunFixture, EarlierInstallationIsLoaded) {
  app.Write("UNSETUP.INI", "[DeleteFile]\r\nFile1=C:\\OLD.TXT\r\n[RestoreRelate]\r\nKey1=abc,\r\n");
  // Set by hand because PrepareInstallFolder, which normally fills it in, is not called here.
  run.UnSetupIniPath = app.File("UNSETUP.INI");
  run.LoadEarlierInstallation();
  // The numbered keys become one string in which a bar ends each entry. New entries are appended
  // to it later, so an update keeps the files of the earlier installation.
  EXPECT_EQ("C:\\OLD.TXT|", run.Record.DeleteFileList);
  EXPECT_EQ("abc,", run.Record.RestoreSlots[0]);
  // The earlier information is also kept unchanged as a copy in the work folder.
  EXPECT_EQ(app.Read("UNSETUP.INI"), work.Read("UNSETUPB.INI"));
}

TEST_F(RunFixture, FoldersMadeExistingAndFailed) {
  // Folder1 and Folder2 name the same folder, with and without the backslash. Folder3 has no
  // parent folder, and Folder5 comes after a gap in the numbering.
  Description("[MakeFolder]\r\nFolder1=(App)DATA\r\nFolder2=(App)DATA\\\r\nFolder3=(App)NO\\SUB\r\nFolder5=(App)X\r\n");
  ASSERT_EQ(srGoOn, run.MakeFolders());
  EXPECT_TRUE(FolderExists(app.Path() + "DATA"));
  // A folder that already exists is recorded like a new one, so DATA appears twice. The failed
  // folder is left out.
  EXPECT_EQ(app.Path() + "DATA\\|" + app.Path() + "DATA\\|", run.Record.DeleteFolderList);
  EXPECT_EQ(1, run.FailureCount);
  // Unlike the install folder, an entry here creates just one level, so the absent NO makes the
  // call fail with "path not found".
  EXPECT_EQ(FailureEntry("<Folder> ", app.Path() + "NO\\SUB\\", ERROR_PATH_NOT_FOUND), run.FailureLog);
  // Three messages for four entries: reading ends at the absent Folder4, and Folder5 is never
  // reached.
  ASSERT_EQ(3u, statuses.size());
  EXPECT_EQ("フォルダを作成しています．．．\r\nCreating -> " + app.Path() + "DATA\\", statuses[0]);
}

TEST_F(RunFixture, FilesCopiedSkippedDeclinedAndRecorded) {
  src.Write("A.TXT", "new a");
  src.Write("W.TXT", "new w");
  src.Write("E.TXT", "new e");
  app.Write("E.TXT", "old e");
  Description("[CopyFile]\r\nFile1=(App)\\A.TXT\r\nFile2=(App)\\MISSING.TXT\r\nFile3=(App)\\W.TXT,/W\r\n"
              "File4=(App)\\E.TXT\r\n");
  run.UnSetupIniPath = app.File("UNSETUP.INI");
  ASSERT_EQ(srGoOn, run.CountSources());
  // The absent source has no size, so the progress below is counted in entries: one of four done
  // is 25%.
  EXPECT_FALSE(run.SizesKnown);
  cl::ScriptedDialogs dialogs;
  dialogs.ExpectMessage(app.File("E.TXT") + "\r\n\r\nこのファイルは既に存在します．\r\n上書きしてもよろしいですか？",
                        "上書き確認", 0x24, IDNO);
  ASSERT_EQ(srGoOn, run.CopyFiles());
  EXPECT_EQ("new a", Installed("A.TXT"));
  EXPECT_EQ("", Installed("W.TXT"));
  EXPECT_EQ("old e", Installed("E.TXT"));
  // Files left alone by /W or by a No are recorded all the same, the first with its option.
  // MISSING.TXT is not, since its source was never there. The information file itself comes last.
  EXPECT_EQ(app.File("A.TXT") + "|" + app.File("W.TXT") + ",/W|" + app.File("E.TXT") + "|" + run.UnSetupIniPath + "|",
            run.Record.DeleteFileList);
  EXPECT_EQ(1, run.FailureCount);
  EXPECT_EQ("<File> " + src.File("MISSING.TXT") + "\r\n" + kMissingSource + "\r\n", run.FailureLog);
  // Skipped, declined and failed entries count as done too; otherwise the progress would never
  // reach 100%.
  EXPECT_EQ(4, run.DoneCount);
  EXPECT_EQ((std::vector<std::string>{"25%(1/4)", "50%(2/4)", "75%(3/4)", "100%(4/4)"}), progress);
  EXPECT_NE(std::find(statuses.begin(), statuses.end(),
                      "ファイルが存在しないためコピーをスキップしています．．．\r\nSkipping -> " + app.File("MISSING.TXT")),
            statuses.end());
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "ファイルをコピーしています．．．\r\nCopying -> " + app.File("A.TXT")),
            statuses.end());
}

TEST_F(RunFixture, ProgressByBytes) {
  src.Write("A.TXT", "0123456789");
  src.Write("B.TXT", std::string(30, 'b'));
  Description("[CopyFile]\r\nFile1=(App)\\A.TXT\r\nFile2=(App)\\B.TXT\r\n");
  ASSERT_EQ(srGoOn, run.CountSources());
  ASSERT_TRUE(run.SizesKnown);
  ASSERT_EQ(srGoOn, run.CopyFiles());
  // With known sizes the percentage follows the bytes: 10 of 40 is 25%, where counting entries
  // would give 50%.
  EXPECT_EQ((std::vector<std::string>{"25%(1/2)", "100%(2/2)"}), progress);
  EXPECT_EQ(40, run.CopiedBytes);
}

TEST_F(RunFixture, OverwriteReplacesOnlyOlderFiles) {
  src.Write("OLD.TXT", "newer source");
  src.Write("NEW.TXT", "older source");
  app.Write("OLD.TXT", "old");
  app.Write("NEW.TXT", "new");
  SetAge(src.File("OLD.TXT"), 2010);
  SetAge(app.File("OLD.TXT"), 2005);
  SetAge(src.File("NEW.TXT"), 2005);
  SetAge(app.File("NEW.TXT"), 2010);
  // A later write time gives a larger number, and an absent file gives -1, so it counts as older
  // than any existing one.
  EXPECT_LT(FileAge(app.File("OLD.TXT")), FileAge(src.File("OLD.TXT")));
  EXPECT_EQ(-1, FileAge(app.File("NONE.TXT")));
  Description("[CopyFile]\r\nFile1=(App)\\OLD.TXT\r\nFile2=(App)\\NEW.TXT\r\n");
  // Takes the place of the question, but does not force the copy: NEW.TXT is younger than its
  // source and is kept.
  run.OverWrite = true;
  cl::ScriptedDialogs dialogs;  // no question
  ASSERT_EQ(srGoOn, run.CopyFiles());
  EXPECT_EQ("newer source", Installed("OLD.TXT"));
  EXPECT_EQ("new", Installed("NEW.TXT"));
  // The bar at the end closes an empty entry: UnSetupIniPath was not set in this test, and
  // CopyFiles appends it whatever it holds.
  EXPECT_EQ(app.File("OLD.TXT") + "|" + app.File("NEW.TXT") + "||", run.Record.DeleteFileList);
}

TEST_F(RunFixture, SetupTypeTwoTakesItsOwnEntries) {
  src.Write("ONE.TXT", "1");
  src.Write("TWO.TXT", "2");
  Description("[CopyFile]\r\nFile1=(App)\\ONE.TXT\r\nFile1_2=(App)\\TWO.TXT\r\n");
  // Type 2 reads the keys with the suffix _2 in place of the plain ones, so File1 is not installed
  // in addition.
  run.SetupType = "2";
  ASSERT_EQ(srGoOn, run.CopyFiles());
  EXPECT_EQ("2", Installed("TWO.TXT"));
  EXPECT_EQ("", Installed("ONE.TXT"));
}

TEST_F(RunFixture, DiskChanges) {
  src.Write("D2.TXT", "2");
  src.Write("D3.TXT", "3");
  // Each (Dch) moves on by one disk before its file is copied. The first disk is taken to be
  // inserted already, so the first entry asks for disk 2.
  Description("[CopyFile]\r\nFile1=(Dch)(App)\\D2.TXT\r\nFile2=(Dch)(App)\\D3.TXT\r\nFile3=(Dch)(App)\\D4.TXT\r\n");
  cl::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("2枚目のディスクに交換してください．", "ディスク交換", 0x41, IDOK);
  dialogs.ExpectMessage("3枚目のディスクに交換してください．", "ディスク交換", 0x41, IDOK);
  // The source of the fourth disk is missing: OK asks for the same disk again.
  dialogs.ExpectMessage("4枚目のディスクに交換してください．", "ディスク交換", 0x41, IDOK);
  dialogs.ExpectMessage("4枚目のディスクに交換してください．", "ディスク交換", 0x41, IDCANCEL);
  dialogs.ExpectMessage(kCannotGoOn, "致命的エラー", 0x10, IDOK);
  EXPECT_EQ(srStopped, run.CopyFiles());
  EXPECT_EQ("2", Installed("D2.TXT"));
  EXPECT_EQ("3", Installed("D3.TXT"));
  // Asking again for the same disk does not raise the number; it stays at 4 after two questions.
  EXPECT_EQ(4, run.DiskNumber);
}

TEST_F(RunFixture, CompressedSourceIsExpandedUnderItsStoredName) {
  src.Write("DATA.TX_", LiteralSzdd("expanded text", 'T'));
  src.Write("OTHER.BI_", LiteralSzdd("binary", 'N'));
  // The first entry gets its name from the character stored in the header. The second names its
  // target after the bar, and that name wins over the stored 'N'.
  Description("[CopyFile]\r\nFile1=(App)\\DATA.TX_\r\nFile2=(App)\\OTHER.BI_|KEPT.BIN\r\n");
  ASSERT_EQ(srGoOn, run.CountSources());
  ASSERT_TRUE(run.SizesKnown);
  ASSERT_EQ(srGoOn, run.CopyFiles());
  EXPECT_EQ("expanded text", Installed("DATA.TXT"));
  EXPECT_EQ("binary", Installed("KEPT.BIN"));
  EXPECT_EQ(app.File("DATA.TXT") + "|" + app.File("KEPT.BIN") + "||", run.Record.DeleteFileList);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(work.File("EXPAND.TST").c_str()));
  EXPECT_TRUE(run.SizesKnown);  // the kept source is sized again after the temporary file is gone
  // Both totals have to measure a compressed source in the same way, or the progress would miss
  // 100%.
  EXPECT_EQ(run.TotalBytes, run.CopiedBytes);
}

TEST_F(RunFixture, AbortEndsTheCopying) {
  src.Write("A.TXT", "a");
  src.Write("B.TXT", "b");
  Description("[CopyFile]\r\nFile1=(App)\\A.TXT\r\nFile2=(App)\\B.TXT\r\n");
  int tests = 0;
  // The third test falls at the start of B, so A is complete when the run ends with srAborted.
  run.Hooks.aborted = [&] { return ++tests > 2; };  // the copy status and the progress of A pass
  EXPECT_EQ(srAborted, run.CopyFiles());
  EXPECT_EQ("a", Installed("A.TXT"));
  EXPECT_EQ("", Installed("B.TXT"));
  EXPECT_EQ(app.File("A.TXT") + "|", run.Record.DeleteFileList);  // no information file yet
}

TEST_F(RunFixture, AssociationsAreRead) {
  Description("[Relate]\r\nName1=abc\r\nFile1=open,(App)\\A.EXE\r\nName2=def\r\n");
  run.ReadAssociations();
  // Name2 has no File2 and is dropped, so a pair exists only when both keys are there.
  ASSERT_EQ(1u, run.RelatePairs.size());
  EXPECT_EQ("abc", run.RelatePairs[0].name);
}

TEST_F(RunFixture, LockedDestinationIsReplacedAtRestartAndNotRecorded) {
  // Stands in for the Windows folder, where the waiting copy is put, so the real one is not
  // touched.
  TempFolder win;
  PathMacroValues[pmWin] = win.Path();
  PlatformId = 0;  // only the restart copy is made
  src.Write("USED.DLL", "new");
  src.Write("FREE.DLL", "free");
  app.Write("USED.DLL", "old");
  Description("[CopyFile]\r\nFile1=(App)\\USED.DLL\r\nFile2=(App)\\FREE.DLL\r\n");
  run.OverWrite = true;
  // Makes the destination older than its source; otherwise OverWrite would keep the file and never
  // meet the lock.
  SetAge(app.File("USED.DLL"), 2000);
  {
    // Share mode 0 keeps every other open out, which imitates a library in use. The handle has to
    // stay open until CopyFiles has returned.
    HANDLE held = ::CreateFileA(app.File("USED.DLL").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(srGoOn, run.CopyFiles());
    ::CloseHandle(held);
  }
  EXPECT_TRUE(FilesLocked);
  // The new content waits under a temporary name while the old file stays in place. That is not
  // counted as a failure.
  EXPECT_EQ("new", win.Read("TSTMP1.TMP"));
  EXPECT_EQ("old", Installed("USED.DLL"));
  EXPECT_EQ(0, run.FailureCount);
  EXPECT_EQ(app.File("FREE.DLL") + "||", run.Record.DeleteFileList);
}

TEST_F(RunFixture, SharedCountsRiseBeforeTheCopyButNotForMissingSources) {
  src.Write("DECL.DLL", "new");
  app.Write("DECL.DLL", "old");
  Description("[CopyFile]\r\nFile1=(App)\\MISS.DLL,/S\r\nFile2=(App)\\DECL.DLL,/S\r\n");
  cl::ScriptedDialogs dialogs;
  dialogs.ExpectMessageText(app.File("DECL.DLL") + "\r\n\r\nこのファイルは既に存在します．\r\n上書きしてもよろしいですか？",
                            IDNO);
  ASSERT_EQ(srGoOn, run.CopyFiles());
  EXPECT_EQ(0, GetSharedDllCount(app.File("MISS.DLL")));
  // Nobody had counted this file, so the existing copy gives 1 and this setup makes it 2. The
  // count rises before the question, which is why the No does not take it back.
  EXPECT_EQ(2, GetSharedDllCount(app.File("DECL.DLL")));  // the file there already counts as one user
  EXPECT_EQ("old", Installed("DECL.DLL"));
  EXPECT_EQ(app.File("DECL.DLL") + ",/S||", run.Record.DeleteFileList);
  // Two steps down, 2 to 1 to 0, leave no count behind for a path that vanishes with the test.
  UpdateSharedDllCount(app.File("DECL.DLL"), false);
  UpdateSharedDllCount(app.File("DECL.DLL"), false);
  EXPECT_EQ(0, GetSharedDllCount(app.File("DECL.DLL")));
}

TEST_F(RunFixture, LowerCaseDiskChangeIsPartOfThePathAndTheCopyFails) {
  src.Write("A.TXT", "a");
  // Macro names are case sensitive here. "(dch)" stays in front of the expanded path, which then
  // names no usable target, although the source itself is found.
  Description("[CopyFile]\r\nFile1=(dch)(App)\\A.TXT\r\n");
  cl::ScriptedDialogs dialogs;  // no disk question
  ASSERT_EQ(srGoOn, run.CopyFiles());
  EXPECT_EQ(1, run.FailureCount);
  // Only the start is compared, because the reason for the failure follows it.
  EXPECT_EQ(0u, run.FailureLog.find("<File> (dch)" + app.File("A.TXT") + "\r\n")) << run.FailureLog;
  EXPECT_EQ("|", run.Record.DeleteFileList);
}

TEST_F(RunFixture, PreparationAndCopyingInTheirOrder) {
  src.Write("A.TXT", "a");
  app.Write("UNSETUP.INI", "[DeleteFile]\r\nFile1=" + app.File("OLD.TXT") + "\r\n[RestoreRelate]\r\nKey1=abc,\r\n");
  Description("[Relate]\r\nName1=abc\r\nFile1=open,(App)\\A.EXE\r\n[MakeFolder]\r\nFolder1=(App)DATA\r\n"
              "[CopyFile]\r\nFile1=(App)DATA\\A.TXT\r\n");
  std::vector<std::string> events;
  // Keeps the first line of each status and so drops the "Creating ->" and "Copying ->" lines with
  // their temporary paths.
  run.Hooks.status = [&](const std::string& s) { events.push_back(s.substr(0, s.find('\r'))); };
  run.Hooks.wait = [&](int ms) { events.push_back("wait " + std::to_string(ms)); };
  run.Hooks.abortEnabled = [&](bool on) { events.push_back(on ? "abort on" : "abort off"); };
  run.Hooks.progressShown = [&](bool on) { events.push_back(on ? "frame on" : "frame off"); };
  // FilesLocked is set to show that a new run clears a value left over from before.
  RebootNeeded = FilesLocked = true;
  cl::ScriptedDialogs dialogs;
  ASSERT_EQ(srGoOn, run.PrepareAndCopy(app.Path()));
  RebootNeeded = false;
  EXPECT_FALSE(FilesLocked);
  // The abort button is enabled only after the install folder is settled, and the progress frame
  // is shown just around the copying. Folders come before files, since A.TXT goes into the new
  // DATA.
  EXPECT_EQ((std::vector<std::string>{
                "セットアップを開始します．．．", "wait 1000", "セットアップの情報を作成しています．．．",
                "セットアップに必要な容量を調べています．．．", "ディスクの空き容量をチェックしています．．．",
                "セットアップフォルダをチェックしています．．．", "abort on", "フォルダを作成しています．．．",
                "frame on", "ファイルをコピーしています．．．", "frame off"}),
            events);
  EXPECT_EQ(1u, run.RelatePairs.size());
  EXPECT_EQ("a", app.Read("DATA\\A.TXT"));
  EXPECT_EQ("abc,", run.Record.RestoreSlots[0]);
  EXPECT_EQ(app.File("DATA\\"), GetToken(run.Record.DeleteFolderList, "|", 1));
  // The entry of the earlier installation stays in front, and the new file and the information
  // file follow it.
  EXPECT_EQ(app.File("OLD.TXT") + "|" + app.File("DATA\\A.TXT") + "|" + app.File("UNSETUP.INI") + "|",
            run.Record.DeleteFileList);
}

TEST_F(RunFixture, EarlyStopDoesNothingMore) {
  src.Write("A.TXT", "a");
  Description("[MakeFolder]\r\nFolder1=(App)DATA\r\n[CopyFile]\r\nFile1=(App)DATA\\A.TXT\r\n");
  const std::string folder = app.Path() + "Missing\\";
  cl::ScriptedDialogs dialogs;
  dialogs.ExpectMessageText(folder + "\r\n\r\nこのフォルダは存在しません．作成してもよろしいですか？", IDNO);
  dialogs.ExpectMessageText(kCannotGoOn, IDOK);
  // Stays false unless the hook is called with true, so it shows that the run ended before the
  // stage at which it can be aborted.
  bool abortOn = false;
  run.Hooks.abortEnabled = [&](bool on) { abortOn = on; };
  EXPECT_EQ(srStopped, run.PrepareAndCopy(folder));
  EXPECT_FALSE(abortOn);
  EXPECT_TRUE(run.Record.DeleteFolderList.empty());
  EXPECT_FALSE(FolderExists(folder + "DATA"));
}

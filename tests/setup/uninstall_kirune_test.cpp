// The uninstall run: an installation recorded in a small information file, made by the test in
// private folders and test-only registry keys, removed by the run from the wizard's main button.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "startup_fixture.h"
#include "uIniFile.h"
#include "uStrOp.h"

namespace {

const char* const kTestKey = "Software\\SetupUninstallTest";
// A real entry position below the system's Uninstall key, because the run accepts only keys
// directly below it.
const char* const kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SetupUninstallTest";
// For each of these the fixture removes both the extension's key and its "_auto_file" key at the
// end.
const char* const kExtensions[] = {"zzqa", "zzqb", "zzqc", "zzqd"};

void MakeKey(HKEY root, const std::string& key, const char* defaultValue = nullptr) {
  HKEY h = nullptr;
  // Missing parent keys are created as well, so one call builds a whole chain such as
  // "Local\\Below". A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr));
  // The empty value name stands for the key's default value, and the size includes the closing
  // null.
  if (defaultValue)
    ::RegSetValueExA(h, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(defaultValue), DWORD(strlen(defaultValue) + 1));
  ::RegCloseKey(h);
}
bool KeyThere(HKEY root, const std::string& key) {
  HKEY h = nullptr;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  ::RegCloseKey(h);
  return true;
}
std::string DefaultValue(HKEY root, const std::string& key) {
  char buffer[256] = "";
  LONG size = sizeof buffer;
  // The marker keeps a failed query apart from a default value that is empty.
  if (::RegQueryValueA(root, key.c_str(), buffer, &size) != ERROR_SUCCESS) return "<none>";
  return buffer;
}
bool FileThere(const std::string& path) {
  DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
bool FolderThere(const std::string& path) {
  DWORD a = ::GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so without the first
  // check a missing path would pass for a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
// A raw value under SharedDLLs, of any type.
void SetRawCount(const std::string& path, DWORD type, const void* data, DWORD size) {
  HKEY h = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                                             "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0,
                                             nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr));
  ::RegSetValueExA(h, path.c_str(), 0, type, static_cast<const BYTE*>(data), size);
  ::RegCloseKey(h);
}
bool CountValueThere(const std::string& path) {
  HKEY h = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0,
                      KEY_READ, &h) != ERROR_SUCCESS)
    return false;
  // With no buffers given the query only tells whether the value exists, whatever its type or
  // size.
  const bool there = ::RegQueryValueExA(h, path.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  ::RegCloseKey(h);
  return there;
}
// A usage count set directly under SharedDLLs; 0 removes it.
void SetCount(const std::string& path, int count) {
  HKEY h = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                                             "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0,
                                             nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr));
  const DWORD value = DWORD(count);
  // Deleting a value that is already gone does no harm here, so the clean-up can pass 0 for files
  // whose count the run has removed.
  if (count > 0)
    ::RegSetValueExA(h, path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  else
    ::RegDeleteValueA(h, path.c_str());
  ::RegCloseKey(h);
}

// The log page as the run shows it, read when the run waits there; then "続行(&C)" is pressed.
TfrmMain* g_wizard = nullptr;
// The wait hook receives nothing but a time, so the wizard and what was read from it travel
// through globals.
std::string g_logText, g_logCaption;
bool g_logWizardShown = false;
void ContinueOnLogPage(DWORD ms) {
  RecordDelay(ms);
  // The same button starts the run and later continues from the log page, so its caption and its
  // enabled state tell the two apart. Other waits pass through without a click.
  if (ms == 200 && g_wizard && g_wizard->btnEvent.Enabled() && g_wizard->btnEvent.Caption() == "続行(&C)") {
    // The page is read before the click, because the click lets the run go on and change the
    // wizard. It happens inside the run's own wait, so Run() returns only after the log page has
    // been handled.
    g_logText = g_wizard->txtReadme.Text();
    g_logCaption = g_wizard->fraReadme.Caption();
    g_logWizardShown = g_wizard->Visible() && g_wizard->fraReadme.Visible() && !frmStatus->Visible();
    g_wizard->btnEventClick(g_wizard->btnEvent);
  }
}

// A test writes its files and keys, calls Prepare with the information file, queues the answers to
// the expected windows in ui, and then calls Run, which goes through the whole removal before the
// results are checked. The queue must be filled before Run, because the windows come up during
// that call.
class UninstallTest : public StartUpTest {
 protected:
  // app takes the installation, while sta and dsk are entered in the macro table by the
  // constructor, so that shortcuts are deleted from private folders and not from the user's own.
  TempFolder app, sta, dsk;
  std::vector<std::string> counted;  // files given a shared count, cleared at the end

  UninstallTest() {
    PathMacroValues[pmSta] = sta.Path();
    PathMacroValues[pmDsk] = dsk.Path();
    // This is a copy of the pointer, so tests that call Fresh() set it again afterwards.
    g_wizard = w;
    g_logText.clear(), g_logCaption.clear(), g_logWizardShown = false;
    Delay = ContinueOnLogPage;
  }
  ~UninstallTest() override {
    // The destructor also runs after a failed ASSERT, so counts and keys do not stay behind in the
    // real registry when a test stops halfway.
    for (const std::string& path : counted) SetCount(path, 0);
    DeleteRegKey("(Cuser)", kTestKey);
    // "(Cus)" is part of this key's name, not a root prefix; a test records the name without a
    // root to see that it is taken literally below HKEY_CURRENT_USER.
    DeleteRegKey("(Cuser)", "(Cus)SetupUninstallTest");
    DeleteRegKey("(Local)", kTestKey);
    DeleteRegKey("(Local)", kUninstallKey);
    for (const char* top : {"SetupUninstallTop", "SetupUninstallTop2"}) ::RegDeleteKeyA(HKEY_CURRENT_USER, top);
    ::RegDeleteKeyA(HKEY_CLASSES_ROOT, "zzqtop");
    for (const char* ext : kExtensions) {
      DeleteRegKey("(Class)", std::string(".") + ext);
      DeleteRegKey("(Class)", std::string(ext) + "_auto_file");
    }
    g_wizard = nullptr;
  }
  void Counted(const std::string& path, int count) {
    // Noted before the count is set, so the destructor clears it however the test ends.
    counted.push_back(path);
    SetCount(path, count);
  }
  // The information file in the install folder, the wizard on its uninstall page.
  void Prepare(const std::string& ini) {
    app.Write("UNSETUP.INI", ini);
    SetupMode = "UNSETUP";
    w->StartUp(app.File("UNSETUP.INI"), "");
    // Run presses this same button, so its caption has to show first that the wizard reached the
    // uninstall page.
    ASSERT_EQ("アンセットアップ開始(&S)", w->btnEvent.Caption());
  }
  void Run() { w->btnEventClick(w->btnEvent); }
  void ExpectEnded() {
    EXPECT_TRUE(b->Enabled());
    EXPECT_EQ(1, w->ModalResult());
    EXPECT_FALSE(w->Visible());
  }
  // Queued after the other windows of a run, since the completion message follows any failure
  // question.
  void ExpectCompletion() { ui.ExpectMessage("アンセットアップを完了しました．", "完了", 0x40, IDOK); }
};

// The question after the file's path, which Answer puts in front for each file.
const char* const kSharedText =
    "\r\r"
    "この共有ファイルは，現在，他のどのプログラムからも使われていません．\r"
    "しかし，今後，他のプログラムで使われる可能性があります．\r"
    "このファイルを削除してもよろしいですか？";

// Answers the delete-confirmation window with one of its buttons (or none), after checking
// its question.
std::function<int(cl::Form&)> Answer(const std::string& path, void (TfrmCustomDlg::*button)(cl::Object&)) {
  // The lambda keeps its own copies of path and button, because it is called later, during Run,
  // when the arguments of Answer are gone.
  return [path, button](cl::Form& form) {
    auto& dialog = static_cast<TfrmCustomDlg&>(form);
    EXPECT_EQ(path + kSharedText, dialog.lblMessage.Caption());
    EXPECT_EQ("", frmMain->lblFormShare.Caption());
    // A null button stands for a window closed without a choice.
    if (!button) return 2;
    (dialog.*button)(dialog);
    // The click handler leaves its result in the dialog, and that becomes the answer the run sees.
    return dialog.ModalResult();
  };
}

}  // namespace

// One run meets every kind of record together, so the order of questions and log entries is tested
// along with the fate of each item.
TEST_F(UninstallTest, RemovesWhatTheInformationRecords) {
  app.Write("PROG.EXE", "x");
  app.Write("SHARED2.DLL", "x");
  app.Write("SHARED1.DLL", "x");
  app.Write("KEEP.TXT", "x");
  app.Write("ASK.TXT", "x");
  app.Write("EXTRA.TMP", "x");
  // Not recorded in the information file, so it stays, keeps the install folder alive and causes
  // the last entry of the failure log.
  app.Write("USER.DAT", "the user's own file");
  // It has no shared count, so the run asks with a different text from the one for counted files;
  // the Yes below lets it be deleted.
  win.Write("COMP.DLL", "not a loadable component");
  // The three counts take different paths. SHARED2.DLL goes from 2 to 1 and stays without a
  // question. SHARED1.DLL goes from 1 to 0, which raises the question. KEEP.TXT is recorded
  // without "/S", so its count is not lowered and the file stays.
  Counted(app.File("SHARED2.DLL"), 2);
  Counted(app.File("SHARED1.DLL"), 1);
  Counted(app.File("KEEP.TXT"), 1);
  ::CreateDirectoryA(app.File("DATA").c_str(), nullptr);
  ::CreateDirectoryA(app.File("DATA\\SUB").c_str(), nullptr);
  // Not recorded either, but the first of the four CheckBox choices is on and covers *.INI files,
  // so SUB can be emptied and removed.
  app.Write("DATA\\SUB\\OPT.INI", "x");
  app.Write("DATA\\HELP.GID", "x");  // *.GID is not chosen: DATA stays
  ::CreateDirectoryA(sta.File("GROUP").c_str(), nullptr);
  sta.Write("GROUP\\PROG.LNK", "x");
  dsk.Write("PROG.LNK", "x");
  MakeKey(HKEY_LOCAL_MACHINE, std::string(kTestKey) + "\\Local\\Below");
  MakeKey(HKEY_CURRENT_USER, std::string(kTestKey) + "\\User");
  // Recorded as Key3 without a root, so "(Cus)" must survive as part of the name.
  MakeKey(HKEY_CURRENT_USER, "(Cus)SetupUninstallTest\\Key");
  MakeKey(HKEY_LOCAL_MACHINE, kUninstallKey);
  // Four outcomes for associations: zzqa gets its recorded program back and loses its "_auto_file"
  // key; zzqb has no recorded program, so both keys go; zzqc is restored to a name that differs
  // from its "_auto_file" key only in case, so that key must stay; for zzqd the extension's key is
  // not made again.
  MakeKey(HKEY_CLASSES_ROOT, ".zzqa", "zzqa_auto_file");
  MakeKey(HKEY_CLASSES_ROOT, "zzqa_auto_file\\shell");
  MakeKey(HKEY_CLASSES_ROOT, ".zzqb", "zzqb_auto_file");
  MakeKey(HKEY_CLASSES_ROOT, "zzqb_auto_file");
  MakeKey(HKEY_CLASSES_ROOT, ".zzqc", "other");
  MakeKey(HKEY_CLASSES_ROOT, "zzqc_auto_file");
  MakeKey(HKEY_CLASSES_ROOT, "zzqd_auto_file");  // .zzqd is gone already
  // The section to forget is the one named by the ID under [ProgramID]; the other program's
  // section must come through untouched.
  win.Write("TASET98.INI", "[UNTEST]\r\nFolder=" + app.Path() + "\r\n[OTHER]\r\nFolder=C:\\Other\\\r\n");

  const std::string a = app.Path();
  // DATA is recorded before DATA\SUB, yet SUB has to go first, since a folder must be empty to be
  // removed. GONE.TXT and MISSING.TMP are both absent, but only the first, a copied file, counts
  // as a failure. The information file lists itself as File8.
  Prepare("[SetupFolder]\r\nFolder=" + a + "\r\n[UnSetupOption]\r\nCheckBox=1,0,0,0\r\n"
          "[DeleteFolder]\r\nFolder1=" + a + "DATA\\\r\nFolder2=" + a + "DATA\\SUB\\\r\n"
          "[DeleteFile]\r\nFile1=" + a + "PROG.EXE\r\nFile2=" + a + "SHARED2.DLL,/S\r\nFile3=" + a +
          "SHARED1.DLL,/R/s\r\nFile4=" + a + "KEEP.TXT\r\nFile5=" + a + "ASK.TXT,/L/C\r\nFile6=" +
          win.Path() + "COMP.DLL\r\nFile7=" + a + "GONE.TXT\r\nFile8=" + a + "UNSETUP.INI\r\n"
          "[AddDeleteFile]\r\nFile1=" + a + "EXTRA.TMP\r\nFile2=" + a + "MISSING.TMP\r\n"
          "[DeleteShortCut]\r\nFile1=" + sta.Path() + "GROUP\\PROG.LNK\r\nFile2=" + dsk.Path() + "PROG.LNK\r\n"
          "[DeleteRegistry]\r\nKey1=(Local)" + kTestKey + "\\Local\r\nKey2=" + kTestKey +
          "\\User\r\nKey3=(Cus)SetupUninstallTest\\Key\r\n"
          "[RestoreRelate]\r\nKey1=zzqa,zzqafile\r\nKey2=zzqb,\r\nKey3=zzqc,ZZQC_auto_file\r\nKey4=zzqd,zzqdfile\r\n"
          "[UnSetupRegistryKey]\r\nKey=" + kUninstallKey + "\r\n[ProgramID]\r\nID=UNTEST\r\n");

  // The windows are queued in the order of the records: File3, File5 and File6, then the failure
  // question and the completion message.
  ui.ExpectModal(Answer(a + "SHARED1.DLL", &TfrmCustomDlg::btnNoClick));
  ui.ExpectMessage(a + "ASK.TXT\r\rこのファイルを削除してもよろしいですか？\r\r<<　注意　>>\r"
                   "DLL/OCXなどは他のプログラムでも使用される可能性があります．\r"
                   "確実に使用されないことがわかっている場合のみ削除してください．",
                   "ファイル削除の確認", 0x24, IDNO);
  ui.ExpectMessage(win.Path() + "COMP.DLL\r\rこのDLL/OCXファイルは，共有登録されていませんが，\r"
                   "今後，他のプログラムで使われる可能性があります．\rこのファイルを削除してもよろしいですか？",
                   "ファイル削除の確認", 0x24, IDYES);
  ui.ExpectMessage("アンセットアップ(アンインストール)の過程で，一部の処理が失敗しました．\r詳細を表示しますか？", "警告",
                   0x34, IDYES);
  ExpectCompletion();
  Run();

  // Files: counts and options.
  EXPECT_FALSE(FileThere(a + "PROG.EXE"));
  EXPECT_TRUE(FileThere(a + "SHARED2.DLL"));
  // Lowered from 2, with one other user left.
  EXPECT_EQ(1, GetSharedDllCount(a + "SHARED2.DLL"));
  EXPECT_TRUE(FileThere(a + "SHARED1.DLL"));  // answered No
  // The count is given up although the answer kept the file.
  EXPECT_EQ(0, GetSharedDllCount(a + "SHARED1.DLL"));
  EXPECT_TRUE(FileThere(a + "KEEP.TXT"));  // a count without "/S"
  EXPECT_EQ(1, GetSharedDllCount(a + "KEEP.TXT"));
  EXPECT_TRUE(FileThere(a + "ASK.TXT"));
  EXPECT_FALSE(FileThere(win.Path() + "COMP.DLL"));
  EXPECT_FALSE(FileThere(a + "UNSETUP.INI"));
  EXPECT_FALSE(FileThere(a + "EXTRA.TMP"));
  // Shortcuts: the emptied group goes, the desktop stays.
  EXPECT_FALSE(FileThere(sta.Path() + "GROUP\\PROG.LNK"));
  EXPECT_FALSE(FolderThere(sta.Path() + "GROUP"));
  EXPECT_FALSE(FileThere(dsk.Path() + "PROG.LNK"));
  EXPECT_TRUE(FolderThere(dsk.Path()));
  // Folders: SUB first, with its *.INI; DATA keeps its *.GID file.
  EXPECT_FALSE(FolderThere(a + "DATA\\SUB"));
  EXPECT_TRUE(FileThere(a + "DATA\\HELP.GID"));
  // USER.DAT is still inside.
  EXPECT_TRUE(FolderThere(a));
  // Registry keys and associations.
  EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, std::string(kTestKey) + "\\Local"));
  EXPECT_FALSE(KeyThere(HKEY_CURRENT_USER, std::string(kTestKey) + "\\User"));
  EXPECT_FALSE(KeyThere(HKEY_CURRENT_USER, "(Cus)SetupUninstallTest\\Key"));
  EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_EQ("zzqafile", DefaultValue(HKEY_CLASSES_ROOT, ".zzqa"));
  EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, "zzqa_auto_file"));
  EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, ".zzqb"));
  EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, "zzqb_auto_file"));
  EXPECT_EQ("ZZQC_auto_file", DefaultValue(HKEY_CLASSES_ROOT, ".zzqc"));
  // It is the very key that .zzqc now points to, so deleting it would break the restored
  // association.
  EXPECT_TRUE(KeyThere(HKEY_CLASSES_ROOT, "zzqc_auto_file"));
  EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, ".zzqd"));
  EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, "zzqd_auto_file"));
  // The remembered folder.
  EXPECT_EQ("", ReadIniString("UNTEST", "Folder", "", win.File("TASET98.INI")));
  EXPECT_EQ("C:\\Other\\", ReadIniString("OTHER", "Folder", "", win.File("TASET98.INI")));
  // The failure log: the missing copied file, DATA with its *.GID file, and the install folder
  // that the user's file keeps.
  EXPECT_EQ("<File> " + a + "GONE.TXT\r\n" + GetErrorText(ERROR_FILE_NOT_FOUND) + "\r\n" + "<Folder> " + a +
                "DATA\\\r\n" + GetErrorText(ERROR_DIR_NOT_EMPTY) + "\r\n" + "<SetupFolder> " + a +
                "\r\nフォルダにファイルが残っているため，"
                "セットアップフォルダを削除できませんでした．エクスプローラなどから，直接削除してください．\r\n",
            g_logText);
  // The comparison above is exact, so it also shows that files kept by a No and the absent
  // MISSING.TMP are not reported as failures.
  EXPECT_EQ("削除処理失敗　詳細表示", g_logCaption);
  EXPECT_TRUE(g_logWizardShown);
  EXPECT_EQ(cl::ScrollBars::Vertical, w->txtReadme.ScrollBars());
  EXPECT_EQ("アンセットアップを完了しました．", status->lblMessage.Caption());
  EXPECT_FALSE(w->btnEnd.Visible());
  // With btnEnd hidden the remaining button is centred: a client width of 400 and a button of 80
  // would put it at 160.
  EXPECT_EQ((w->ClientWidth() - w->btnEvent.Width()) / 2, w->btnEvent.Left());
  EXPECT_TRUE(status->Visible());
  EXPECT_FALSE(status->btnAbort.Enabled());
  ExpectEnded();
}

TEST_F(UninstallTest, SharedFileAnswers) {
  // Each row repeats the same three files with another answer. "Delete" is asked for S1.DAT alone
  // and then applied to S2.DAT and S3.DAT, while "Yes" is asked three times.
  struct {
    const char* name;
    void (TfrmCustomDlg::*button)(cl::Object&);
    int questions;  // "Delete" and "Save" hold for the later files
    bool deleted;
  } cases[] = {
      {"Delete", &TfrmCustomDlg::btnDeleteClick, 1, true},
      {"Save", &TfrmCustomDlg::btnSaveClick, 1, false},
      {"Yes", &TfrmCustomDlg::btnYesClick, 3, true},
      {"closed", nullptr, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    g_wizard = w;
    TempFolder shared;  // outside the install folder, which goes as a whole
    const std::string a = shared.Path();
    std::string ini = "[SetupFolder]\r\nFolder=" + app.Path() +
                      "\r\n[UnSetupOption]\r\nCheckBox=DeleteAll\r\n[DeleteFile]\r\n";
    for (int n = 1; n <= 3; ++n) {
      const std::string name = "S" + std::to_string(n) + ".DAT";
      shared.Write(name, "x");
      // A count of 1 drops to 0 in this run, which is what brings up the question.
      Counted(a + name, 1);
      ini += "File" + std::to_string(n) + "=" + a + name + ",/S\r\n";
    }
    Prepare(ini);
    // Question q is about file Sq, so an answer that holds for later files leaves just the one for
    // S1.DAT.
    for (int q = 1; q <= c.questions; ++q) ui.ExpectModal(Answer(a + "S" + std::to_string(q) + ".DAT", c.button));
    // Whole-folder mode: whatever is left goes with the folder, so no failure either way.
    ExpectCompletion();
    Run();
    // Checked inside the loop, so a mismatch is reported under the case it belongs to.
    ui.Verify();
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(c.deleted, FileThere(a + "S" + std::to_string(n) + ".DAT") == false) << n;
    // The count is released whatever the answer, even when the file is kept.
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(0, GetSharedDllCount(a + "S" + std::to_string(n) + ".DAT")) << n;
    EXPECT_FALSE(FolderThere(app.Path()));
    ::CreateDirectoryA(app.Path().c_str(), nullptr);  // for the next case, and for the folder's own clean-up
    ExpectEnded();
  }
}

TEST_F(UninstallTest, FoldersThatStay) {
  // A folder that cannot be told stops the run before anything changes; a system folder in
  // other letter case and a drive root are never removed.
  struct {
    const char* name;
    std::string folder;
    bool fatal;
  } cases[] = {
      {"no folder", "", true},
      {"windows folder", "", false},
      {"drive root", "Z:\\", false},
  };
  std::string winLower = win.Path();
  // tolower is undefined for negative values other than EOF, and char may be signed, hence the
  // cast.
  for (char& ch : winLower) ch = char(::tolower((unsigned char)ch));
  // Filled in after the table is built, so the index depends on the order of the rows.
  cases[1].folder = winLower;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    g_wizard = w;
    app.Write("PROG.EXE", "x");
    std::string ini = "[DeleteFile]\r\nFile1=" + app.File("PROG.EXE") + "\r\n";
    // An empty folder leaves the whole section out, which makes the install folder unknown.
    if (!c.folder.empty()) ini += "[SetupFolder]\r\nFolder=" + c.folder + "\r\n";
    Prepare(ini);
    // The fatal case ends with its own message and no completion. In the other two the folder is
    // passed over silently: no failure question is queued, unlike in whole-folder mode further
    // down.
    if (c.fatal)
      ui.ExpectMessage("アンセットアップ(アンインストール)フォルダが不明です．\r\n"
                       "アンセットアップ(アンインストール)は続行できません．",
                       "致命的エラー", 0x10, IDOK);
    else
      ExpectCompletion();
    Run();
    ui.Verify();
    // One check for both outcomes: the recorded file is still there exactly when the run stopped
    // early.
    EXPECT_EQ(c.fatal, FileThere(app.File("PROG.EXE")));
    EXPECT_TRUE(FolderThere(win.Path()));
    ExpectEnded();
  }
}

// The tests below answer it with IDYES, so that the run goes on to its log page and g_logText is
// filled.
const char* const kFailureQuestion =
    "アンセットアップ(アンインストール)の過程で，一部の処理が失敗しました．\r詳細を表示しますか？";

TEST_F(UninstallTest, UninstallEntryOnlyDirectlyBelowTheUninstallKey) {
  // Another program's entry stands for all of them: only a recorded key that names one entry
  // of its own is deleted.
  const std::string base = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  // Keys are compared without regard to case or extra delimiters. The last row therefore names one
  // entry directly below the Uninstall key and is deleted, despite its doubled and trailing "\\".
  // The row ending in "Sub" is one level too deep, and the others stop at the Uninstall key or
  // above it.
  struct {
    std::string recorded;
    bool own;
  } cases[] = {
      {base, false},
      {"software\\microsoft\\windows\\currentversion\\uninstall\\\\", false},
      {base + "\\", false},
      {"\\" + base + "\\\\", false},
      {base + "\\SetupUninstallTest\\Sub", false},
      {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", false},
      {"software\\Microsoft\\\\Windows\\CurrentVersion\\UNINSTALL\\SetupUninstallTestOwn\\", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recorded);
    Fresh();
    g_wizard = w;
    // A neighbouring entry that must survive every row, including the one where the own entry
    // goes.
    MakeKey(HKEY_LOCAL_MACHINE, kUninstallKey);
    MakeKey(HKEY_LOCAL_MACHINE, base + "\\SetupUninstallTestOwn");
    // The information file is the only file in the install folder and is recorded, so the folder
    // empties and is removed; it is made again at the end of each row. Nothing else can fail,
    // which allows the exact log comparison.
    Prepare("[SetupFolder]\r\nFolder=" + app.Path() + "\r\n[DeleteFile]\r\nFile1=" + app.File("UNSETUP.INI") +
            "\r\n[UnSetupRegistryKey]\r\nKey=" + c.recorded + "\r\n");
    if (!c.own) ui.ExpectMessage(kFailureQuestion, "警告", 0x34, IDYES);
    ExpectCompletion();
    Run();
    ui.Verify();
    EXPECT_TRUE(KeyThere(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_TRUE(KeyThere(HKEY_LOCAL_MACHINE, base));
    EXPECT_EQ(!c.own, KeyThere(HKEY_LOCAL_MACHINE, base + "\\SetupUninstallTestOwn"));
    if (!c.own)
      EXPECT_EQ("<Registry> HKEY_LOCAL_MACHINE\\" + c.recorded +
                    "\r\n「アプリケーションの追加と削除」の登録ではないため，削除しませんでした．\r\n\r\n",
                g_logText);
    // The fixture does not know this key, so the test removes it itself.
    DeleteRegKey("(Local)", base + "\\SetupUninstallTestOwn");
    ::CreateDirectoryA(app.Path().c_str(), nullptr);
  }
}

TEST_F(UninstallTest, WholeFolderRemovalRefusedForRootsAndSystemFolders) {
  // Private folders stand for the system's: each case names one of them (or one above it) in
  // another spelling; the whole-folder removal must leave it with its file.
  TempFolder prg, profileParent;
  PathMacroValues[pmPrg] = prg.Path();
  ::CreateDirectoryA(win.File("sub").c_str(), nullptr);
  ::CreateDirectoryA(sta.File("Programs").c_str(), nullptr);
  // The macro now names a folder inside sta, which makes sta a folder above a system folder,
  // though not one itself.
  PathMacroValues[pmSta] = sta.File("Programs\\");
  const std::string winShort = GetShortPath(win.Path());
  ::CreateDirectoryA(tmp.File("inner").c_str(), nullptr);
  // In the same way tmp lies above the temporary folder, and "inner\\..\\" leads back to it.
  PathMacroValues[pmTmp] = tmp.File("inner\\");
  struct {
    const char* name;
    std::string folder, keeps;
  } cases[] = {
      {"windows via ..", win.Path() + "sub\\..\\", win.File("KEEP.TXT")},
      {"windows via .", win.Path() + ".\\", win.File("KEEP.TXT")},
      {"windows doubled", win.Path() + "\\", win.File("KEEP.TXT")},
      {"windows short name", winShort, win.File("KEEP.TXT")},
      {"above temp", tmp.Path() + "inner\\..\\", tmp.File("inner\\KEEP.TXT")},
      {"program files lower case", "", prg.File("KEEP.TXT")},
      {"above a macro's folder", sta.Path(), sta.File("Programs\\KEEP.TXT")},
      {"share root", "\\\\server\\share\\", ""},
  };
  // Row 5 gets its folder here, after the table; the ASSERT in the loop would catch a row left
  // empty.
  cases[5].folder = prg.Path();
  for (char& ch : cases[5].folder) ch = char(::tolower((unsigned char)ch));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.folder.empty());
    Fresh();
    g_wizard = w;
    if (!c.keeps.empty()) {
      // An empty file is enough, since only its survival is checked.
      HANDLE h = ::CreateFileA(c.keeps.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      ::CloseHandle(h);
    }
    Prepare("[SetupFolder]\r\nFolder=" + c.folder + "\r\n[UnSetupOption]\r\nCheckBox=DeleteAll\r\n");
    // Unlike a system folder met in the ordinary mode, a refused whole-folder removal is reported
    // as a failure.
    ui.ExpectMessage(kFailureQuestion, "警告", 0x34, IDYES);
    ExpectCompletion();
    Run();
    ui.Verify();
    if (!c.keeps.empty()) EXPECT_TRUE(FileThere(c.keeps));
    // The log shows the folder as recorded, not resolved, with a closing "\" added if it lacks
    // one; the doubled row does not get a third.
    EXPECT_EQ("<SetupFolder> " + AddPathDelim(c.folder, "B") +
                  "\r\nドライブのルート，またはシステムのフォルダを含むフォルダのため，"
                  "全ファイル・フォルダの削除を行いませんでした．\r\n\r\n",
              g_logText);
  }
}

TEST_F(UninstallTest, FilesThatCannotBeDeletedOrCountedStayAndAreLogged) {
  // Files held open in the install folder and in the Windows folder; counts that cannot be
  // read; a stored count of -1 that the lowering leaves below zero.
  app.Write("HELD.TXT", "x");
  win.Write("HELD.DAT", "x");
  app.Write("TEXT.DLL", "x");
  app.Write("WIDE.DLL", "x");
  app.Write("MINUS.DLL", "x");
  // Entered by hand, because Counted would also write an ordinary DWORD count; only its clean-up
  // is wanted for these raw values.
  counted.push_back(app.File("TEXT.DLL"));
  counted.push_back(app.File("WIDE.DLL"));
  counted.push_back(app.File("MINUS.DLL"));
  SetRawCount(app.File("TEXT.DLL"), REG_SZ, "1", 2);
  // Eight bytes where a count has four, so even the value 1 is not accepted as a count.
  const unsigned long long wide = 1;
  SetRawCount(app.File("WIDE.DLL"), REG_BINARY, &wide, sizeof wide);
  // The bits of -1 when read as a signed 32-bit number.
  const DWORD minus = 0xFFFFFFFF;
  SetRawCount(app.File("MINUS.DLL"), REG_DWORD, &minus, sizeof minus);
  // A share mode of 0 refuses any other access, deletion included, so the handles must stay open
  // throughout Run.
  HANDLE held[] = {
      ::CreateFileA(app.File("HELD.TXT").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
      ::CreateFileA(win.File("HELD.DAT").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
  const std::string a = app.Path();
  Prepare("[SetupFolder]\r\nFolder=" + a + "\r\n[DeleteFile]\r\nFile1=" + a + "HELD.TXT\r\nFile2=" +
          win.File("HELD.DAT") + "\r\nFile3=" + a + "TEXT.DLL,/S\r\nFile4=" + a + "WIDE.DLL\r\nFile5=" + a +
          "MINUS.DLL,/S\r\n");
  ui.ExpectMessage(kFailureQuestion, "警告", 0x34, IDYES);
  ExpectCompletion();
  Run();
  // Closed before the checks, and so before the folders are removed, which open files would
  // prevent.
  for (HANDLE h : held) ::CloseHandle(h);
  ui.Verify();
  for (const std::string& path : {a + "HELD.TXT", win.File("HELD.DAT"), a + "TEXT.DLL", a + "WIDE.DLL", a + "MINUS.DLL"})
    EXPECT_TRUE(FileThere(path)) << path;
  // A count that could not be read is left as it was, not lowered or deleted.
  EXPECT_TRUE(CountValueThere(a + "TEXT.DLL"));
  EXPECT_TRUE(CountValueThere(a + "WIDE.DLL"));
  for (const std::string& path : {a + "HELD.TXT", win.File("HELD.DAT")}) {
    const size_t at = g_logText.find("<File> " + path + "\r\n");
    ASSERT_NE(std::string::npos, at) << path;
    // The 9 is the length of "<File> ", 7, plus the line break, 2, so this looks at the first two
    // characters after the path's line. The reason is the system's own text, so only its presence
    // is tested.
    EXPECT_NE("\r\n", g_logText.substr(at + 9 + path.size(), 2)) << "a reason follows";
  }
  const std::string unknown = "\r\n共有ファイルの使用数を読み取れないため，このファイルは削除しませんでした．\r\n\r\n";
  EXPECT_NE(std::string::npos, g_logText.find("<File> " + a + "TEXT.DLL" + unknown));
  EXPECT_NE(std::string::npos, g_logText.find("<File> " + a + "WIDE.DLL" + unknown));
  // A count below zero keeps the file too, but is not treated as a failure.
  EXPECT_EQ(std::string::npos, g_logText.find("MINUS.DLL"));
}

TEST_F(UninstallTest, KeysAtTheTopOfARootStay) {
  MakeKey(HKEY_CURRENT_USER, "SetupUninstallTop");
  MakeKey(HKEY_CURRENT_USER, "SetupUninstallTop2\\Below");
  MakeKey(HKEY_CLASSES_ROOT, "zzqtop");
  MakeKey(HKEY_CURRENT_USER, std::string(kTestKey) + "\\Own");
  // These name a root itself or a key directly below one, in several spellings. A name without a
  // prefix belongs to HKEY_CURRENT_USER, and extra delimiters do not make it deeper:
  // "\\SetupUninstallTop2\\\\" is still one level.
  const char* const kept[] = {"(Cuser)SetupUninstallTop", "\\SetupUninstallTop2\\\\", "(Class)zzqtop", "(Local)",
                              "(Users)\\.DEFAULT\\"};
  std::string ini = "[SetupFolder]\r\nFolder=" + app.Path() + "\r\n[DeleteFile]\r\nFile1=" + app.File("UNSETUP.INI") +
                    "\r\n[DeleteRegistry]\r\n";
  int n = 0;
  for (const char* key : kept) ini += "Key" + std::to_string(++n) + "=" + key + "\r\n";
  // Numbered on from the five above, as Key6. Despite its extra delimiters it lies well below the
  // root, so it is deleted, which shows that the refusals do not stop the later keys.
  ini += "Key" + std::to_string(++n) + "=" + kTestKey + "\\\\Own\\\r\n";
  Prepare(ini);
  ui.ExpectMessage(kFailureQuestion, "警告", 0x34, IDYES);
  ExpectCompletion();
  Run();
  ui.Verify();
  EXPECT_TRUE(KeyThere(HKEY_CURRENT_USER, "SetupUninstallTop"));
  // The subkey is checked, because deleting the parent's contents would be as wrong as deleting
  // the parent.
  EXPECT_TRUE(KeyThere(HKEY_CURRENT_USER, "SetupUninstallTop2\\Below"));
  EXPECT_TRUE(KeyThere(HKEY_CLASSES_ROOT, "zzqtop"));
  EXPECT_TRUE(KeyThere(HKEY_USERS, ".DEFAULT"));
  EXPECT_FALSE(KeyThere(HKEY_CURRENT_USER, std::string(kTestKey) + "\\Own"));
  // The log repeats the keys as recorded and in their order; the exact match also shows that the
  // deleted sixth key left no entry.
  std::string expected;
  for (const char* key : kept)
    expected += "<Registry> " + std::string(key) + "\r\nルートまたはその直下のキーのため，削除しませんでした．\r\n\r\n";
  EXPECT_EQ(expected, g_logText);
}

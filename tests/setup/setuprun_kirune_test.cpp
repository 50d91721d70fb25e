// Whole setup runs from the wizard: a small description, a private install folder, the real
// progress window, and the scripted seam for every question.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cl/registry.h"
#include "startup_fixture.h"
#include "uIniFile.h"

namespace {

// Also true for a folder, since any valid attributes count.
bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The waits of the run; the log page's 200 ms wait presses its "続行(&C)" button.
void WaitAndGoOn(DWORD ms) {
  RecordDelay(ms);
  // Stands in for the user, for whom the log page waits in steps of 200 ms. Leaving the page
  // disables the button, so the Enabled test keeps later waits from pressing it again.
  if (ms == 200 && frmMain && frmMain->btnEvent.Enabled()) frmMain->btnEvent.Click();
}

// The seam, running an action (such as the abort button) when a given question is asked.
class ActingDialogs : public cl::ScriptedDialogs {
 public:
  // Compared with the whole message, so it has to be the same string that is passed to the
  // expectation.
  std::string OnText;
  std::function<void()> Action;
  int MessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    // The scripted answer is fetched first, which uses up this expectation before the action
    // raises questions of its own.
    const int answer = ScriptedDialogs::MessageBox(text, caption, style);
    if (text == OnText && Action) {
      // The action can open further messages and so enter this method again. Clearing the member
      // before the call makes it run once, and the local copy keeps the function alive while it
      // runs.
      auto act = Action;
      Action = nullptr;
      act();
    }
    return answer;
  }
};

class SetupRunTest : public StartUpTest {
 protected:
  // target has to stand above app, whose initialiser calls target.Path(); members are initialised
  // in the order of their declaration.
  TempFolder work, target, desk;
  std::string app = target.Path();
  // The process number keeps two test processes from sharing registry keys. The extension takes
  // only its last three digits: process 12345 uses "tsq345".
  const std::string id = "SetupRunTest" + std::to_string(::GetCurrentProcessId());
  const std::string userKey = "Software\\" + id;
  const std::string ext = "tsq" + std::to_string(::GetCurrentProcessId() % 1000);

  SetupRunTest() {
    WorkFolder = work.Path();
    WorkIni = work.File("SETUP.INI");
    PathMacroValues[pmDsk] = desk.Path();
    UnSetupTitle = "Run Test";
    ProgramId = id;
    SetupSpeed = 0;
    // With no page pending, a test can start the run directly without walking through the wizard.
    TitlePending = SelectTypePending = EulaPending = ReadmePending = false;
    Delay = WaitAndGoOn;
    // The file that the run installs as the uninstaller UNTS200X.EXE; the tests recognise it by
    // this content.
    work.Write("SETUPB.EXE", "installer copy");
    exe.Write("A.TXT", "alpha");
    exe.Write("B.TXT", "beta");
    w->txtFolder.SetText(app);
  }
  // Runs after a failed assertion too, so the keys made in the real registry do not outlive the
  // test. A new test that writes elsewhere in the registry has to add its key here.
  ~SetupRunTest() override {
    cl::Registry user(HKEY_CURRENT_USER);
    user.DeleteKey(userKey);
    cl::Registry machine(HKEY_LOCAL_MACHINE);
    machine.DeleteKey(UninstallKeyPath(id));
    cl::Registry classes(HKEY_CLASSES_ROOT);
    classes.DeleteKey("." + ext);
    classes.DeleteKey(ext + "_auto_file");
  }
  void Description(const std::string& text) { work.Write("SETUP.INI", text); }
  // An absent key and an empty value both read as "". A test that must tell them apart calls
  // ReadIniString with a default of its own.
  std::string UnSetup(const std::string& section, const std::string& key) {
    return ReadIniString(section, key, "", app + "UNSETUP.INI");
  }
};

}  // namespace

TEST_F(SetupRunTest, WholeRunInstallsAndRecordsEverything) {
  // One entry of nearly every kind, each with a visible result further down. Two are meant to
  // leave no file: B.TXT because of /W, and the (Sup) shortcut because its box is cleared below.
  Description("[Title]\r\nUnSetupKey=" + id + "\r\nUnSetupDisplay=Run Test Display\r\n"
              "[Extend]\r\nUnSetupOption=1,0\r\n"
              "[MakeFolder]\r\nFolder1=(App)DATA\r\n"
              "[CopyFile]\r\nFile1=(App)\\A.TXT\r\nFile2=(App)DATA\\B.TXT,/W\r\nFile3=(App)DATA\\B.TXT|B2.TXT\r\n"
              "[ShortCut]\r\nMake1=(App)A.TXT\r\nName1=(Dsk)Tool\r\nMake2=(App)A.TXT\r\nName2=(Sup)Skipped\r\n"
              "[Registry]\r\nKey1=" + userKey + "\r\nName1=Folder\r\nValue1=(Str)(App)\r\n"
              "Key2=(Cuser)\\" + userKey + "\\Sub\\\r\nName2=Count\r\nValue2=(Dwd)42\r\n"
              "[IniFile]\r\nData1=Sec,Path,(App)A.TXT,(App)APP.INI\r\n"
              "[DeleteRegistry]\r\nKey1=" + userKey + "\r\n"
              "[AddDeleteFile]\r\nFile1=(App)*.LOG\r\n"
              "[Relate]\r\nName2=" + ext + "\r\nFile2=open,(App)A.TXT,/o,%1,3\r\n"
              "[ExecuteFile]\r\nFile=(App)A.TXT,-v\r\n");
  w->chkSCutDesktop.SetChecked(true);
  w->chkSCutStartUp.SetChecked(false);
  ui.ExpectMessage("拡張子 *." + ext + " を\r\n" + app + "A.TXT\r\nに関連付けします．よろしいですか？",
                   "関連付けの確認", 0x24, IDYES);
  ui.ExpectMessage("セットアップが完了しました．\r\n\r\nプログラムのアンセットアップ(アンインストール)は，\r\n"
                   "「アプリケーションの追加と削除」から行ってください．",
                   "完了", 0x40, IDOK);
  // The part after the comma in the [ExecuteFile] entry is passed on as the parameters.
  // ShellExecute reports success with a value above 32.
  ui.ExpectCustom("ShellExecute", app + "A.TXT|-v", 42);

  w->btnEvent.SetCaption("セットアップ開始(&S)");  // the option page's main button starts the run
  w->btnEventClick(w->btnEvent);

  // Folders, files, the shortcut, registry values and the INI entry.
  EXPECT_EQ("alpha", target.Read("A.TXT"));
  EXPECT_FALSE(Exists(app + "DATA\\B.TXT"));  // "/W": never copied, still recorded
  EXPECT_EQ("beta", target.Read("DATA\\B2.TXT"));
  EXPECT_TRUE(Exists(desk.File("Tool.lnk")));
  EXPECT_FALSE(Exists(PathMacroValues[pmSup] + "Skipped.lnk"));
  {
    cl::Registry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly(userKey));
    EXPECT_EQ(app, reg.ReadString("Folder"));
    cl::Registry sub(HKEY_CURRENT_USER);
    // The description writes this key with a closing backslash and with the root in front; both
    // have to be gone from the key that is created.
    ASSERT_TRUE(sub.OpenKeyReadOnly(userKey + "\\Sub"));
    // Read through the API itself because the type matters here: (Dwd) must store a REG_DWORD and
    // not the text "42".
    DWORD count = 0, size = sizeof count, type = 0;
    EXPECT_EQ(ERROR_SUCCESS, ::RegQueryValueExA(sub.CurrentKey(), "Count", nullptr, &type,
                                                reinterpret_cast<BYTE*>(&count), &size));
    EXPECT_EQ(DWORD(REG_DWORD), type);
    EXPECT_EQ(42u, count);
  }
  EXPECT_EQ(app + "A.TXT", ReadIniString("Sec", "Path", "", app + "APP.INI"));
  // The confirmed association, its earlier (empty) value kept in a restore slot.
  const struct { std::string key, value; } classes[] = {
      {"." + ext, ext + "_auto_file"},
      {ext + "_auto_file", ext + " File"},
      {ext + "_auto_file\\DefaultIcon", app + "A.TXT,3"},
      {ext + "_auto_file\\shell\\open\\command", app + "A.TXT /o %1"},
  };
  // The [Relate] entry splits at its commas into verb, program, two arguments and the icon number,
  // so "3" ends up in DefaultIcon and "/o %1" in the command. It has number 2 without a number 1,
  // so a gap does not end the reading here as it does for folders.
  for (const auto& c : classes) {
    cl::Registry reg(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKeyReadOnly(c.key)) << c.key;
    EXPECT_EQ(c.value, reg.ReadString("")) << c.key;
  }

  // The uninstaller, the remembered folder, the uninstall information and the Windows entry.
  EXPECT_EQ("installer copy", win.Read("UNTS200X.EXE"));
  EXPECT_EQ(app, ReadIniString(id, "Folder", "", win.File("TASET98.INI")));
  // The empty Folder2 and shortcut File2 show where those lists end. In RestoreRelate nothing
  // follows the comma, because the extension had no earlier value to restore.
  const struct { const char* section; const char* key; std::string value; } entries[] = {
      {"Title", "UnSetup", "Run Test"},
      {"SetupFolder", "Folder", app},
      {"DeleteFolder", "Folder1", app + "DATA\\"},
      {"DeleteFolder", "Folder2", ""},
      {"DeleteFile", "File1", app + "A.TXT"},
      {"DeleteFile", "File2", app + "DATA\\B.TXT,/W"},
      {"DeleteFile", "File3", app + "DATA\\B2.TXT"},
      {"DeleteFile", "File4", app + "UNSETUP.INI"},
      {"DeleteShortCut", "File1", desk.File("Tool.lnk")},
      {"DeleteShortCut", "File2", ""},
      {"DeleteRegistry", "Key1", userKey},
      {"AddDeleteFile", "File1", app + "*.LOG"},
      {"RestoreRelate", "Key1", ext + ","},
      {"UnSetupOption", "CheckBox", "1,0"},
      {"UnSetupRegistryKey", "Key", UninstallKeyPath(id)},
      {"ProgramID", "ID", id},
  };
  for (const auto& e : entries) EXPECT_EQ(e.value, UnSetup(e.section, e.key)) << e.section << " " << e.key;
  {
    cl::Registry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly(UninstallKeyPath(id)));
    EXPECT_EQ("Run Test Display", reg.ReadString("DisplayName"));
    // The path of the information file is quoted, since an install folder may contain spaces and
    // the uninstaller has to get it as one argument.
    EXPECT_EQ(win.File("UNTS200X.EXE") + " \"" + app + "UNSETUP.INI\"", reg.ReadString("UninstallString"));
  }

  // The end: the work is finished and the wizard's modal loop ends.
  EXPECT_EQ("セットアップが完了しました．", status->lblMessage.Caption());
  EXPECT_FALSE(status->btnAbort.Enabled());
  EXPECT_FALSE(status->Visible());
  EXPECT_TRUE(b->Enabled());
  // A non-zero result ends a modal form; the refused folders further down leave it at 0, and the
  // wizard stays open.
  EXPECT_EQ(1, w->ModalResult());
  EXPECT_FALSE(RebootNeeded);
  EXPECT_FALSE(w->btnEnd.Visible());
  // Once the end button is hidden, the remaining button moves to the middle of the window.
  EXPECT_EQ((w->ClientWidth() - w->btnEvent.Width()) / 2, w->btnEvent.Left());
}

TEST_F(SetupRunTest, AbortDuringTheCopyingRecordsNothing) {
  Description("[Title]\r\nUnSetupKey=" + id + "\r\n[CopyFile]\r\nFile1=(App)\\A.TXT\r\nFile2=(App)\\B.TXT\r\n"
              "[Registry]\r\nKey1=" + userKey + "\r\nName1=X\r\nValue1=(Str)x\r\n");
  // The existing file together with the cleared overwrite box brings up the question during which
  // the abort button is pressed.
  target.Write("A.TXT", "old");
  w->chkOverWrite.SetChecked(false);
  target.Write("UNSETUP.INI", "[SetupFolder]\r\nFolder=earlier\r\n");
  ActingDialogs acting;
  const std::string overwrite = app + "A.TXT\r\n\r\nこのファイルは既に存在します．\r\n上書きしてもよろしいですか？";
  acting.ExpectMessage(overwrite, "上書き確認", 0x24, IDYES);
  // The expectations stand in the order of the calls: the overwrite question, then the
  // confirmation raised by the click inside it, then the notice that the run has ended.
  acting.ExpectMessageText("ここでセットアップを中断すると，すでにコピー済みのファイルは削除されません．\r"
                           "一度，セットアップを完了してから，アンセットアップ(アンインストール)することをおすすめします．\r\r"
                           "本当にセットアップを中断しますか？",
                           IDYES);
  acting.ExpectMessageText("セットアップを中断しました．", IDOK);
  acting.OnText = overwrite;
  // The click comes while the overwrite question is still being answered. Its Yes still holds, so
  // A.TXT is copied, and the abort takes effect before B.TXT.
  acting.Action = [this] { status->btnAbort.Click(); };

  w->RunSetup();

  EXPECT_EQ("alpha", target.Read("A.TXT"));   // what was copied stays
  EXPECT_FALSE(Exists(app + "B.TXT"));         // the rest is not done
  // The information of the earlier installation must stay byte for byte, because its uninstaller
  // still needs it.
  EXPECT_EQ("[SetupFolder]\r\nFolder=earlier\r\n", target.Read("UNSETUP.INI"));
  EXPECT_FALSE(Exists(win.File("UNTS200X.EXE")));
  EXPECT_FALSE(Exists(win.File("TASET98.INI")));
  cl::Registry reg(HKEY_CURRENT_USER);
  EXPECT_FALSE(reg.KeyExists(userKey));
  cl::Registry machine(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(machine.KeyExists(UninstallKeyPath(id)));
  EXPECT_FALSE(RebootNeeded);
  EXPECT_FALSE(w->Enabled());
}

TEST_F(SetupRunTest, FailedStepIsShownOnTheLogPageOfASetupOnlyRun) {
  // The ending "Setup Only." makes the run leave out the uninstall information, and the completion
  // message below lacks the hint about uninstalling.
  UnSetupTitle = "Tool Setup Only.";
  ProgramId = "";
  Description("[Title]\r\nUnSetupKey=" + id + "\r\n[CopyFile]\r\nFile1=(App)\\A.TXT\r\nFile2=(App)\\MISSING.TXT\r\n"
              "[Relate]\r\nName1=" + ext + ",Test File\r\nFile1=open,C:\\Tools\\My Tool.exe,%1\r\n");
  ui.ExpectMessage("拡張子 *." + ext + " を\r\nC:\\Tools\\My Tool.exe\r\nに関連付けします．よろしいですか？",
                   "関連付けの確認", 0x24, IDNO);
  // This question appears only when the failure log has entries; a Yes opens the log page, which
  // WaitAndGoOn then leaves.
  ui.ExpectMessage("フォルダの作成・ファイルのコピーで，一部の処理が失敗しました．\r\n詳細を表示しますか？", "警告",
                   0x34, IDYES);
  ui.ExpectMessage("セットアップが完了しました．", "完了", 0x40, IDOK);

  w->RunSetup();

  // The log page reuses the frame and the text box of the readme page, so the failures are read
  // from those controls.
  EXPECT_EQ("作成・コピー処理失敗　詳細表示", w->fraReadme.Caption());
  EXPECT_EQ("<File> " + exe.File("MISSING.TXT") + "\r\nコピー元のファイルが見つかりません．\r\n\r\n",
            w->txtReadme.Text());
  EXPECT_FALSE(w->btnEvent.Enabled());  // the log page was left with its button
  EXPECT_FALSE(w->Visible());
  EXPECT_EQ("alpha", target.Read("A.TXT"));
  // A declined association writes nothing.
  cl::Registry classes(HKEY_CLASSES_ROOT);
  EXPECT_FALSE(classes.KeyExists("." + ext));
  // "Setup Only.": the uninstaller is still installed, nothing else is recorded.
  EXPECT_EQ("installer copy", win.Read("UNTS200X.EXE"));
  EXPECT_FALSE(Exists(win.File("TASET98.INI")));  // no program identifier
  EXPECT_FALSE(Exists(app + "UNSETUP.INI"));
  cl::Registry machine(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(machine.KeyExists(UninstallKeyPath(id)));
  EXPECT_EQ(1, w->ModalResult());
}

TEST_F(SetupRunTest, RegistryErrorIsReportedAndEndsTheInstaller) {
  // Windows limits one key name to 255 characters, so creating this one fails for any user and
  // with any rights.
  const std::string badKey = "Software\\" + std::string(300, 'k');  // longer than a key name may be
  Description("[Title]\r\nUnSetupKey=" + id + "\r\n[CopyFile]\r\nFile1=(App)\\A.TXT\r\n"
              "[Registry]\r\nKey1=" + badKey + "\r\nName1=X\r\nValue1=(Str)x\r\n");
  ui.ExpectMessageText("Failed to create key " + badKey, IDOK);

  w->RunSetup();

  // Files are copied before registry values are written, so the error leaves the copied file in
  // place.
  EXPECT_EQ("alpha", target.Read("A.TXT"));
  EXPECT_FALSE(Exists(app + "UNSETUP.INI"));  // the rest of the run is not done
  EXPECT_FALSE(Exists(win.File("UNTS200X.EXE")));
  EXPECT_TRUE(b->Enabled());                   // and the installer can end
  // The same result as after a complete run, so it alone does not tell success from failure.
  EXPECT_EQ(1, w->ModalResult());
}

namespace {
// Shared by the runs that record uninstall information and therefore tell the user where to
// uninstall.
const char* const kCompletionWithHint =
    "セットアップが完了しました．\r\n\r\nプログラムのアンセットアップ(アンインストール)は，\r\n"
    "「アプリケーションの追加と削除」から行ってください．";
}  // namespace

TEST_F(SetupRunTest, EmptyUninstallEntryNameMakesNoEntry) {
  // No UnSetup title and no UnSetupKey: the entry would be the Uninstall key itself.
  UnSetupTitle = "";
  Description("[CopyFile]\r\nFile1=(App)\\A.TXT\r\n");
  // The refused entry goes into the same failure log as folders and files, hence the wording of
  // this warning.
  ui.ExpectMessage("フォルダの作成・ファイルのコピーで，一部の処理が失敗しました．\r\n詳細を表示しますか？", "警告",
                   0x34, IDYES);
  ui.ExpectMessage(kCompletionWithHint, "完了", 0x40, IDOK);

  w->RunSetup();

  ui.Verify();
  EXPECT_EQ("<Registry> HKEY_LOCAL_MACHINE\\" + UninstallKeyPath("") +
                "\r\nアンセットアップ情報のキー名が空または正しくないため，"
                "「アプリケーションの追加と削除」への登録を行いませんでした．\r\n\r\n",
            w->txtReadme.Text());
  EXPECT_EQ("alpha", target.Read("A.TXT"));
  EXPECT_EQ(app, UnSetup("SetupFolder", "Folder"));
  EXPECT_EQ("<none>", ReadIniString("UnSetupRegistryKey", "Key", "<none>", app + "UNSETUP.INI"));
  cl::Registry machine(HKEY_LOCAL_MACHINE);
  // This is the common parent of all uninstall entries and exists on every Windows. The two values
  // would have landed directly in it if the empty name had been used.
  ASSERT_TRUE(machine.OpenKeyReadOnly(UninstallKeyPath("")));
  EXPECT_FALSE(machine.ValueExists("DisplayName"));
  EXPECT_FALSE(machine.ValueExists("UninstallString"));
}

TEST_F(SetupRunTest, InstallFolderThatCannotBeUninstalledIsRefused) {
  Description("[Title]\r\nUnSetupKey=" + id + "\r\n[CopyFile]\r\nFile1=(App)\\A.TXT\r\n");
  // The list holds an empty name, paths without a drive, a drive with and without its backslash, a
  // root hidden behind "\.\" and the root of a share. Uninstalling removes what lies in the
  // recorded folder, so a root must not get that far.
  for (const char* folder : {"", "\\", "relative\\dir\\", "C:", "C:\\", "c:\\.\\", "\\\\server\\share\\"}) {
    SCOPED_TRACE(folder);
    w->txtFolder.SetText(folder);
    ui.ExpectMessage(InstallFolderRefusedText, "警告", MB_ICONWARNING, IDOK);
    w->RunSetup();
    // Checked in each round, so a warning that does not appear is reported for its own folder and
    // not made up for by the next.
    ui.Verify();
    EXPECT_FALSE(status->Visible());
    EXPECT_EQ(0, w->ModalResult());
  }
  EXPECT_FALSE(Exists(app + "A.TXT"));
  EXPECT_FALSE(Exists(win.File("UNTS200X.EXE")));
}

TEST_F(SetupRunTest, InstallFolderIsRecordedNormalised) {
  Description("[Title]\r\nUnSetupKey=" + id + "\r\n[CopyFile]\r\nFile1=(App)\\A.TXT\r\n");
  // The name "sub" is cancelled by "..", "." is dropped and the doubled backslash shrinks to one,
  // which leaves exactly app. The folder "sub" is never created.
  w->txtFolder.SetText(app + "sub\\..\\.\\\\");
  ui.ExpectMessage(kCompletionWithHint, "完了", 0x40, IDOK);
  w->RunSetup();
  ui.Verify();
  EXPECT_EQ("alpha", target.Read("A.TXT"));
  EXPECT_EQ(app, UnSetup("SetupFolder", "Folder"));
  // A.TXT is File1, so the information file comes second, also under the normalised path.
  EXPECT_EQ(app + "UNSETUP.INI", UnSetup("DeleteFile", "File2"));
}

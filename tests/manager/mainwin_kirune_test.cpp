// The main window's commands, driven in-process with the real forms.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ChildWin.h"
#include "FileNames.h"
#include "Control.h"
#include "Main.h"
#include "Message.h"
#include "scripted_dialogs.h"

namespace {

// This is the real key of the user running the tests, apart from the cases that redirect
// HKEY_CURRENT_USER. Values written here outlive the process, so tests set or remove what they
// depend on.
const char* const kKey = "Software\\Pyk\\Kirune";

// The two markers keep a missing key and a missing value apart from a value that is present but
// empty, which several tests expect.
std::string ReadValue(const char* name) {
  cl::Registry reg(HKEY_CURRENT_USER);
  if (!reg.OpenKey(kKey, false)) return "<no key>";
  if (!reg.ValueExists(name)) return "<none>";
  return reg.ReadString(name);
}

// Creates the key when needed. A failed ASSERT leaves just this helper, so the calling test
// carries on with the value unwritten.
void WriteValue(const char* name, const std::string& value) {
  cl::Registry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString(name, value);
}

// Opens without creating, so removing a value under a missing key does nothing and leaves no key
// behind.
void RemoveValue(const char* name) {
  cl::Registry reg(HKEY_CURRENT_USER);
  if (reg.OpenKey(kKey, false)) reg.DeleteValue(name);
}

// Shared by all fixtures in the process. It drives the clean-up, and its size is part of the next
// folder's name.
std::vector<std::string> madeFolders;

std::string TempFolder() {
  char base[MAX_PATH];
  ::GetTempPathA(MAX_PATH, base);
  // The tick count can be the same for two quick calls, so the index is what tells the folders of
  // one test apart. The path has no trailing backslash, and callers add "\\" themselves.
  std::string dir = std::string(base) + "mainwin_" + std::to_string(::GetCurrentProcessId()) + "_" +
                    std::to_string(::GetTickCount()) + "_" + std::to_string(madeFolders.size());
  ::CreateDirectoryA(dir.c_str(), nullptr);
  madeFolders.push_back(dir);
  return dir;
}

// Removes the folders the test made, with what is in them.
void RemoveTempFolders() {
  for (const std::string& dir : madeFolders) {
    std::error_code ignored;
    // The error_code overload does not throw, so a folder that is still in use cannot break the
    // tear-down.
    std::filesystem::remove_all(dir, ignored);
  }
  madeFolders.clear();
}

// Binary mode keeps the byte count exact for the size checks. A file that cannot be opened reads
// as an empty string, so a missing file shows up as a failed comparison.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// HKEY_CURRENT_USER seen through a volatile stand-in for this process: a stored key cannot be
// created under it, so "Software" can be neither opened nor created. With companionAtRoot the
// stand-in holds Pyk\\Kirune (with the given values) beside the missing Software.
class UnreachableSoftware {
  // Deletes sub of key with everything under it.
  static void DeleteTree(HKEY key, const char* sub) {
    HKEY k;
    if (::RegOpenKeyExA(key, sub, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
    char name[256];
    DWORD n = sizeof name;
    // Index 0 is asked for again after each deletion because the remaining subkeys move down.
    // Counting upwards would skip some. The subkeys go first, since RegDeleteKey refuses a key
    // that still has any.
    while (::RegEnumKeyExA(k, 0, name, &n, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
      DeleteTree(k, name);
      // The call replaced n with the length of the name it returned, so the full buffer size has
      // to be restored.
      n = sizeof name;
    }
    ::RegCloseKey(k);
    ::RegDeleteKeyA(key, sub);
  }

 public:
  explicit UnreachableSoftware(bool companionAtRoot, const std::vector<std::pair<const char*, const char*>>& values = {}) {
    name_ = "mgr_volatile_" + std::to_string(::GetCurrentProcessId());
    DeleteTree(HKEY_CURRENT_USER, name_.c_str());
    EXPECT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                               KEY_ALL_ACCESS, nullptr, &root_, nullptr));
    if (companionAtRoot) {
      HKEY key;
      EXPECT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(root_, "Pyk\\Kirune", 0, nullptr, REG_OPTION_VOLATILE,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
      for (const auto& v : values)
        ::RegSetValueExA(key, v.first, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.second), DWORD(std::strlen(v.second) + 1));
      ::RegCloseKey(key);
    }
    EXPECT_EQ(ERROR_SUCCESS, ::RegOverridePredefKey(HKEY_CURRENT_USER, root_));
  }
  ~UnreachableSoftware() {
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    ::RegCloseKey(root_);
    DeleteTree(HKEY_CURRENT_USER, name_.c_str());
  }
  // Subkeys and values of the stand-in, as "key" and "key|value" lines.
  std::vector<std::string> Contents() const { return List(root_, ""); }

 private:
  // Lists the values of a key, then each subkey followed by its own contents. With the companion
  // present this gives "Pyk", then "Pyk\Kirune", then lines such as "Pyk\Kirune|adm".
  static std::vector<std::string> List(HKEY key, const std::string& path) {
    std::vector<std::string> out;
    char name[256];
    for (DWORD i = 0;; ++i) {
      DWORD n = sizeof name;
      if (::RegEnumValueA(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      out.push_back(path + "|" + name);
    }
    for (DWORD i = 0;; ++i) {
      DWORD n = sizeof name;
      if (::RegEnumKeyExA(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      // The root has an empty path, so its subkeys are listed without a leading backslash.
      const std::string sub = path.empty() ? name : path + "\\" + name;
      out.push_back(sub);
      HKEY child;
      if (::RegOpenKeyExA(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
        for (const std::string& line : List(child, sub)) out.push_back(line);
        ::RegCloseKey(child);
      }
    }
    return out;
  }
  std::string name_;
  HKEY root_ = nullptr;
};

// The six start-up forms in a fresh application, the main window shown with a known
// companion folder so that the first show asks nothing.
class MainWindowTest : public ::testing::Test {
 protected:
  // SetupRoot is written before the main window is shown, since a known folder is what keeps the
  // first show from opening dialogs that no test has scripted. The forms are reached through
  // globals such as MainForm once CreateManagerForms has run.
  void SetUp() override {
    WriteValue("SetupRoot", "C:\\kirune");
    app_ = std::make_unique<cl::Application>();
    CreateManagerForms(*app_);
    MainForm->Show();
    app_->ProcessMessages();
    folder_ = TempFolder();
  }
  // The forms go while the application still exists, and the globals are cleared before the next
  // test makes new forms. Verify follows, so it also covers anything the closing brought up.
  // Folders go last, when no window can be using a file in them.
  void TearDown() override {
    app_->DestroyForms();
    ForgetManagerForms();
    app_.reset();
    ui_.Verify();
    RemoveTempFolders();
  }
  // Messages are processed before the active window is read, so that the new window has settled as
  // the active one. The reference is good until that window closes.
  TMDIChild& NewName() {
    MainForm->mNewName.Click();
    app_->ProcessMessages();
    return *MainForm->ActiveSealWindow();
  }
  TMDIChild& NewDate() {
    MainForm->mNewDate.Click();
    app_->ProcessMessages();
    return *MainForm->ActiveSealWindow();
  }
  int SealWindows() const { return MainForm->MDIChildCount(); }

  cl::ScriptedDialogs ui_;
  std::unique_ptr<cl::Application> app_;
  std::string folder_;
};

TEST_F(MainWindowTest, StartsWithTheFormsInOrderAndTheWindowCommandsDisabled) {
  ASSERT_EQ(6, app_->FormCount());
  EXPECT_EQ(MainForm, app_->MainForm());
  EXPECT_EQ("霧音印影ﾏﾈｰｼﾞｬｰ", app_->Title());
  EXPECT_EQ("kirunmgr.hlp", app_->HelpFile());
  EXPECT_EQ("霧音印影マネージャー", MainForm->Caption());
  for (cl::MenuItem* item : {&MainForm->FileCloseItem, &MainForm->FileSaveItem, &MainForm->FileSaveAsItem,
                             &MainForm->WindowCascadeItem, &MainForm->WindowTileItem,
                             &MainForm->WindowArrangeItem, &MainForm->WindowMinimizeItem})
    EXPECT_FALSE(item->Enabled()) << item->Caption();
  EXPECT_FALSE(MainForm->CopyItem.Enabled());
  EXPECT_FALSE(MainForm->mReplica.Enabled());
  EXPECT_FALSE(MainForm->PasteBtn.Enabled());
  // The menu item and the tool button for paste differ here: PasteItem is enabled with no seal
  // window open, PasteBtn is not.
  EXPECT_TRUE(MainForm->PasteItem.Enabled());
  EXPECT_FALSE(MainForm->CutItem.Visible());
  // A known companion folder: found, imports enabled, register waits for a window.
  EXPECT_TRUE(MainForm->KiruneFound);
  EXPECT_EQ("C:\\kirune", MainForm->KiruneFolder);
  EXPECT_TRUE(MainForm->mCurrent.Enabled());
  EXPECT_TRUE(MainForm->m083.Enabled());
  EXPECT_FALSE(MainForm->mRegist.Enabled());
  // The palette is collapsed and placed at the main window's right edge.
  EXPECT_TRUE(ControlForm->Visible());
  EXPECT_EQ(2, ControlForm->ClientHeight());
  EXPECT_EQ(ControlForm->Panel1.Width() + 4, ControlForm->ClientWidth());
  EXPECT_EQ(MainForm->Top() + 75, ControlForm->Top());
  // The palette keeps 7 pixels from the right edge. With the main window at 100, 800 wide, and a
  // palette 200 wide, its left is 100 + 800 - 200 - 7 = 693.
  EXPECT_EQ(MainForm->Left() + MainForm->Width() - ControlForm->Width() - 7, ControlForm->Left());
}

TEST_F(MainWindowTest, EnableTableFollowsTheActiveSealWindow) {
  TMDIChild& name = NewName();
  EXPECT_EQ(1, SealWindows());
  // The palette's ChildForm follows the active seal window, and goes back to null when the last
  // one closes.
  EXPECT_EQ(&name, ControlForm->ChildForm);
  for (cl::MenuItem* item : {&MainForm->FileCloseItem, &MainForm->FileSaveItem, &MainForm->FileSaveAsItem,
                             &MainForm->WindowCascadeItem, &MainForm->WindowMinimizeItem, &MainForm->mRegist})
    EXPECT_TRUE(item->Enabled()) << item->Caption();
  EXPECT_TRUE(MainForm->SaveBtn.Enabled());
  EXPECT_TRUE(MainForm->sbToKirune.Enabled());
  EXPECT_FALSE(MainForm->CopyItem.Enabled());
  EXPECT_TRUE(MainForm->mReplica.Enabled());
  EXPECT_TRUE(MainForm->PasteBtn.Enabled());

  // The window behind name is closed by this command, so name is not touched in the rest of the
  // test.
  MainForm->FileCloseItem.Click();
  app_->ProcessMessages();
  EXPECT_EQ(0, SealWindows());
  EXPECT_EQ(nullptr, ControlForm->ChildForm);
  EXPECT_EQ(2, ControlForm->ClientHeight());
  EXPECT_FALSE(MainForm->FileSaveItem.Enabled());
  EXPECT_FALSE(MainForm->mRegist.Enabled());
  EXPECT_FALSE(MainForm->sbToKirune.Enabled());
  // Duplicate stays enabled after the last window closed, and then does nothing.
  EXPECT_TRUE(MainForm->mReplica.Enabled());
  MainForm->mReplica.Click();
  app_->ProcessMessages();
  EXPECT_EQ(0, SealWindows());
}

TEST_F(MainWindowTest, NewSealsStartWithTheDefaultRecords) {
  TMDIChild& name = NewName();
  EXPECT_EQ("新規認印", name.Caption());
  EXPECT_EQ(1, name.Kind);
  EXPECT_TRUE(name.FileName.empty());
  // The expected record starts as all zeros and is compared as raw memory, so unused text tails
  // and fields not set below must be zero in the window's record too.
  TNameStamp n{};
  std::memcpy(n.Text1, "名", 2);
  std::memcpy(n.Text2, "字", 2);
  // Lengths are bytes in a double-byte code page: four wide characters and one plain space make 4
  // x 2 + 1 = 9. The terminating zero comes from the cleared record.
  std::memcpy(n.FontName, "ＭＳ 明朝", 9);
  n.FontStyle = 1;
  n.FontSize = 76;
  n.StampSize = 117;
  n.StampColor = 255;
  n.LineWidth = 4;
  n.CircleParameter = 100;
  EXPECT_EQ(0, std::memcmp(&n, &name.NameStamp, sizeof n));
  // The extension record of a name seal repeats the font name, style and size of the main record.
  TNameStampEx nx{};
  std::memcpy(nx.ExFontName, "ＭＳ 明朝", 9);
  nx.ExFontStyle = 1;
  nx.ExFontSize = 76;
  EXPECT_EQ(0, std::memcmp(&nx, &name.NameStampEx, sizeof nx));
  EXPECT_EQ(297, name.ClientWidth());
  EXPECT_EQ(297, name.ClientHeight());

  TMDIChild& date = NewDate();
  EXPECT_EQ("新規日付印", date.Caption());
  EXPECT_EQ(2, date.Kind);
  TDateStamp d{};
  std::memcpy(d.Text1, "組織", 4);
  std::memcpy(d.Text2, "名字", 4);
  std::memcpy(d.FontNameU, "ＭＳ 明朝", 9);
  // Two wide letters, a space and four wide kana give 4 + 1 + 8 = 13 bytes.
  std::memcpy(d.FontNameM, "ＭＳ ゴシック", 13);
  std::memcpy(d.FontNameL, "ＭＳ 明朝", 9);
  d.FontStyleU = d.FontStyleM = d.FontStyleL = 1;
  d.FontSizeU = 46;
  d.FontSizeM = 36;
  d.FontSizeL = 48;
  d.StampSize = 115;
  d.StampColor = 255;
  d.LineWidth = 4;
  d.PositionU = 2;
  d.PositionL = -2;
  EXPECT_EQ(0, std::memcmp(&d, &date.DateStamp, sizeof d));
  // Unlike the name seal, a new date seal has an extension record that is zero throughout.
  TDateStampEx dx{};
  EXPECT_EQ(0, std::memcmp(&dx, &date.DateStampEx, sizeof dx));
  EXPECT_EQ(350, date.ClientWidth());
  EXPECT_EQ(2, SealWindows());
}

TEST_F(MainWindowTest, DuplicateCopiesKindAndRecordsButNotTheFile) {
  TMDIChild& name = NewName();
  // Text3 and OffsetX are moved away from their defaults, so a fresh window with default records
  // could not pass for a copy. The file name is set to show that it is left behind.
  std::strcpy(name.NameStamp.Text3, "様");
  name.NameStamp.OffsetX = 7;
  name.FileName = "C:\\x.krn";
  MainForm->mReplica.Click();
  app_->ProcessMessages();
  ASSERT_EQ(2, SealWindows());
  TMDIChild* copy = MainForm->ActiveSealWindow();
  ASSERT_NE(&name, copy);
  EXPECT_EQ("新規認印", copy->Caption());
  EXPECT_EQ(1, copy->Kind);
  // With no file name the copy counts as new, so saving it cannot overwrite the file of the window
  // it came from.
  EXPECT_TRUE(copy->FileName.empty());
  EXPECT_EQ(0, std::memcmp(&name.NameStamp, &copy->NameStamp, sizeof(TNameStamp)));
  EXPECT_EQ(0, std::memcmp(&name.NameStampEx, &copy->NameStampEx, sizeof(TNameStampEx)));
}

TEST_F(MainWindowTest, SaveAsAddsTheKindsExtensionAndRenamesTheWindow) {
  struct Case {
    bool date;
    std::string typed, written;
  };
  // A bare "abc" becomes "abc.krn" for a name seal and "abc.krd" for a date seal, while "n.krn"
  // keeps its extension and does not get a second one.
  const Case cases[] = {{false, "abc", "abc.krn"}, {true, "abc", "abc.krd"}, {false, "n.krn", "n.krn"}};
  for (const Case& c : cases) {
    TMDIChild& w = c.date ? NewDate() : NewName();
    std::string typed = folder_ + "\\" + c.typed;
    // The script runs while the click is being handled. It first checks how the program prepared
    // the dialog, then fills in what a user would have typed. The empty FileName also shows that
    // the name from the previous pass is not carried over.
    ui_.ExpectSave([&](cl::SaveDialog& d) {
      EXPECT_EQ(c.date ? "日付印書式ﾌｧｲﾙ (*.krd)|*.krd" : "認印書式ﾌｧｲﾙ (*.krn)|*.krn", d.Filter);
      EXPECT_TRUE(d.FileName.empty());
      EXPECT_TRUE(d.Options & cl::ofOverwritePrompt);
      d.FileName = typed;
      d.FilterIndex = 1;
      return true;
    });
    // Save of a new seal runs Save As.
    MainForm->FileSaveItem.Click();
    const std::string path = folder_ + "\\" + c.written;
    EXPECT_EQ(path, w.Caption());
    EXPECT_EQ(path, w.FileName);
    // The size depends on the kind alone: 4320 bytes for a date seal and 1312 for a name seal.
    EXPECT_EQ(c.date ? 4320u : 1312u, ReadAll(path).size()) << path;
  }
}

TEST_F(MainWindowTest, SaveAsAsksBeforeReplacingTheCompletedName) {
  TMDIChild& w = NewName();
  const std::string target = folder_ + "\\abc.krn";
  { std::ofstream(target, std::ios::binary) << "old"; }
  // The dialog is given "abc", which does not exist, so its own overwrite prompt has nothing to
  // object to. The question about "abc.krn" can come only after the extension has been added.
  auto typeAbc = [&](cl::SaveDialog& d) {
    d.FileName = folder_ + "\\abc";
    return true;
  };
  ui_.ExpectSave(typeAbc).ExpectMessageText(target + " は既に存在します。\r\n上書きしますか?", IDNO);
  MainForm->FileSaveAsItem.Click();
  // Answering no leaves both the file and the window's caption as they were.
  EXPECT_EQ("old", ReadAll(target));
  EXPECT_EQ("新規認印", w.Caption());
  ui_.ExpectSave(typeAbc).ExpectMessageText(target + " は既に存在します。\r\n上書きしますか?", IDYES);
  MainForm->FileSaveAsItem.Click();
  EXPECT_EQ(1312u, ReadAll(target).size());
  EXPECT_EQ(target, w.Caption());
}

TEST_F(MainWindowTest, SaveOfAnOpenedFileWritesItsPathWithoutADialog) {
  TMDIChild& w = NewName();
  const std::string path = folder_ + "\\seal.krn";
  // Written directly through the window's own method, which gives the open command a valid file
  // without going through Save As.
  ASSERT_TRUE(w.WriteNameFile(path));
  ui_.ExpectOpen([&](cl::OpenDialog& d) {
    d.FileName = path;
    return true;
  });
  MainForm->FileOpenItem.Click();
  app_->ProcessMessages();
  TMDIChild* opened = MainForm->ActiveSealWindow();
  // Opening makes a window of its own instead of loading into the active one.
  ASSERT_NE(&w, opened);
  EXPECT_EQ(path, opened->Caption());
  std::strcpy(opened->NameStamp.Text1, "姓");
  MainForm->FileSaveItem.Click();  // no dialog expected
  // Text1 lies at the very start of the file, so its two-byte character is compared with the first
  // two bytes.
  EXPECT_EQ(0, std::memcmp(ReadAll(path).data(), "姓", 2));
}

TEST_F(MainWindowTest, FailedOpenClosesTheNewWindow) {
  ui_.ExpectOpen([&](cl::OpenDialog& d) {
      // No such file is created. The extension alone is enough for the refusal.
      d.FileName = folder_ + "\\x.jpeg";
      return true;
    })
      .ExpectMessage("ｻﾎﾟｰﾄされていないﾌｧｲﾙの種類です", "霧音印影ＭＧＲ", MB_OK, IDOK);
  MainForm->FileOpenItem.Click();
  app_->ProcessMessages();
  EXPECT_EQ(0, SealWindows());
  EXPECT_FALSE(MainForm->FileCloseItem.Enabled());
}

TEST_F(MainWindowTest, MinimiseAllMinimisesTheLastCreatedFirst) {
  TMDIChild& a = NewName();
  TMDIChild& b = NewDate();
  TMDIChild& c = NewName();
  // Creation order is a, b, c and the list order is now a, c, b. Since the two differ, the icon
  // positions can tell which one the command follows.
  a.BringToFront();  // the list is now a, c, b
  app_->ProcessMessages();
  ASSERT_EQ(&a, &MainForm->MDIChildren(0));
  MainForm->WindowMinimizeItem.Click();
  app_->ProcessMessages();
  for (int i = 0; i < SealWindows(); ++i)
    EXPECT_EQ(cl::WindowState::Minimized, MainForm->MDIChildren(i).WindowState());
  // Each minimised window takes the next free icon place, left to right: c first, a last,
  // whichever window was active.
  auto left = [](TMDIChild& w) {
    RECT r;
    ::GetWindowRect(w.Handle(), &r);
    return r.left;
  };
  EXPECT_LT(left(c), left(b));
  EXPECT_LT(left(b), left(a));
}

TEST_F(MainWindowTest, ToolButtonsDoWhatTheirMenuCommandsDo) {
  MainForm->sbNewName.Click();
  app_->ProcessMessages();
  ASSERT_EQ(1, SealWindows());
  EXPECT_EQ(1, MainForm->ActiveSealWindow()->Kind);
  MainForm->sbNewDate.Click();
  app_->ProcessMessages();
  ASSERT_EQ(2, SealWindows());
  TMDIChild& date = *MainForm->ActiveSealWindow();
  EXPECT_EQ(2, date.Kind);
  EXPECT_EQ("新規日付印", date.Caption());

  // PasteBtn duplicates the active seal window.
  std::strcpy(date.DateStamp.Text1, "経理");
  // Changed fields let the comparison below tell a duplicate from a new date seal with default
  // records.
  date.DateStamp.SpaceM = 3;
  MainForm->PasteBtn.Click();
  app_->ProcessMessages();
  ASSERT_EQ(3, SealWindows());
  TMDIChild& copy = *MainForm->ActiveSealWindow();
  ASSERT_NE(&date, &copy);
  EXPECT_EQ(2, copy.Kind);
  EXPECT_EQ("新規日付印", copy.Caption());
  EXPECT_EQ(0, std::memcmp(&date.DateStamp, &copy.DateStamp, sizeof(TDateStamp)));

  // OpenBtn asks for a file with the open dialog; cancelled, nothing opens.
  ui_.ExpectOpen([](cl::OpenDialog&) { return false; });
  MainForm->OpenBtn.Click();
  app_->ProcessMessages();
  // Checked here as well as in TearDown, so a dialog that did not appear is reported before the
  // program is closed.
  ui_.Verify();
  EXPECT_EQ(3, SealWindows());

  // ExitBtn closes the main window, which ends the program.
  MainForm->ExitBtn.Click();
  app_->ProcessMessages();
  // Closing hides the main window and marks the application as terminated. The form object still
  // exists and can be asked until TearDown destroys it.
  EXPECT_TRUE(app_->Terminated());
  EXPECT_FALSE(MainForm->Visible());
}

TEST_F(MainWindowTest, AboutBoxIsShownModally) {
  // The script answers in place of the modal loop: it inspects the form and returns the result
  // directly, so no button has to be pressed.
  ui_.ExpectModal([](cl::Form& form) {
    EXPECT_EQ("ﾊﾞｰｼﾞｮﾝ情報", form.Caption());
    EXPECT_EQ(317, form.ClientWidth());
    EXPECT_EQ(218, form.ClientHeight());
    return int(cl::mrOk);
  });
  MainForm->HelpAboutItem.Click();
}

// F1 pressed on the keyboard, in whatever window has the focus.
void PressF1(cl::Application& app) {
  // SendInput feeds the system's input queue, so the key goes to whatever has the focus and
  // arrives some time later. That is why the caller brings the main window to the foreground first
  // and why messages are pumped afterwards.
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_F1;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, keys, sizeof(INPUT));
  // Twenty rounds of 10 ms give the key press about 200 ms to arrive and be handled.
  for (int i = 0; i < 20; ++i) {
    ::Sleep(10);
    app.ProcessMessages();
  }
}

TEST_F(MainWindowTest, F1AsksForHelpContext1InTheMainWindowAndItsSealWindows) {
  ::SetForegroundWindow(MainForm->Handle());
  app_->ProcessMessages();
  ui_.ExpectCustom("WinHelp", "kirunmgr.hlp|1|1", 1);
  PressF1(*app_);
  // Settles the first key press before the second is scripted, so a late or missing call is not
  // credited to the seal window.
  ui_.Verify();
  NewDate();
  ui_.ExpectCustom("WinHelp", "kirunmgr.hlp|1|1", 1);
  PressF1(*app_);
}

TEST(MainWindowText, ImageInformationShowsTheColourCountOfTheType) {
  // Indexed by ColorType. Type 3, for example, ends the text with 色数[256], and types 5 to 7 share
  // one count.
  const int counts[] = {2, 16, 16, 256, 256, 1600000, 1600000, 1600000};
  for (int type = 0; type < 8; ++type) {
    TImageInfo info{};
    info.Width = 300;
    info.Height = 200;
    info.ColorType = type;
    EXPECT_EQ("画像情報 ： 横[300], 縦[200], 色数[" + std::to_string(counts[type]) + "]", ImageInfoText(info));
  }
}

TEST(MainWindowText, ExtensionIsTheLastDotOfTheFileName) {
  // Dots in folder names do not count, only the last dot of the name does, and the result is in
  // lower case. In code page 932 the second byte of 表 and of ソ has the value of a backslash, so a
  // search byte by byte could cut a path in the middle of a character.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\a\\abc", ""},          {"C:\\a\\abc.krn", ".krn"}, {"C:\\a.b\\abc", ""},
      {"abc.", "."},               {"x.tar.KRD", ".krd"},       {"C:\\表.dir\\ソ", ""},
      {"C:\\d\\表.krn", ".krn"}};
  for (const auto& c : cases) EXPECT_EQ(c.second, FileExtension(c.first)) << c.first;
  EXPECT_TRUE(SameText(".KRN", ".krn"));
  EXPECT_FALSE(SameText(".krn", ".krd"));
}

// ---- start-up policy ----

struct PolicyCase {
  const char* adm;     // nullptr: missing
  const char* policy;  // nullptr: missing
  bool refused;
};

TEST(StartupPolicy, RefusesOnlyForAdmOneAndALowerCaseTInTheTenthByte) {
  // Both conditions are exact. "adm" must be the text "1", so "1 " and "01" do not match, and the
  // t must be at index 9: "12345678t" has it at index 8. What follows the tenth byte is ignored.
  const PolicyCase cases[] = {
      {"1", "123456789t", true},   {"1", "123456789txyz", true}, {"1", "123456789T", false},
      {"1", "12345678t", false},   {"1 ", "123456789t", false},  {"01", "123456789t", false},
      {nullptr, "123456789t", false}, {"1", nullptr, false},     {"0", "123456789t", false},
  };
  for (const PolicyCase& c : cases) {
    // Both values are removed first, so a null entry really means missing and nothing carries over
    // from the previous case.
    RemoveValue("adm");
    RemoveValue("Policy01");
    if (c.adm) WriteValue("adm", c.adm);
    if (c.policy) WriteValue("Policy01", c.policy);
    EXPECT_EQ(c.refused, CheckStartupPolicy()) << (c.adm ? c.adm : "-") << " " << (c.policy ? c.policy : "-");
  }
  // The key belongs to the user's real registry, so the policy values are not left for later tests
  // or programs to find.
  RemoveValue("adm");
  RemoveValue("Policy01");
}

TEST(StartupPolicy, CreatesTheCompanionKeyAndToleratesNonStringValues) {
  cl::Registry reg(HKEY_CURRENT_USER);
  // This removes the whole branch, SetupRoot included. Tests that need that value write it
  // themselves.
  reg.DeleteKey("\\Software\\Pyk");
  EXPECT_FALSE(CheckStartupPolicy());
  EXPECT_TRUE(reg.KeyExists("\\Software\\Pyk\\Kirune"));
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key));
  // A DWORD of 1 is not the string "1", so it must neither refuse the start nor raise an error.
  DWORD one = 1;
  ::RegSetValueExA(key, "adm", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), sizeof one);
  ::RegCloseKey(key);
  EXPECT_FALSE(CheckStartupPolicy());
  RemoveValue("adm");
}

TEST(StartupPolicy, NeverReadsAKeyOutsideTheCompanionPath) {
  // Software can be neither opened nor created; a refusing policy under Pyk at the root is
  // another program's key and forbids nothing.
  for (bool atRoot : {false, true}) {
    // Created anew in each pass and destroyed at its end, which puts the real HKEY_CURRENT_USER
    // back before the next one. The values matter only when atRoot is true.
    UnreachableSoftware root(atRoot, {{"adm", "1"}, {"Policy01", "123456789t"}});
    EXPECT_FALSE(CheckStartupPolicy()) << atRoot;
    const std::vector<std::string> expected =
        atRoot ? std::vector<std::string>{"Pyk", "Pyk\\Kirune", "Pyk\\Kirune|adm", "Pyk\\Kirune|Policy01"}
               : std::vector<std::string>{};
    EXPECT_EQ(expected, root.Contents()) << atRoot;  // nothing created there
  }
}

// ---- locating the companion program ----

class LocateTest : public ::testing::Test {
 protected:
  // The main window is created but not shown, so each test can arrange the registry and the
  // current folder first and then call LocateKirune itself. The current folder is remembered
  // because it applies to the whole process.
  void SetUp() override {
    app_ = std::make_unique<cl::Application>();
    CreateManagerForms(*app_);
    ::GetCurrentDirectoryA(MAX_PATH, cwd_);
  }
  // Windows does not remove a directory that is a process's current one, so the old folder is
  // restored before RemoveTempFolders runs.
  void TearDown() override {
    ::SetCurrentDirectoryA(cwd_);
    app_->DestroyForms();
    ForgetManagerForms();
    app_.reset();
    ui_.Verify();
    RemoveTempFolders();
  }
  cl::ScriptedDialogs ui_;
  std::unique_ptr<cl::Application> app_;
  char cwd_[MAX_PATH] = {};
};

TEST_F(LocateTest, ChosenFolderIsStoredWithoutTrailingBackslashExceptAtTheRoot) {
  // At the root the backslash must stay, because "C:" alone means the current folder of that
  // drive. Deeper paths lose it.
  const std::pair<const char*, const char*> cases[] = {{"C:\\kirune.exe", "C:\\"},
                                                        {"C:\\Pyk\\Kirune\\kirune.exe", "C:\\Pyk\\Kirune"}};
  // An empty current folder ensures that the companion is not found there, which would end the
  // search without any dialog.
  std::string empty = TempFolder();
  ::SetCurrentDirectoryA(empty.c_str());
  for (const auto& c : cases) {
    // An empty SetupRoot is treated as unknown. It has to be reset in each pass, as the previous
    // one stored a folder.
    WriteValue("SetupRoot", "");
    ui_.ExpectMessage("霧音印鑑のｾｯﾄｱｯﾌﾟﾌｫﾙﾀﾞｰを探します", "霧音印影MGR", MB_OK, IDOK)
        .ExpectOpen([&](cl::OpenDialog& d) {
          EXPECT_EQ("kirune.exe", d.FileName);
          EXPECT_EQ("霧音印鑑 (kirune.exe)|kirune.exe", d.Filter);
          d.FileName = c.first;
          return true;
        });
    MainForm->LocateKirune();
    EXPECT_TRUE(MainForm->KiruneFound);
    EXPECT_EQ(c.second, MainForm->KiruneFolder);
    EXPECT_EQ(c.second, ReadValue("SetupRoot"));
    // The dialog belongs to the main form and keeps the path chosen by the script, so the initial
    // name is put back for the check in the next pass.
    MainForm->KiruneFindDialog.FileName = "kirune.exe";
  }
}

TEST_F(LocateTest, CancelledSearchLeavesTheRegisterCommandOffAndAsksNextTime) {
  WriteValue("SetupRoot", "");
  std::string empty = TempFolder();
  ::SetCurrentDirectoryA(empty.c_str());
  // The three answers follow the course of the search: the announcement, the cancelled dialog,
  // then the notice that the feature is unavailable this time.
  ui_.ExpectMessageText("霧音印鑑のｾｯﾄｱｯﾌﾟﾌｫﾙﾀﾞｰを探します", IDOK)
      .ExpectOpen([](cl::OpenDialog&) { return false; })
      .ExpectMessage("今回は霧音印鑑機能は使用できません", "霧音印影MGR", MB_OK, IDOK);
  MainForm->LocateKirune();
  EXPECT_FALSE(MainForm->KiruneFound);
  EXPECT_EQ("", MainForm->KiruneFolder);
  // The value stays empty and not filled with a guess, and that is what makes the next start
  // search again.
  EXPECT_EQ("", ReadValue("SetupRoot"));
  // Cancelling does not disable the import command, in contrast to an unreachable key.
  EXPECT_TRUE(MainForm->mCurrent.Enabled());
}

TEST_F(LocateTest, CompanionInTheCurrentFolderIsTakenWithoutAsking) {
  WriteValue("SetupRoot", "");
  std::string dir = TempFolder();
  { std::ofstream(dir + "\\kirune.exe") << "x"; }
  ::SetCurrentDirectoryA(dir.c_str());
  MainForm->LocateKirune();
  char current[MAX_PATH];
  ::GetCurrentDirectoryA(MAX_PATH, current);
  EXPECT_TRUE(MainForm->KiruneFound);
  EXPECT_EQ(current, MainForm->KiruneFolder);
  EXPECT_EQ(current, ReadValue("SetupRoot"));
}

TEST_F(LocateTest, KnownFolderIsUsedUnchecked) {
  // The path need not exist. No dialog is scripted, so the test also relies on the stored folder
  // being accepted without a question.
  WriteValue("SetupRoot", "Q:\\gone");
  MainForm->LocateKirune();
  EXPECT_TRUE(MainForm->KiruneFound);
  EXPECT_EQ("Q:\\gone", MainForm->KiruneFolder);
}

TEST_F(LocateTest, UnreachableKeyShowsTheNoticeAndWritesNothing) {
  // The key can be neither opened nor created; Pyk\\Kirune at the root is no way round that.
  for (bool atRoot : {false, true}) {
    UnreachableSoftware root(atRoot, {{"SetupRoot", "C:\\kirune"}});
    const std::vector<std::string> before = root.Contents();
    // The checks inside the script count for nothing if it is not run, so the flag proves that the
    // form was really shown.
    bool shown = false;
    ui_.ExpectModal([&](cl::Form& form) {
      shown = true;
      EXPECT_EQ(MessageForm, &form);
      EXPECT_EQ("霧音印影マネージャー", form.Caption());
      EXPECT_EQ(cl::BorderStyle::ToolWindow, form.BorderStyle());
      EXPECT_EQ(278, form.ClientWidth());
      EXPECT_EQ(102, form.ClientHeight());
      EXPECT_TRUE(MessageForm->Panel1.Visible());
      EXPECT_EQ("霧音印鑑が見つかりませんので、霧音印鑑", MessageForm->Label1.Caption());
      EXPECT_EQ("の機能を利用する操作は行えません。", MessageForm->Label2.Caption());
      // OK ends the real modal loop.
      ::PostMessageA(MessageForm->Button1.Handle(), BM_CLICK, 0, 0);
      // The click was posted, not sent, so it waits in the queue until this loop is running and
      // can close the form. The result is the one the loop itself returns.
      return form.RunModal();
    });
    MainForm->LocateKirune();
    EXPECT_TRUE(shown) << atRoot;
    EXPECT_FALSE(MessageForm->Visible());
    EXPECT_FALSE(MainForm->KiruneFound);
    EXPECT_EQ("", MainForm->KiruneFolder);
    // Without a reachable key the imports are switched off too, which goes further than a
    // cancelled search does.
    EXPECT_FALSE(MainForm->mCurrent.Enabled());
    EXPECT_FALSE(MainForm->m083.Enabled());
    EXPECT_EQ(before, root.Contents()) << atRoot;
    // Each pass settles its own script, so a notice missing in the first cannot be made up for in
    // the second.
    ui_.Verify();
  }
}

TEST_F(LocateTest, SetupRootOfAnotherTypeIsSearchedForLikeAMissingOne) {
  std::string dir = TempFolder();
  { std::ofstream(dir + "\\kirune.exe") << "x"; }
  ::SetCurrentDirectoryA(dir.c_str());
  char current[MAX_PATH];
  ::GetCurrentDirectoryA(MAX_PATH, current);
  const DWORD number = 7;
  // Read as text these bytes would be the path "C:\". The test expects the current folder instead,
  // so the value's type must decide and not its contents.
  const BYTE binary[] = {'C', ':', '\\', 0};
  // The DWORD entry is built from the raw bytes of number: adding 1 to its address marks the end
  // of the range.
  const std::pair<DWORD, std::vector<BYTE>> values[] = {
      {REG_DWORD, std::vector<BYTE>(reinterpret_cast<const BYTE*>(&number), reinterpret_cast<const BYTE*>(&number + 1))},
      {REG_BINARY, std::vector<BYTE>(binary, binary + sizeof binary)}};
  for (const auto& v : values) {
    HKEY key;
    // The key must already exist here. The raw API is used because the value has to be stored with
    // a type other than string, replacing the string that the previous pass left.
    ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key));
    ::RegSetValueExA(key, "SetupRoot", 0, v.first, v.second.data(), DWORD(v.second.size()));
    ::RegCloseKey(key);
    MainForm->LocateKirune();
    EXPECT_TRUE(MainForm->KiruneFound) << v.first;
    EXPECT_EQ(current, MainForm->KiruneFolder) << v.first;
    EXPECT_EQ(current, ReadValue("SetupRoot")) << v.first;  // a string now
  }
  // Without the program in the current folder the user is asked, as for a missing value.
  ::DeleteFileA((dir + "\\kirune.exe").c_str());
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key));
  ::RegSetValueExA(key, "SetupRoot", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  ::RegCloseKey(key);
  ui_.ExpectMessageText("霧音印鑑のｾｯﾄｱｯﾌﾟﾌｫﾙﾀﾞｰを探します", IDOK)
      .ExpectOpen([](cl::OpenDialog& d) {
        d.FileName = "C:\\Pyk\\kirune.exe";
        return true;
      });
  MainForm->LocateKirune();
  EXPECT_TRUE(MainForm->KiruneFound);
  // The chosen folder replaces the one found in the passes above, both in the form and in the
  // registry.
  EXPECT_EQ("C:\\Pyk", MainForm->KiruneFolder);
  EXPECT_EQ("C:\\Pyk", ReadValue("SetupRoot"));
}

TEST_F(LocateTest, AFolderNamedKiruneExeIsNotTheProgram) {
  WriteValue("SetupRoot", "");
  // The name exists in the current folder, but as a directory. A test for mere existence would
  // accept it, so the expected dialogs show that the search went on to ask the user.
  std::string dir = TempFolder();
  ::CreateDirectoryA((dir + "\\kirune.exe").c_str(), nullptr);
  ::SetCurrentDirectoryA(dir.c_str());
  ui_.ExpectMessageText("霧音印鑑のｾｯﾄｱｯﾌﾟﾌｫﾙﾀﾞｰを探します", IDOK)
      .ExpectOpen([](cl::OpenDialog&) { return false; })
      .ExpectMessageText("今回は霧音印鑑機能は使用できません", IDOK);
  MainForm->LocateKirune();
  EXPECT_FALSE(MainForm->KiruneFound);
  // As with any cancelled search, nothing is stored, so the folder is asked for again next time.
  EXPECT_EQ("", ReadValue("SetupRoot"));
}

}  // namespace

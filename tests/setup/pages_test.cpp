// The wizard's pages click by click, the folder browser, the progress and confirmation windows.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "startup_fixture.h"

namespace {

// The caption expected on the text page for an [EULA] file. The ini texts here give that section
// no title, while the [Readme] page takes its caption from Title.
const char Licence[] = "使用許諾契約書";
struct Step {
  const char* page;   // what shows after the click
  const char* event;  // main button
  const char* end;    // end button
};

// WM_CTLCOLORSTATIC is what a read-only edit control sends its parent to ask for colours. Sending
// it by hand with a memory DC lets the frame's handler set the background there, and GetBkColor
// reads it back without painting. A new DC starts with a white background, so a handler that sets
// no colour reads as white.
COLORREF MemoBackground(TfrmMain& w) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  ::SendMessageA(w.fraReadme.Handle(), WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(w.txtReadme.Handle()));
  COLORREF colour = ::GetBkColor(dc);
  ::DeleteDC(dc);
  return colour;
}

class PagesTest : public StartUpTest {
 protected:
  // The handler is called directly and not through a window message, so it runs even while the
  // button is disabled. The enabled state has to be checked on its own, as ExpectStep does.
  void Click() { w->btnEventClick(w->btnEvent); }
  void ExpectStep(const Step& s) {
    EXPECT_EQ(s.page, Page());
    EXPECT_EQ(s.event, w->btnEvent.Caption());
    EXPECT_EQ(s.end, w->btnEnd.Caption());
    EXPECT_TRUE(w->btnEvent.Enabled());
    EXPECT_TRUE(w->btnEnd.Enabled());
  }
};

}  // namespace

// The first name stands between a full-width and a half-width space. With an empty name both
// spaces stay, so the text begins with the two side by side, which the find at position 0 checks.
TEST(WelcomeTextTest, ProductNameTwice) {
  EXPECT_EQ(
      "　霧音 セットアッププログラムへようこそ．このセットアッププログラムは，あなたのコンピュータに 霧音 をセットアップします．"
      "\r\n\r\n　セットアップを開始する前に，必ず，すべてのWindowsプログラムを終了させてください．\r\n\r\n"
      "　「セットアップ終了(E)」を選択すると，セットアップを行わずにセットアッププログラムを終了します．"
      "セットアップを続行する場合は，「セットアップ続行(C)」を選択してください．",
      WelcomeText("霧音"));
  EXPECT_EQ(0u, WelcomeText("").find("　 セットアッププログラムへようこそ．"));
}

// The order of pages is fixed: welcome, licence, readme, type, options. A page the ini does not
// ask for, or whose file is missing, is skipped within the same click, so "licence missing" goes
// from welcome straight to the readme. Visible counts only as "True" in that letter case. Licence
// and readme both report "text" and are told apart by their button captions.
TEST_F(PagesTest, CaptionStateMachine) {
  const Step welcome{"welcome", "セットアップ続行(&C)", "セットアップ終了(&E)"};
  const Step licence{"text", "同意する(&A)", "同意しない(&N)"};
  const Step readme{"text", "セットアップ続行(&C)", "セットアップ終了(&E)"};
  const Step type{"type", "セットアップ続行(&C)", "セットアップ終了(&E)"};
  const Step options{"options", "セットアップ開始(&S)", "セットアップ終了(&E)"};
  exe.Write("EULA.TXT", "licence");
  exe.Write("README.TXT", "readme");
  struct {
    const char* name;
    std::string ini;
    std::vector<Step> steps;  // after the start, then after each click
  } cases[] = {
      {"no pages", "[Title]\r\n", {welcome, options}},
      {"all pages",
       "[EULA]\r\nFile=EULA.TXT\r\n[Readme]\r\nFile=README.TXT\r\nTitle=お読みください\r\n[SelectType]\r\nVisible=True\r\n",
       {welcome, licence, readme, type, options}},
      {"licence missing", "[EULA]\r\nFile=NONE.TXT\r\n[Readme]\r\nFile=README.TXT\r\n", {welcome, readme, options}},
      {"licence with backslash", "[EULA]\r\nFile=\\EULA.TXT\r\n", {welcome, licence, options}},
      {"type in lower case", "[SelectType]\r\nVisible=true\r\n", {welcome, options}},
      {"type only", "[SelectType]\r\nVisible=True\r\n", {welcome, type, options}},
      {"readme only", "[Readme]\r\nFile=README.TXT\r\n", {welcome, readme, options}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Start(c.ini);
    // Entry 0 is checked before any click, so n entries take n - 1 clicks: "all pages" has five
    // entries and four clicks.
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      if (i) Click();
      ExpectStep(c.steps[i]);
    }
    // At the option page no page may still be waiting, whether it was shown, skipped or not asked
    // for.
    EXPECT_FALSE(TitlePending || EulaPending || ReadmePending || SelectTypePending);
    EXPECT_TRUE(w->Visible());
  }
}

// The delay list must be empty after the start and hold a single 1000 after the click, so the
// pause belongs to leaving the welcome page. The wizard has to be visible again once the click
// returns.
TEST_F(PagesTest, LeavingTheWelcomePageBlinksTheWizardOnce) {
  Start("[Title]\r\n");
  EXPECT_TRUE(Delays().empty());
  Click();
  EXPECT_EQ(std::vector<DWORD>{1000}, Delays());
  EXPECT_TRUE(w->Visible());
  EXPECT_FALSE(w->fraTitle.Visible());
}

// Both texts go through the same memo, so caption, background and scroll bars must be set anew for
// the readme. The lone \n after the licence's last line comes out as \r\n, while a text without a
// final line end, like "read me", gets none added.
TEST_F(PagesTest, TextPagesShowTheirFilesWithCaptionColourAndScrollBars) {
  exe.Write("EULA.TXT", "第一条\r\n第二条\n");
  exe.Write("README.TXT", "read me");
  Start("[EULA]\r\nFile=EULA.TXT\r\nScrollBars=ssHorizontal\r\n[Readme]\r\nFile=README.TXT\r\nTitle=お読みください\r\n");
  Click();
  EXPECT_EQ(Licence, w->fraReadme.Caption());
  EXPECT_EQ("第一条\r\n第二条\r\n", w->txtReadme.Text());
  EXPECT_EQ(RGB(192, 192, 192), MemoBackground(*w));
  EXPECT_EQ(cl::ScrollBars::Horizontal, w->txtReadme.ScrollBars());
  Click();
  EXPECT_EQ("お読みください", w->fraReadme.Caption());
  EXPECT_EQ("read me", w->txtReadme.Text());
  EXPECT_EQ(::GetSysColor(COLOR_WINDOW), MemoBackground(*w));
  EXPECT_EQ(cl::ScrollBars::Vertical, w->txtReadme.ScrollBars());  // the default applies again

  // The names are compared with their letter case: SSBOTH is not ssBoth and falls back to vertical
  // bars, as does ssNone.
  struct {
    const char* value;
    cl::ScrollBars bars;
  } cases[] = {{"ssVertical", cl::ScrollBars::Vertical},
               {"ssHorizontal", cl::ScrollBars::Horizontal},
               {"ssBoth", cl::ScrollBars::Both},
               {"SSBOTH", cl::ScrollBars::Vertical},
               {"ssNone", cl::ScrollBars::Vertical}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Fresh();
    Start(std::string("[EULA]\r\nFile=EULA.TXT\r\nScrollBars=") + c.value + "\r\n");
    Click();
    EXPECT_EQ(c.bars, w->txtReadme.ScrollBars());
  }
}

TEST_F(PagesTest, UnreadableLicenceIsPassedOver) {
  exe.Write("EULA.TXT", "licence");
  // Share mode 0 refuses any other open for reading while the handle lives, so the file exists but
  // cannot be read. The lock has to last over both Start and the click, whichever of them reads
  // the file.
  HANDLE lock = ::CreateFileA(exe.File("EULA.TXT").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, lock);
  Start("[EULA]\r\nFile=EULA.TXT\r\n");
  Click();
  ::CloseHandle(lock);
  ExpectStep({"options", "セットアップ開始(&S)", "セットアップ終了(&E)"});
  EXPECT_EQ("", w->txtReadme.Text());
}

// Without Type1 and Type2 in the ini the captions come from built-in defaults. The first type is
// preselected either way.
TEST_F(PagesTest, SetupTypePage) {
  struct {
    std::string ini;
    const char* type1;
    const char* type2;
  } cases[] = {
      {"[SelectType]\r\nVisible=True\r\n", "通常のセットアップを行う．", "別方式のセットアップを行う．"},
      {"[SelectType]\r\nVisible=True\r\nType1=標準\r\nType2=最小\r\n", "標準", "最小"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    Fresh();
    Start(c.ini);
    Click();
    EXPECT_EQ("　セットアップタイプ(セットアップするファイルの種類)を決定してください．決定しましたら「セットアップ続行(C)」を選択してください．",
              w->lblSelectTypeMsg.Caption());
    EXPECT_EQ(c.type1, w->optSelectType1.Caption());
    EXPECT_EQ(c.type2, w->optSelectType2.Caption());
    EXPECT_TRUE(w->optSelectType1.Checked());
    EXPECT_FALSE(w->optSelectType2.Checked());
    EXPECT_FALSE(w->fraReadme.Visible());
  }
}

// The handler chooses its action by the caption the button carries at the moment of the click.
// Each case therefore reaches the option page, dresses the window as the log page of a run and
// plants one caption. Whatever the caption was, the option page and its captions must be back
// afterwards; only 続行(&C) leaves the main button disabled.
TEST_F(PagesTest, DispatchOnTheOldCaption) {
  struct {
    const char* old;
    bool eventEnabled;
  } cases[] = {
      {"アンセットアップ開始(&S)", true},  // the uninstall run
      {"同意する(&A)", true},              // nothing more: the option page stays
      {"セットアップ続行(&C)", true},
      {"続行(&C)", false},                 // ends a run's wait on its log page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old);
    Fresh();
    Start("[Title]\r\n");
    Click();
    w->ShowReadme(true);  // as a run's failure log
    w->btnEvent.SetCaption(c.old);
    w->btnEnd.SetVisible(false);
    // The uninstall run ends at once here: nothing is recorded, (App) is the fake program folder.
    if (std::string(c.old) == "アンセットアップ開始(&S)")
      ui.ExpectMessage("アンセットアップを完了しました．", "完了", 0x40, IDOK);
    Click();
    ui.Verify();
    EXPECT_EQ("options", Page());
    EXPECT_EQ("セットアップ開始(&S)", w->btnEvent.Caption());
    EXPECT_EQ("セットアップ終了(&E)", w->btnEnd.Caption());
    EXPECT_EQ(c.eventEnabled, w->btnEvent.Enabled());
    EXPECT_TRUE(w->btnEnd.Enabled());
  }
}

// The sequence true, false, true passes through both changes, so a group that is hidden but not
// brought back, or the reverse, fails.
TEST_F(PagesTest, ShowReadmeSwapsTheTextPageAndTheOptionPage) {
  for (bool show : {true, false, true}) {
    w->fraTitle.SetVisible(true);
    w->ShowReadme(show);
    EXPECT_EQ(show, w->fraReadme.Visible());
    EXPECT_EQ(!show, w->grpMessage.Visible());
    EXPECT_EQ(!show, w->grpSetupFolder.Visible());
    EXPECT_EQ(!show, w->grpOption.Visible());
    EXPECT_TRUE(w->fraTitle.Visible());  // the page groups are not touched
  }
}

// The chosen folder gets a final backslash unless it has one. 表 ends in the byte 0x5C in
// Shift-JIS, the code of a backslash, so a check of the last byte alone would leave D:\表 without
// its separator. A cancel, answered with 0, keeps the old text.
TEST_F(PagesTest, FolderBrowser) {
  struct {
    const char* chosen;  // null: cancelled
    const char* box;
  } cases[] = {{"D:\\", "D:\\"}, {"D:\\Apps", "D:\\Apps\\"}, {"D:\\表", "D:\\表\\"}, {nullptr, "C:\\Before\\"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen ? c.chosen : "cancel");
    w->txtFolder.SetText("C:\\Before\\");
    ui.BrowsedFolder = c.chosen ? c.chosen : "";
    ui.ExpectCustom("BrowseForFolder", "セットアップフォルダを選択してください．", c.chosen ? 1 : 0);
    w->btnRefer.Click();
    ui.Verify();
    EXPECT_EQ(c.box, w->txtFolder.Text());
  }
  EXPECT_EQ(FolderDlgOption(bifReturnOnlyFSDirs), w->dlgFolder.Option);
}

// A set of several options must give the OR of their shell flags, and the empty set gives 0.
TEST(FolderDialogTest, OptionsToShellFlags) {
  struct {
    TFolderDlgOptions options;
    UINT flags;
  } cases[] = {
      {0, 0},
      {FolderDlgOption(bifReturnOnlyFSDirs), BIF_RETURNONLYFSDIRS},
      {FolderDlgOption(bifBrowseForComputer) | FolderDlgOption(bifBrowseForPrinter),
       BIF_BROWSEFORCOMPUTER | BIF_BROWSEFORPRINTER},
      {FolderDlgOption(bifDontGoBelowDomain) | FolderDlgOption(bifReturnFSAncestors) | FolderDlgOption(bifStatusText),
       BIF_DONTGOBELOWDOMAIN | BIF_RETURNFSANCESTORS | BIF_STATUSTEXT},
  };
  for (const auto& c : cases) EXPECT_EQ(c.flags, TFolderDialog::BrowseFlags(c.options)) << c.options;
}

TEST_F(PagesTest, ProgressWindowAsDesigned) {
  EXPECT_EQ("進行状況", status->Caption());
  EXPECT_EQ(497, status->ClientWidth());
  EXPECT_EQ(153, status->ClientHeight());
  // FALSE reads the window's current system menu; TRUE would put the default menu back and lose
  // the greyed Close entry.
  EXPECT_TRUE(::GetMenuState(::GetSystemMenu(status->Handle(), FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_EQ("メッセージ", status->grpMessage.Caption());
  EXPECT_EQ("進行状況", status->fraStatus.Caption());
  EXPECT_FALSE(status->fraStatus.Visible());
  EXPECT_EQ(0, status->prgStatus.Min());
  EXPECT_EQ(100, status->prgStatus.Max());
  EXPECT_EQ(5, status->prgStatus.Step());
  EXPECT_EQ("0%(0/0)", status->lblStatus.Caption());
  EXPECT_EQ("中断(&A)", status->btnAbort.Caption());
  EXPECT_FALSE(status->btnAbort.Enabled());
  // The percentage is passed in beside the two counts: 45 moves the bar, and the label joins it
  // with 9 of 20.
  status->SetProgress(45, 9, 20);
  EXPECT_EQ(45, status->prgStatus.Position());
  EXPECT_EQ("45%(9/20)", status->lblStatus.Caption());
}

TEST_F(PagesTest, AbortAsksAndOnYesStopsTheRun) {
  const char question[] =
      "ここでセットアップを中断すると，すでにコピー済みのファイルは削除されません．\r"
      "一度，セットアップを完了してから，アンセットアップ(アンインストール)することをおすすめします．\r\r"
      "本当にセットアップを中断しますか？";
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    Fresh();
    // Shown and enabled by hand, since the abort button starts out disabled and no run is going on
    // here.
    status->Show();
    status->btnAbort.SetEnabled(true);
    ui.ExpectMessage(question, "中断の確認", 0x24, answer);
    if (answer == IDYES) ui.ExpectMessage("セットアップを中断しました．", "中断", 0x30, IDOK);
    status->btnAbort.Click();
    ui.Verify();
    const bool yes = answer == IDYES;
    EXPECT_EQ(!yes, w->Enabled());
    EXPECT_EQ(yes, b->Enabled());
    EXPECT_EQ(!yes, status->Visible());
    EXPECT_EQ(yes ? 1 : 0, w->ModalResult());
  }
}

TEST_F(PagesTest, DeleteConfirmationAnswers) {
  EXPECT_EQ("ファイル削除の確認", confirm->Caption());
  EXPECT_EQ(426, confirm->ClientWidth());
  EXPECT_EQ(121, confirm->ClientHeight());
  EXPECT_EQ(409, confirm->lblMessage.Width());
  EXPECT_EQ(73, confirm->lblMessage.Height());
  struct {
    // A pointer to member lets one loop work the four buttons of the same dialog.
    cl::Button TfrmCustomDlg::*button;
    const char* caption;
    const char* answer;
  } cases[] = {{&TfrmCustomDlg::btnYes, "はい(&Y)", "Yes"},
               {&TfrmCustomDlg::btnNo, "いいえ(&N)", "No"},
               {&TfrmCustomDlg::btnDelete, "すべて削除(&D)", "Delete"},
               {&TfrmCustomDlg::btnSave, "すべて保存(&A)", "Save"}};
  // Starts below 0, so a first button at the very edge still passes.
  int left = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    cl::Button& button = confirm->*c.button;
    EXPECT_EQ(c.caption, button.Caption());
    EXPECT_GT(button.Left(), left);  // in a row, left to right
    left = button.Left();
    // As the uninstall run asks: question in, label emptied, modal, answer out.
    confirm->lblMessage.SetCaption("C:\\WINDOWS\\SYSTEM\\SHARED.DLL を削除しますか？");
    // Emptied in each round, so the answer of the round before cannot pass for this one.
    w->lblFormShare.SetCaption("");
    ::PostMessageA(confirm->Handle(), WM_COMMAND, MAKEWPARAM(button.Id(), BN_CLICKED), LPARAM(button.Handle()));
    // RunModal returns only after an answer, so the click is posted beforehand and waits in the
    // thread's message queue for the modal loop. The result is 1 for each button; the answer
    // itself travels in lblFormShare.
    EXPECT_EQ(1, confirm->RunModal());
    EXPECT_EQ(c.answer, w->lblFormShare.Caption());
    EXPECT_FALSE(confirm->Visible());
  }
}

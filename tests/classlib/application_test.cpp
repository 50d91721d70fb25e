#include <stdexcept>

#include "fixture.h"

namespace {

class ThrowingForm : public cl::Form {
 public:
  explicit ThrowingForm(cl::Application& app) : Form(app) {
    Bad.OnClick = [](cl::Object&) { throw std::runtime_error("壊れました"); };
    Good.OnClick = [this](cl::Object&) { ++goodClicks; };
  }
  cl::Button Bad{*this, "bad"};
  cl::Button Good{*this, "good"};
  int goodClicks = 0;
};

std::vector<std::string>* journal = nullptr;

class JournalForm : public cl::Form {
 public:
  explicit JournalForm(cl::Application& app) : Form(app) {
    name = "F" + std::to_string(app.FormCount() + 1);
    Label.SetCaption(name);
    OnDestroy = [this](cl::Object&) {
      // The handler sees the whole object: its controls and their windows are still there.
      journal->push_back("destroy " + Label.Caption() + (::IsWindow(Edit.Handle()) ? " whole" : " broken"));
    };
  }
  ~JournalForm() override { journal->push_back("delete " + name); }
  std::string name;
  cl::Label Label{*this};
  cl::Edit Edit{*this};
};

}  // namespace

TEST_F(ClTest, ExceptionInHandlerIsShownWithTitleAndLoopGoesOn) {
  app.SetTitle("霧音印影ﾏﾈｰｼﾞｬｰ");
  auto& form = app.CreateForm<ThrowingForm>();
  form.Show();
  ui.ExpectMessage("壊れました", "霧音印影ﾏﾈｰｼﾞｬｰ", MB_OK | MB_ICONSTOP, IDOK);
  ::PostMessageA(form.Bad.Handle(), BM_CLICK, 0, 0);
  ::PostMessageA(form.Good.Handle(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(0u, ui.Pending());
  EXPECT_EQ(1, form.goodClicks);  // the loop went on after the exception
  // Also from a message sent directly, nested in the caller's own call.
  ui.ExpectMessage("壊れました", "霧音印影ﾏﾈｰｼﾞｬｰ", MB_OK | MB_ICONSTOP, IDOK);
  ::SendMessageA(form.Bad.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(0u, ui.Pending());
}

TEST_F(ClTest, FormsAreDestroyedLastCreatedFirstWindowsBeforeObjects) {
  std::vector<std::string> log;
  journal = &log;
  auto& first = app.CreateForm<JournalForm>();
  app.CreateForm<JournalForm>();
  app.CreateForm<JournalForm>();
  EXPECT_EQ(&first, app.MainForm());
  app.DestroyForms();
  journal = nullptr;
  EXPECT_EQ((std::vector<std::string>{"destroy F3 whole", "destroy F2 whole", "destroy F1 whole", "delete F3",
                                      "delete F2", "delete F1"}),
            log);
  EXPECT_EQ(nullptr, app.MainForm());
}

TEST_F(ClTest, RunShowsMainFormAndEndsWhenItCloses) {
  auto& main = app.CreateForm<TestForm>();
  auto& other = app.CreateForm<TestForm>();
  int shows = 0;
  main.OnShow = [&](cl::Object&) { ++shows; };
  EXPECT_FALSE(main.Visible());  // created hidden
  EXPECT_FALSE(other.Visible());
  ::PostMessageA(main.Handle(), WM_CLOSE, 0, 0);
  app.Run();
  EXPECT_EQ(1, shows);
  EXPECT_TRUE(app.Terminated());
  EXPECT_FALSE(other.Visible());
  MSG quit;  // nothing left that would end a message box shown after the loop
  EXPECT_FALSE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(ClTest, HintGivesLongPartToHandlerOnChangeOnly) {
  int fired = 0;
  app.OnHint = [&](cl::Object&) { ++fired; };
  struct Case {
    const char* hint;
    const char* longPart;
    const char* shortPart;
  } cases[] = {
      {"開く|既存のﾌｧｲﾙを開く", "既存のﾌｧｲﾙを開く", "開く"},
      {"認印新規作成|", "", "認印新規作成"},
      {"ﾌｧｲﾙを閉じる", "ﾌｧｲﾙを閉じる", "ﾌｧｲﾙを閉じる"},
      {"ポ表|ソ", "ソ", "ポ表"},  // ポ ends in byte 0x7C, 表 and ソ in 0x5C
  };
  for (const Case& c : cases) {
    app.SetHint(c.hint);
    EXPECT_EQ(c.longPart, app.Hint()) << c.hint;
    EXPECT_EQ(c.shortPart, cl::ShortHint(c.hint)) << c.hint;
  }
  EXPECT_EQ(4, fired);   // each long part differed from the one before
  app.SetHint("x|ソ");  // same long part: no event
  EXPECT_EQ(4, fired);
}

TEST_F(ClTest, ActiveFormChangeFiresOnActivationAndOnClose) {
  auto& a = app.CreateForm<TestForm>();
  auto& b = app.CreateForm<TestForm>();
  int changes = 0;
  app.OnActiveFormChange = [&](cl::Object&) { ++changes; };
  a.Show();
  b.Show();
  Pump();
  // Activation as the system reports it (the test bed's other processes may hold the foreground).
  int before = changes;
  ::SendMessageA(a.Handle(), WM_ACTIVATE, WA_CLICKACTIVE, 0);
  EXPECT_GT(changes, before);
  before = changes;
  ::SendMessageA(a.Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(before, changes);  // deactivation alone changes nothing
  EXPECT_FALSE(a.Active());
  before = changes;
  b.Close();  // hides
  Pump();
  EXPECT_GT(changes, before);
  EXPECT_FALSE(b.Visible());
}

TEST_F(ClTest, HelpCommandGoesToWinHelpThroughTheSeam) {
  app.SetHelpFile("kirunmgr.hlp");
  app.CreateForm<TestForm>();
  ui.ExpectCustom("WinHelp", "kirunmgr.hlp|11|0", 1);
  EXPECT_TRUE(app.HelpCommand(HELP_FINDER, 0));
}

namespace {
class EditForm : public cl::Form {
 public:
  explicit EditForm(cl::Application& app) : Form(app) {}
  cl::Edit Edit{*this};
};
}  // namespace

TEST_F(ClTest, HelpRequestInAFormAsksForItsHelpContext) {
  app.SetHelpFile("x.hlp");
  auto& form = app.CreateForm<EditForm>();
  HELPINFO hi{sizeof(HELPINFO), HELPINFO_WINDOW, 0, form.Edit.Handle(), 0, {0, 0}};
  // Without a context the request is not the form's: nothing is asked.
  ::SendMessageA(form.Edit.Handle(), WM_HELP, 0, LPARAM(&hi));
  ui.Verify();
  form.SetHelpContext(7);
  ui.ExpectCustom("WinHelp", "x.hlp|1|7", 1);
  ::SendMessageA(form.Edit.Handle(), WM_HELP, 0, LPARAM(&hi));  // from a control: passed up to the form
}

namespace {
bool* deletedFlag = nullptr;
class FreeOnClose : public cl::Form {
 public:
  explicit FreeOnClose(cl::Application& app) : Form(app) {
    CloseMe.OnClick = [this](cl::Object&) {
      Close();
      // Still whole inside the handler that closed it.
      aliveAfterClose = !*deletedFlag && ::IsWindow(Handle());
    };
    OnClose = [](cl::Object&, cl::CloseAction& action) { action = cl::CloseAction::Free; };
  }
  ~FreeOnClose() override { *deletedFlag = true; }
  cl::Button CloseMe{*this, "x"};
  bool aliveAfterClose = false;
};
}  // namespace

TEST_F(ClTest, CloseWithFreeDeletesAfterTheOutermostMessage) {
  bool deleted = false;
  deletedFlag = &deleted;
  app.CreateForm<TestForm>();
  auto& f = app.CreateForm<FreeOnClose>();
  bool* alive = &f.aliveAfterClose;
  bool observed = false;
  f.CloseMe.OnClick = [&f, &observed, alive, &deleted](cl::Object&) {
    f.Close();
    observed = !deleted && ::IsWindow(f.Handle());
    (void)alive;
  };
  f.Show();
  EXPECT_EQ(2, app.FormCount());
  ::SendMessageA(f.CloseMe.Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(observed);
  EXPECT_TRUE(deleted);  // the outermost message has returned
  EXPECT_EQ(1, app.FormCount());
  deletedFlag = nullptr;
}

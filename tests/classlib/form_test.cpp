/*
 * Drives real forms through sizes, borders, closing, modal runs, fonts and the Enter and Esc keys,
 * and reads the results back from the windows. ShowModal blocks its caller, so input is arranged
 * beforehand: either posted to the queue or handed to Soon, whose timer goes off once a message
 * loop is running. The timer callback gets no context of its own, so the waiting function sits in
 * one shared variable and only one can wait at a time. Tests of the real modal loop use
 * Win32Dialogs directly or take the fixture's scripted seam out for a while.
 */
#include "fixture.h"

namespace {

// A form whose modal run can be ended by a click on OK, giving mrOk, or by Enter, because OK is
// also the default button.
class Dialog : public cl::Form {
 public:
  explicit Dialog(cl::Application& app) : Form(app) {
    SetBorderStyle(cl::BorderStyle::Dialog);
    SetClientSize(317, 218);
    OK.SetBounds(124, 178, 65, 33);
    OK.SetDefault(true);
    OK.SetModalResult(cl::mrOk);
  }
  // Built after the Form base and before the constructor's body, so the body can already set it
  // up.
  cl::Button OK{*this, "OK"};
};

// Runs fn inside the next modal loop of the thread, from a timer message.
std::function<void()> inLoop;
// A thread timer repeats until it is killed, so it is killed before anything else; fn may start a
// loop in which it would fire again.
void CALLBACK RunInLoop(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  // Moved out before the call, so that fn can itself call Soon without replacing the function that
  // is running.
  auto fn = std::move(inLoop);
  if (fn) fn();
}
// Carries the wanted caption into the enumeration and the window out of it, through the callback's
// LPARAM.
struct Search {
  const char* caption;
  HWND found;
};
BOOL CALLBACK Match(HWND h, LPARAM l) {
  auto* s = reinterpret_cast<Search*>(l);
  char text[256] = {};
  ::GetWindowTextA(h, text, sizeof(text));
  // A hidden window with the same caption is passed over. The first match returns FALSE, which
  // ends the enumeration.
  if (::IsWindowVisible(h) && std::string(text) == s->caption) {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}
// The visible top-level window of this thread with that caption.
HWND ThreadWindow(const char* caption) {
  Search search{caption, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), &Match, LPARAM(&search));
  // Still null when no visible window had the caption; callers that depend on the window have to
  // check.
  return search.found;
}

// Call this before the blocking call. The timer belongs to no window, so fn runs when some loop of
// this thread dispatches messages. A second call before the first has fired replaces its function.
void Soon(std::function<void()> fn) {
  inLoop = std::move(fn);
  ::SetTimer(nullptr, 0, 1, &RunInLoop);
}

}  // namespace

TEST_F(ClTest, FormIsCreatedHiddenWithClientSizeAndCaption) {
  auto& f = app.CreateForm<TestForm>();
  EXPECT_FALSE(f.Visible());
  f.SetCaption("霧音印影マネージャー");
  EXPECT_EQ("霧音印影マネージャー", f.Caption());
  f.SetClientSize(606, 400);
  EXPECT_EQ(606, f.ClientWidth());
  EXPECT_EQ(400, f.ClientHeight());
  // SetBounds takes the outer size, frame and caption included, unlike the client sizes before and
  // after it.
  f.SetBounds(10, 20, 330, 250);
  EXPECT_EQ(10, f.Left());
  EXPECT_EQ(20, f.Top());
  EXPECT_EQ(330, f.Width());
  EXPECT_EQ(250, f.Height());
  f.SetClientWidth(173);
  // Much lower than the caption is, yet it must come back exactly, and the width set just before
  // must survive the change of height.
  f.SetClientHeight(2);
  EXPECT_EQ(173, f.ClientWidth());
  EXPECT_EQ(2, f.ClientHeight());
}

TEST_F(ClTest, BorderStylesAndIconsKeepTheClientSize) {
  auto& f = app.CreateForm<TestForm>();
  // Bits of styleOn and exOn must all be set, those of styleOff all clear. The Dialog case asks
  // for biMinimize but expects no WS_MINIMIZEBOX: the border style wins over the icons.
  struct Case {
    cl::BorderStyle style;
    unsigned icons;
    DWORD styleOn, styleOff, exOn;
  } cases[] = {
      {cl::BorderStyle::Sizeable, cl::biSystemMenu | cl::biMinimize | cl::biMaximize,
       WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, 0},
      {cl::BorderStyle::Dialog, cl::biSystemMenu | cl::biMinimize, WS_SYSMENU, WS_THICKFRAME | WS_MINIMIZEBOX,
       WS_EX_DLGMODALFRAME},
      {cl::BorderStyle::ToolWindow, 0, WS_CAPTION, WS_SYSMENU | WS_THICKFRAME, WS_EX_TOOLWINDOW},
      {cl::BorderStyle::Single, cl::biSystemMenu, WS_SYSMENU | WS_CAPTION, WS_THICKFRAME | WS_MAXIMIZEBOX, 0},
  };
  // One form goes through all the cases, so each also tests the change from the style before it.
  for (const Case& c : cases) {
    // Set before the frame changes. Frames differ in thickness, so the outer size has to be
    // adapted for the client area to stay 169 by 533.
    f.SetClientSize(169, 533);
    f.SetBorderIcons(c.icons);
    f.SetBorderStyle(c.style);
    DWORD s = StyleOf(f.Handle()), ex = ExStyleOf(f.Handle());
    EXPECT_EQ(c.styleOn, s & c.styleOn) << int(c.style);
    EXPECT_EQ(0u, s & c.styleOff) << int(c.style);
    EXPECT_EQ(c.exOn, ex & c.exOn) << int(c.style);
    EXPECT_EQ(169, f.ClientWidth()) << int(c.style);
    EXPECT_EQ(533, f.ClientHeight()) << int(c.style);
  }
  f.SetStayOnTop(true);
  f.Show();
  EXPECT_TRUE(ExStyleOf(f.Handle()) & WS_EX_TOPMOST);
}

TEST_F(ClTest, ScreenCenterAndMaximisedApplyAtTheFirstShow) {
  auto& f = app.CreateForm<TestForm>();
  f.SetBounds(0, 0, 321, 241);
  f.SetPosition(cl::Position::ScreenCenter);
  f.Show();
  // Centring uses the outer size and whole pixels: on a screen 1920 wide, (1920 - 321) / 2 gives
  // 799. The 0, 0 from SetBounds is given up at the first show.
  EXPECT_EQ((::GetSystemMetrics(SM_CXSCREEN) - 321) / 2, f.Left());
  EXPECT_EQ((::GetSystemMetrics(SM_CYSCREEN) - 241) / 2, f.Top());
  auto& g = app.CreateForm<TestForm>();
  int resizes = 0;
  g.OnResize = [&](cl::Object&) { ++resizes; };
  // The state is only remembered while the form is hidden; maximising the window at once would
  // also show it.
  g.SetWindowState(cl::WindowState::Maximized);
  EXPECT_EQ(cl::WindowState::Maximized, g.WindowState());
  EXPECT_FALSE(g.Visible());
  g.Show();
  EXPECT_TRUE(::IsZoomed(g.Handle()));
  EXPECT_GE(resizes, 1);
}

TEST_F(ClTest, CloseActionsAndCloseQuery) {
  app.CreateForm<TestForm>();  // main form
  struct Case {
    bool allow;
    cl::CloseAction action;
    bool visibleAfter;
  } cases[] = {
      {true, cl::CloseAction::Hide, false},
      {true, cl::CloseAction::None, true},
      {false, cl::CloseAction::Hide, true},
      {true, cl::CloseAction::Minimize, true},
  };
  // A new form for each case, because the one before may be left hidden or minimised.
  for (const Case& c : cases) {
    auto& f = app.CreateForm<TestForm>();
    bool closeCalled = false;
    f.OnCloseQuery = [&](cl::Object&, bool& can) { can = c.allow; };
    f.OnClose = [&](cl::Object&, cl::CloseAction& a) {
      closeCalled = true;
      EXPECT_EQ(cl::CloseAction::Hide, a);  // the default of a form
      a = c.action;
    };
    f.Show();
    ::SendMessageA(f.Handle(), WM_CLOSE, 0, 0);
    // OnClose runs exactly when the query allowed the close. In the vetoed case it is not called,
    // and the form stays although the action would have been Hide.
    EXPECT_EQ(c.allow, closeCalled);
    EXPECT_EQ(c.visibleAfter, f.Visible()) << int(c.action);
    // A minimised window still counts as visible, so Visible() alone cannot tell Minimize from
    // None.
    if (c.action == cl::CloseAction::Minimize) {
      EXPECT_TRUE(::IsIconic(f.Handle()));
    }
  }
}

TEST_F(ClTest, ShowModalRunsUntilModalResultAndDisablesOtherForms) {
  auto& main = app.CreateForm<TestForm>();
  auto& dlg = app.CreateForm<Dialog>();
  main.Show();
  bool mainDisabled = false, dlgVisible = false;
  // Both facts are sampled during the run, since ShowModal has undone them by the time it returns.
  dlg.OK.OnClick = [&](cl::Object&) {
    mainDisabled = !::IsWindowEnabled(main.Handle());
    dlgVisible = dlg.Visible();
  };
  ::PostMessageA(dlg.OK.Handle(), BM_CLICK, 0, 0);
  // The click posted above waits in the queue until the modal loop takes it. Sent instead of
  // posted, it would be handled before the run began.
  cl::Win32Dialogs win32;
  EXPECT_EQ(cl::mrOk, win32.ShowModal(dlg));
  EXPECT_TRUE(mainDisabled);
  EXPECT_TRUE(dlgVisible);
  EXPECT_TRUE(::IsWindowEnabled(main.Handle()));
  EXPECT_TRUE(main.Enabled());
  EXPECT_FALSE(dlg.Visible());
  EXPECT_FALSE(dlg.Modal());
}

TEST_F(ClTest, ModalCloseQueryCanVetoAndCloseBoxGivesCancel) {
  auto& main = app.CreateForm<TestForm>();
  auto& dlg = app.CreateForm<Dialog>();
  main.Show();
  int asked = 0;
  // The first question makes asked 1, and 1 > 1 vetoes; the second makes it 2, which allows the
  // close.
  dlg.OnCloseQuery = [&](cl::Object&, bool& can) { can = ++asked > 1; };
  int closes = 0;
  dlg.OnClose = [&](cl::Object&, cl::CloseAction&) { ++closes; };
  // The first OK is vetoed; the close box then ends it with Cancel.
  ::PostMessageA(dlg.OK.Handle(), BM_CLICK, 0, 0);
  // Posted messages are taken before timer messages, so the OK click has been vetoed by the time
  // this close is posted.
  Soon([&] { ::PostMessageA(dlg.Handle(), WM_CLOSE, 0, 0); });
  cl::Win32Dialogs win32;
  EXPECT_EQ(cl::mrCancel, win32.ShowModal(dlg));
  EXPECT_EQ(2, asked);
  // The vetoed attempt must not reach OnClose; only the close box's does.
  EXPECT_EQ(1, closes);
}

TEST_F(ClTest, ModalThroughTheSeamIsScripted) {
  auto& dlg = app.CreateForm<Dialog>();
  // The callback stands in for the user: it gets the form passed to ShowModal, and what it returns
  // is the modal result. No click has to be posted.
  ui.ExpectModal([&](cl::Form& f) {
    EXPECT_EQ(&dlg, &f);
    return cl::mrOk;
  });
  EXPECT_EQ(cl::mrOk, cl::UI().ShowModal(dlg));
}

TEST_F(ClTest, EnterClicksTheDefaultButtonOfAModalForm) {
  auto& main = app.CreateForm<TestForm>();
  auto& dlg = app.CreateForm<Dialog>();
  main.Show();
  Soon([&] {
    HWND focus = ::GetFocus();
    // The focus can be null or elsewhere when the process is not in the foreground. The key then
    // goes to OK, so that it still arrives inside the dialog.
    if (!focus || ::GetAncestor(focus, GA_ROOT) != dlg.Handle()) focus = dlg.OK.Handle();
    ::PostMessageA(focus, WM_KEYDOWN, VK_RETURN, 0);
    ::PostMessageA(focus, WM_KEYUP, VK_RETURN, 0);
  });
  cl::Win32Dialogs win32;
  EXPECT_EQ(cl::mrOk, win32.ShowModal(dlg));
}

TEST_F(ClTest, FormFontGoesToChildControls) {
  auto& f = app.CreateForm<TestForm>();
  cl::Font font;
  font.Name = "ＭＳ Ｐゴシック";
  font.Height = 12;
  font.Charset = SHIFTJIS_CHARSET;
  f.SetFont(font);
  // Created after SetFont, so they must pick up the font the form already has; the second SetFont
  // below must reach controls that already exist.
  cl::Button b(f, "x");
  cl::Edit e(f);
  EXPECT_EQ(f.FontHandle(), HFONT(::SendMessageA(b.Handle(), WM_GETFONT, 0, 0)));
  font.Height = 16;
  font.Style = cl::FontBold;
  f.SetFont(font);
  EXPECT_EQ(f.FontHandle(), HFONT(::SendMessageA(e.Handle(), WM_GETFONT, 0, 0)));
  LOGFONTA lf{};
  ::GetObjectA(f.FontHandle(), sizeof(lf), &lf);
  // The positive Height of 16 becomes negative in the LOGFONT, which asks for a character height
  // and not a cell height.
  EXPECT_EQ(-16, lf.lfHeight);
  EXPECT_EQ(FW_BOLD, lf.lfWeight);
  EXPECT_EQ(SHIFTJIS_CHARSET, lf.lfCharSet);
  EXPECT_STREQ("ＭＳ Ｐゴシック", lf.lfFaceName);
}

TEST_F(ClTest, Win32InputQueryReturnsTheTypedText) {
  app.CreateForm<TestForm>().Show();
  Soon([] {
    HWND dlg = ThreadWindow("霧音印鑑");
    // Without the prompt there is no button to press and the loop would wait for ever, so the
    // failure is recorded and the loop is ended.
    if (!dlg) {
      ADD_FAILURE() << "no prompt window";
      ::PostQuitMessage(0);  // ends the modal loop
      return;
    }
    HWND edit = ::FindWindowExA(dlg, nullptr, "EDIT", nullptr);
    char text[64] = {};
    ::GetWindowTextA(edit, text, sizeof(text));
    EXPECT_STREQ("新規ビットマップ印", text);
    ::SendMessageA(edit, WM_SETTEXT, 0, LPARAM("印鑑１"));
    ::PostMessageA(::FindWindowExA(dlg, nullptr, "BUTTON", "OK"), BM_CLICK, 0, 0);
  });
  cl::Win32Dialogs win32;
  std::string value = "新規ビットマップ印";
  EXPECT_TRUE(win32.InputQuery("霧音印鑑", "ファイル名", value));
  EXPECT_EQ("印鑑１", value);
  Soon([] {
    HWND dlg = ThreadWindow("霧音印鑑");
    ::PostMessageA(::FindWindowExA(dlg, nullptr, "BUTTON", "キャンセル"), BM_CLICK, 0, 0);
  });
  // Cancel must leave the caller's string as it was, hence a value different from the text of the
  // first run.
  value = "abc";
  EXPECT_FALSE(win32.InputQuery("霧音印鑑", "ファイル名", value));
  EXPECT_EQ("abc", value);
}

namespace {
// A maximised, disabled background form that runs a wizard modally on its first resize.
class Background : public cl::Form {
 public:
  explicit Background(cl::Application& app) : Form(app) {
    SetBorderStyle(cl::BorderStyle::Single);
    SetBorderIcons(cl::biSystemMenu);
    SetColor(RGB(0, 128, 128));
    SetEnabled(false);
    SetWindowState(cl::WindowState::Maximized);
    SetPosition(cl::Position::Default);
    OnResize = [this](cl::Object&) {
      // The first call sees 0 and goes on; later ones return. The count rises before ShowModal,
      // because its loop may bring more resizes into this same handler, which would start the
      // wizard again.
      if (resized++) return;
      wizardResult = cl::UI().ShowModal(*wizard);
      Close();
    };
  }
  // Not owned, and it must be set before the form is first shown, since the first resize
  // dereferences it.
  cl::Form* wizard = nullptr;
  int resized = 0;
  int wizardResult = -1;
};
}  // namespace

TEST_F(ClTest, ModalFormInsideTheFirstResizeOfAMaximisedMainForm) {
  cl::SetUI(nullptr);  // the real modal loop
  // Created first, which makes it the main form: its Close after the wizard lets app.Run return.
  auto& back = app.CreateForm<Background>();
  auto& wizard = app.CreateForm<Dialog>();
  back.wizard = &wizard;
  bool backEnabledDuringRun = true;
  wizard.OK.OnClick = [&](cl::Object&) {
    // Read before it is changed: the form was disabled by its constructor and must still be so
    // here.
    backEnabledDuringRun = back.Enabled();
    back.SetEnabled(true);  // the run's "finished" flag
  };
  Soon([&] { ::PostMessageA(wizard.OK.Handle(), BM_CLICK, 0, 0); });
  app.Run();
  cl::SetUI(&ui);
  EXPECT_EQ(cl::mrOk, back.wizardResult);
  EXPECT_FALSE(backEnabledDuringRun);
  EXPECT_TRUE(back.Enabled());  // the modal loop left the flag as the run set it
  EXPECT_GE(back.resized, 1);
  EXPECT_FALSE(wizard.Visible());
}

TEST_F(ClTest, EscClicksTheCancelButtonOfAModalForm) {
  auto& main = app.CreateForm<TestForm>();
  auto& dlg = app.CreateForm<Dialog>();
  cl::Button cancel(dlg, "キャンセル");
  cancel.SetCancel(true);
  cancel.SetModalResult(cl::mrCancel);
  int cancelClicks = 0;
  cancel.OnClick = [&](cl::Object&) { ++cancelClicks; };
  main.Show();
  Soon([&] {
    ::PostMessageA(dlg.OK.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    ::PostMessageA(dlg.OK.Handle(), WM_KEYUP, VK_ESCAPE, 0);
  });
  cl::Win32Dialogs win32;
  EXPECT_EQ(cl::mrCancel, win32.ShowModal(dlg));
  // Closing the form would give mrCancel as well, so the count is what proves that Esc went
  // through the button.
  EXPECT_EQ(1, cancelClicks);
}

// Enter clicks the focused push button; with the focus on another control it clicks the
// form's default button; a memo keeps its Enter, and a form without a default ignores it.
TEST_F(ClTest, EnterClicksTheFocusedButtonElseTheDefaultButton) {
  auto& form = app.CreateForm<TestForm>();
  cl::Edit edit(form);
  cl::Memo memo(form);
  cl::Panel panel(form);
  // Its parent is the panel, not the form, so Enter must also work for a button nested deeper.
  cl::Button inPanel(panel, "参照");
  cl::Button other(form, "次へ");
  cl::Button ok(form, "OK");
  edit.SetBounds(0, 0, 100, 20);
  memo.SetBounds(0, 30, 100, 60);
  panel.SetBounds(110, 0, 100, 40);
  inPanel.SetBounds(5, 5, 80, 25);
  other.SetBounds(0, 100, 75, 25);
  ok.SetBounds(100, 100, 75, 25);
  std::string log;
  inPanel.OnClick = [&](cl::Object&) { log += "panel "; };
  other.OnClick = [&](cl::Object&) { log += "other "; };
  ok.OnClick = [&](cl::Object&) { log += "ok "; };
  form.Show();
  ::SetActiveWindow(form.Handle());
  Pump();
  // Focuses the control, posts Enter down and up, and pumps, so log is complete on return. The
  // last arguments follow the key message layout: repeat count 1, scan code 0x1C, and the two top
  // bits set for the release.
  auto enter = [&](cl::Window& w) {
    ::SetFocus(w.Handle());
    ::PostMessageA(w.Handle(), WM_KEYDOWN, VK_RETURN, 0x001C0001);
    ::PostMessageA(w.Handle(), WM_KEYUP, VK_RETURN, 0xC01C0001);
    Pump();
  };
  enter(edit);  // no default button yet
  enter(other);
  enter(inPanel);
  EXPECT_EQ("other panel ", log);
  ok.SetDefault(true);
  log.clear();
  enter(edit);
  enter(memo);
  enter(other);
  // The edit leads to the default button, the memo adds nothing, and the focused button is clicked
  // although another one is the default.
  EXPECT_EQ("ok other ", log);
  ok.SetEnabled(false);
  log.clear();
  enter(edit);
  // A disabled default button is not clicked, and no other button takes its place.
  EXPECT_EQ("", log);
}

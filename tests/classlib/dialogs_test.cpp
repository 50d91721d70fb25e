// The Win32 seam with the system's own dialogs: owner, what is disabled meanwhile, and what
// comes back. A timer inside the dialog's loop plays the user.
#include <cstring>
#include <functional>

#include "fixture.h"

namespace {

struct Seen {
  HWND dialog = nullptr, owner = nullptr;
  bool ownerEnabled = true, otherEnabled = true, ownerVisible = false;
};

std::function<void(HWND)> onDialog;
HWND foundDialog = nullptr;

BOOL CALLBACK FindDialog(HWND h, LPARAM) {
  char cls[16] = {};
  ::GetClassNameA(h, cls, sizeof(cls));
  if (std::string(cls) == "#32770" && ::IsWindowVisible(h)) {
    foundDialog = h;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
  foundDialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), &FindDialog, 0);
  if (!foundDialog) return;  // not up yet
  ::KillTimer(nullptr, id);
  onDialog(foundDialog);
}

class RealDialogTest : public ClTest {
 protected:
  RealDialogTest() {
    main_ = &app.CreateForm<TestForm>();
    main_->Show();
    other_ = &app.CreateForm<TestForm>();
    other_->SetLeft(400);
    other_->Show();
    palette_ = &app.CreateForm<TestForm>();
    palette_->SetLeft(800);
    palette_->Show();
    ::SetActiveWindow(palette_->Handle());
    Pump();
    previous_ = cl::SetUI(nullptr);  // the system's dialogs
    // The owner the program gets from the active window; set here, because with other test
    // processes about this one need not be in the foreground.
    cl::UI().Owner = palette_->Handle();
  }
  ~RealDialogTest() override {
    cl::UI().Owner = nullptr;
    cl::SetUI(previous_);
  }

  // Runs show() with the timer armed; answer() gets the dialog once it is up.
  Seen Run(const std::function<void()>& show, const std::function<void(HWND)>& answer) {
    Seen seen;
    onDialog = [&](HWND dlg) {
      seen.dialog = dlg;
      seen.owner = ::GetWindow(dlg, GW_OWNER);
      seen.ownerEnabled = ::IsWindowEnabled(palette_->Handle()) != FALSE;
      seen.otherEnabled = ::IsWindowEnabled(main_->Handle()) || ::IsWindowEnabled(other_->Handle());
      answer(dlg);
    };
    ::SetTimer(nullptr, 0, 50, &Tick);
    show();
    onDialog = nullptr;
    return seen;
  }
  void ExpectAllEnabledAgain() {
    EXPECT_TRUE(::IsWindowEnabled(main_->Handle()));
    EXPECT_TRUE(::IsWindowEnabled(other_->Handle()));
    EXPECT_TRUE(::IsWindowEnabled(palette_->Handle()));
  }

  TestForm *main_ = nullptr, *other_ = nullptr, *palette_ = nullptr;
  cl::Dialogs* previous_ = nullptr;
};

void Press(HWND dlg, int id) { ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dlg, id))); }

}  // namespace

// The font and colour dialogs belong to the active window and lock every window of the
// program, not only their owner; all come back enabled, on OK and on Cancel alike.
TEST_F(RealDialogTest, FontAndColourDialogsDisableEveryWindowOfTheProgram) {
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    cl::FontDialog font;
    font.FaceName = "ＭＳ Ｐゴシック";
    font.Size = 12;
    bool ok = false;
    Seen seen = Run([&] { ok = cl::UI().ExecuteFont(font); }, [&](HWND dlg) { Press(dlg, button); });
    ASSERT_TRUE(seen.dialog);
    EXPECT_EQ(palette_->Handle(), seen.owner);
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_FALSE(seen.otherEnabled);
    EXPECT_EQ(button == IDOK, ok);
    ExpectAllEnabledAgain();

    cl::ColorDialog colour;
    colour.Color = RGB(0, 0, 255);
    seen = Run([&] { ok = cl::UI().ExecuteColor(colour); }, [&](HWND dlg) { Press(dlg, button); });
    ASSERT_TRUE(seen.dialog);
    EXPECT_EQ(palette_->Handle(), seen.owner);
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_FALSE(seen.otherEnabled);
    EXPECT_EQ(button == IDOK, ok);
    if (ok) EXPECT_EQ(RGB(0, 0, 255), colour.Color);
    ExpectAllEnabledAgain();
  }
}

// A window that was disabled before the dialog stays disabled after it.
TEST_F(RealDialogTest, AWindowDisabledBeforeStaysDisabled) {
  other_->SetEnabled(false);
  cl::ColorDialog colour;
  Run([&] { cl::UI().ExecuteColor(colour); }, [&](HWND dlg) { Press(dlg, IDCANCEL); });
  EXPECT_FALSE(::IsWindowEnabled(other_->Handle()));
  EXPECT_TRUE(::IsWindowEnabled(main_->Handle()));
}

// The size comes back rounded from the LOGFONT's height, which is kept: a font chosen at
// 10.5 points is not truncated to 10, and reopening starts from the same height.
TEST(TakeLogFont, KeepsTheHeightAndRoundsTheSize) {
  struct {
    int lfHeight, dpi, height, size;
  } const cases[] = {
      {-14, 96, 14, 11},   // 10.5 points
      {-16, 96, 16, 12},
      {-13, 96, 13, 10},   // 9.75 points
      {-15, 120, 15, 9},   // 9 points at 120 dpi
      {16, 96, 16, 12},    // a cell height is kept as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lfHeight);
    LOGFONTA lf{};
    lf.lfHeight = c.lfHeight;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = TRUE;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, "ＭＳ 明朝");
    cl::FontDialog d;
    cl::TakeLogFont(d, lf, c.dpi);
    EXPECT_EQ(c.height, d.Height);
    EXPECT_EQ(c.size, d.Size);
    EXPECT_EQ("ＭＳ 明朝", d.FaceName);
    EXPECT_EQ(unsigned(cl::FontBold | cl::FontItalic), d.Style);
    EXPECT_EQ(SHIFTJIS_CHARSET, d.Charset);
  }
}

// Through the system's dialog: OK gives the LOGFONT's height and its size; a size changed by
// the program (the size buttons) wins over a height that no longer rounds to it.
TEST_F(RealDialogTest, FontDialogGivesHeightAndSizeAndFollowsAChangedSize) {
  HDC screen = ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  cl::FontDialog font;
  font.FaceName = "ＭＳ Ｐゴシック";
  font.Size = 12;
  Run([&] { ASSERT_TRUE(cl::UI().ExecuteFont(font)); }, [&](HWND dlg) { Press(dlg, IDOK); });
  EXPECT_EQ(::MulDiv(12, dpi, 72), font.Height);
  EXPECT_EQ(12, font.Size);
  font.Size = 20;
  Run([&] { ASSERT_TRUE(cl::UI().ExecuteFont(font)); }, [&](HWND dlg) { Press(dlg, IDOK); });
  EXPECT_EQ(20, font.Size);
  EXPECT_EQ(::MulDiv(20, dpi, 72), font.Height);
}

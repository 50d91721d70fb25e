/*
 * Drives the controls as Windows would, with messages sent to their handles, and checks events,
 * window styles, layout and painted pixels. The helpers in front supply test glyphs, look up the
 * tooltip text of a control and paint a window into memory to read one pixel. Each test builds its
 * controls on a form of the fixture's application. The last one works on update areas instead of
 * pixels and therefore depends on when pending painting is carried out.
 */
#include "cl/codepage.h"
#include "fixture.h"

namespace {

// Gives a 16 by 16 glyph with the colour in pixels 4 to 11 both ways and magenta around it.
HBITMAP SolidGlyph(COLORREF color) {
  cl::Bitmap b(16, 16, cl::PixelFormat::pf24bit);
  b.Canvas().SetBrushColor(RGB(255, 0, 255));  // bottom-left pixel: transparent
  b.Canvas().FillRect(0, 0, 16, 16);
  b.Canvas().SetBrushColor(color);
  b.Canvas().FillRect(4, 4, 12, 12);
  // The local bitmap deletes its own handle on return, so the caller gets a separate copy.
  HBITMAP copy = HBITMAP(::CopyImage(b.Handle(), IMAGE_BITMAP, 0, 0, 0));
  return copy;
}

// Carries the control into the window enumeration and the text found back out of it.
struct TipSearch {
  HWND control;
  std::string text;
};

BOOL CALLBACK FindTip(HWND h, LPARAM l) {
  auto* io = reinterpret_cast<TipSearch*>(l);
  char cls[64] = {};
  ::GetClassNameA(h, cls, sizeof(cls));
  // TRUE goes on to the thread's next window, FALSE ends the enumeration.
  if (std::string(cls) != TOOLTIPS_CLASSA) return TRUE;
  char text[256] = {};
  TOOLINFOA ti{};
  // The shorter size leaves out the last member of the structure, which only version 6 of the
  // common controls accepts.
  ti.cbSize = TTTOOLINFOA_V2_SIZE;
  ti.hwnd = ::GetParent(io->control);
  // A tool is found by the pair of owner window and id; here these are the parent and the
  // control's own handle, and both must match the way the tool was registered.
  ti.uId = UINT_PTR(io->control);
  ti.lpszText = text;
  ::SendMessageA(h, TTM_GETTEXTA, sizeof(text), LPARAM(&ti));
  // An empty text means that this tooltip window has nothing for the control; another one of the
  // thread may.
  if (!text[0]) return TRUE;
  io->text = text;
  return FALSE;
}

// The tooltip text shown for a control.
std::string TooltipOf(HWND control) {
  // The placeholder remains when no tooltip matches, so a failed comparison shows that none was
  // found.
  TipSearch io{control, "<no tooltip>"};
  ::EnumThreadWindows(::GetCurrentThreadId(), &FindTip, LPARAM(&io));
  return io.text;
}

// Has the window paint its client area into a memory bitmap, so the result does not depend on the
// window being visible or uncovered. Coordinates are client coordinates. Each call paints
// everything again, which makes loops over many pixels slow but lets every call see the current
// state.
COLORREF PaintedPixel(cl::Window& w, int x, int y) {
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP target = ::CreateCompatibleBitmap(screen, w.ClientWidth(), w.ClientHeight());
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(mem, target);
  ::SendMessageA(w.Handle(), WM_PRINTCLIENT, WPARAM(mem), PRF_CLIENT | PRF_ERASEBKGND);
  COLORREF c = ::GetPixel(mem, x, y);
  ::SelectObject(mem, old);
  ::DeleteObject(target);
  ::DeleteDC(mem);
  return c;
}

}  // namespace

TEST_F(ClTest, ButtonClickFiresAndGivesItsModalResult) {
  auto& f = app.CreateForm<TestForm>();
  cl::Button ok(f, "OK");
  int clicks = 0;
  ok.OnClick = [&](cl::Object& s) {
    EXPECT_EQ(&ok, &s);
    EXPECT_EQ(cl::mrOk, f.ModalResult());  // given before the handler runs
    ++clicks;
  };
  ok.SetModalResult(cl::mrOk);
  ok.SetDefault(true);
  // The lowest four bits hold the button's type as one number, so they are compared as a whole and
  // not tested bit by bit.
  EXPECT_EQ(BS_DEFPUSHBUTTON, StyleOf(ok.Handle()) & 0xF);
  EXPECT_EQ(&ok, f.DefaultButton());
  ::SendMessageA(ok.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(1, clicks);
  ok.SetEnabled(false);
  EXPECT_FALSE(ok.Enabled());
  EXPECT_FALSE(::IsWindowEnabled(ok.Handle()));
  ok.SetBounds(124, 178, 65, 33);
  EXPECT_EQ(124, ok.Left());
  EXPECT_EQ(178, ok.Top());
  EXPECT_EQ(65, ok.Width());
  EXPECT_EQ(33, ok.Height());
}

TEST_F(ClTest, SpeedButtonClicksOnlyWhenEnabledAndHintsItsParts) {
  auto& f = app.CreateForm<TestForm>();
  cl::Panel speedPanel(f);
  speedPanel.SetAlign(cl::Align::Top);
  speedPanel.SetHeight(30);
  cl::SpeedButton btn(speedPanel);
  btn.SetBounds(51, 2, 25, 25);
  btn.SetHint("開く|既存のﾌｧｲﾙを開く");
  btn.SetGlyphs(SolidGlyph(RGB(0, 0, 255)), SolidGlyph(RGB(128, 128, 128)));
  f.Show();
  int clicks = 0;
  btn.OnClick = [&](cl::Object&) { ++clicks; };
  ::SendMessageA(btn.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageA(btn.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(1, clicks);
  ::SendMessageA(btn.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageA(btn.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(40, 5));  // released outside
  EXPECT_EQ(1, clicks);
  // The normal glyph, centred, with its bottom-left colour transparent.
  EXPECT_EQ(RGB(0, 0, 255), PaintedPixel(btn, 12, 12));
  // The 16-pixel glyph is centred in 25 pixels and starts at 4. Point 12 is then glyph pixel 8,
  // inside the coloured square, while point 6 is glyph pixel 2, in the magenta border, where the
  // button face must show through.
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), PaintedPixel(btn, 6, 6));
  btn.SetEnabled(false);
  EXPECT_EQ(RGB(128, 128, 128), PaintedPixel(btn, 12, 12));  // the disabled glyph
  // With no disabled glyph given, the button has to derive one from the normal glyph: the coloured
  // part turns to the shadow colour and the border stays transparent.
  btn.SetGlyphs(SolidGlyph(RGB(0, 0, 255)), nullptr);
  EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), PaintedPixel(btn, 12, 12));  // the normal one, greyed
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), PaintedPixel(btn, 6, 6));
  ::SendMessageA(btn.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageA(btn.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(1, clicks);
  // Long part to the application's hint when the mouse is over it; the panel clears it.
  btn.SetEnabled(true);
  ::SendMessageA(btn.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  EXPECT_EQ("既存のﾌｧｲﾙを開く", app.Hint());
  ::SendMessageA(speedPanel.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(200, 3));
  EXPECT_EQ("", app.Hint());
  EXPECT_EQ("開く", TooltipOf(btn.Handle()));  // the short part
  btn.SetHint("終了|");
  ::SendMessageA(btn.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  // The text ends with the separator, so its long part is empty while the tooltip still gets the
  // short part.
  EXPECT_EQ("", app.Hint());
  EXPECT_EQ("終了", TooltipOf(btn.Handle()));
  EXPECT_EQ(f.ClientWidth(), speedPanel.Width());
  EXPECT_EQ(0, speedPanel.Top());
  btn.SetVisible(false);
  EXPECT_FALSE(btn.Visible());
}

TEST_F(ClTest, StatusBarSimpleTextAtTheBottom) {
  auto& f = app.CreateForm<TestForm>();
  cl::StatusBar bar(f);
  bar.SetSimpleText("画像情報 ： 横[300], 縦[200], 色数[1600000]");
  EXPECT_EQ("画像情報 ： 横[300], 縦[200], 色数[1600000]", bar.SimpleText());
  wchar_t text[128] = {};
  ::SendMessageW(bar.Handle(), SB_GETTEXTW, 0, LPARAM(text));  // simple mode: index 0 reads the simple text
  // Compared as wide text, which also checks that the code-page-932 bytes reached the control
  // correctly converted.
  EXPECT_EQ(cl::Widen("画像情報 ： 横[300], 縦[200], 色数[1600000]"), std::wstring(text));
  EXPECT_EQ(19, bar.Height());
  f.SetClientSize(400, 300);
  // The bar keeps its height of 19 and follows the bottom edge: in a client area 300 high its top
  // is at 281.
  EXPECT_EQ(300 - 19, bar.Top());
  EXPECT_EQ(400, bar.Width());
}

TEST_F(ClTest, PanelBevelsAndLabelsPaintedByTheParent) {
  auto& f = app.CreateForm<TestForm>();
  cl::Panel panel(f);
  panel.SetBounds(8, 8, 297, 161);
  panel.SetBevelOuter(cl::Bevel::Lowered);
  // A lowered bevel is dark at the left and light at the right; at a width of 297 the last column
  // is 296.
  EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), PaintedPixel(panel, 0, 5));
  EXPECT_EQ(::GetSysColor(COLOR_BTNHIGHLIGHT), PaintedPixel(panel, 296, 5));
  cl::Label name(panel, "霧音印影マネージャー");
  cl::Font font;
  font.Name = "ＭＳ ゴシック";
  font.Height = 19;
  font.Style = cl::FontBold;
  font.Color = RGB(0, 0, 128);  // navy
  name.SetFont(font);
  name.SetLeft(80);
  name.SetTop(28);
  EXPECT_GT(name.Width(), 150);  // sized to its text
  EXPECT_GE(name.Height(), 19);
  int navy = 0;
  // Samples every second column within the label's bounds and counts exact navy only, so blended
  // edge pixels do not help to reach the limit.
  for (int y = name.Top(); y < name.Top() + name.Height(); ++y)
    for (int x = name.Left(); x < name.Left() + name.Width(); x += 2) navy += PaintedPixel(panel, x, y) == RGB(0, 0, 128);
  EXPECT_GT(navy, 20);
  // A transparent label over another: both painted, the later one on top.
  f.SetColor(RGB(0, 128, 128));
  // The order of creation matters: the title comes second and so lies on top of its shadow, which
  // is set two pixels further right and down.
  cl::Label shadow(f, "ABC"), title(f, "ABC");
  cl::Font big;
  big.Height = 32;
  big.Color = RGB(0, 0, 255);
  shadow.SetFont(big);
  big.Color = RGB(255, 255, 255);
  title.SetFont(big);
  shadow.SetTransparent(true);
  title.SetTransparent(true);
  shadow.SetLeft(18);
  shadow.SetTop(188);
  title.SetLeft(16);
  title.SetTop(186);
  int blue = 0, white = 0, teal = 0;
  // The two extra rows and columns take in the part of the shadow that sticks out beyond the
  // title.
  for (int y = 186; y < 186 + title.Height() + 2; ++y)
    for (int x = 16; x < 16 + title.Width() + 2; ++x) {
      COLORREF c = PaintedPixel(f, x, y);
      blue += c == RGB(0, 0, 255);
      white += c == RGB(255, 255, 255);
      teal += c == RGB(0, 128, 128);
    }
  EXPECT_GT(blue, 5);
  EXPECT_GT(white, 5);
  EXPECT_GT(teal, blue + white);  // transparent: the form's colour shows between the strokes
}

TEST_F(ClTest, StaticTextAndImageShowingAnIcon) {
  auto& f = app.CreateForm<TestForm>();
  cl::StaticText t(f, "9.0 mm");
  t.SetSunken(true);
  t.SetAlignment(cl::Alignment::Center);
  EXPECT_TRUE(StyleOf(t.Handle()) & SS_SUNKEN);
  // The alignment is a number within the type bits and needs the mask, whereas the sunken edge
  // above is a bit of its own.
  EXPECT_EQ(DWORD(SS_CENTER), StyleOf(t.Handle()) & SS_TYPEMASK);
  EXPECT_EQ("9.0 mm", t.Caption());
  cl::Image icon(f);
  icon.SetAutoSize(true);
  icon.SetIcon(app.Icon());
  icon.SetLeft(32);
  icon.SetTop(20);
  EXPECT_EQ(::GetSystemMetrics(SM_CXICON), icon.Width());
  EXPECT_EQ(32, icon.Left());
}

// Aligned controls that grow with their form (maximised) are repainted whole, not only in
// the strip they gained: the old bottom edge of a bar and the old size grip go.
TEST_F(ClTest, AlignedControlsRepaintWholeWhenTheirSizeChanges) {
  auto& form = app.CreateForm<TestForm>();
  cl::Panel bar(form);
  bar.SetAlign(cl::Align::Top);
  bar.SetHeight(30);
  cl::StatusBar status(form);
  cl::Panel side(form);
  side.SetAlign(cl::Align::Left);
  side.SetWidth(40);
  form.Show();
  Pump();
  ::UpdateWindow(form.Handle());
  // The painting done before leaves no update area behind, so what is found below comes from
  // maximising. No messages may be pumped in between, because painting would empty the areas
  // again.
  form.SetWindowState(cl::WindowState::Maximized);
  for (cl::Window* w : std::initializer_list<cl::Window*>{&bar, &status, &side}) {
    RECT update{}, client{};
    ::GetClientRect(w->Handle(), &client);
    // Fails when nothing is waiting to be repainted; the FALSE only keeps the call from erasing
    // the background.
    ASSERT_TRUE(::GetUpdateRect(w->Handle(), &update, FALSE));
    EXPECT_TRUE(::EqualRect(&update, &client))
        << update.left << "," << update.top << " " << update.right << "," << update.bottom;
  }
  // A control whose size stays is not repainted by the realignment.
  Pump();
  // Clears what is left of the first part, so that an update area found at the end could only come
  // from the size message with unchanged measures.
  for (cl::Window* w : std::initializer_list<cl::Window*>{&bar, &status, &side}) ::UpdateWindow(w->Handle());
  form.SetCaption("同じ大きさ");
  ::SendMessageA(form.Handle(), WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(form.ClientWidth(), form.ClientHeight()));
  RECT update{};
  EXPECT_FALSE(::GetUpdateRect(bar.Handle(), &update, FALSE));
}

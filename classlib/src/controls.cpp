/*
 * Implements the library's visual controls on top of Win32: some draw themselves in Paint, others
 * wrap a system window class and talk to it through Send. Setters store the new state, then either
 * invalidate, so that the next Paint shows it, or pass it on to the native control. User input
 * comes the other way: command, scroll and notify messages reach Notified, which brings the cached
 * state up to date and fires OnClick or OnChange. Label and Shape draw at their own bounds in the
 * device context they are given, while the windowed controls draw from their client rectangle.
 */
#include "cl/controls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "cl/application.h"
#include "cl/codepage.h"
#include "cl/form.h"
#include "window_internal.h"

namespace cl {

namespace {

// Draws a 1-pixel-per-step frame inside r and shrinks r by width.
void Frame3D(HDC dc, RECT& r, COLORREF topLeft, COLORREF bottomRight, int width) {
  // Each pass draws one ring and then moves r in by a pixel, so the caller gets back the area
  // inside the frame: 0,0,10,10 with width 2 becomes 2,2,8,8. LineTo leaves out its end point,
  // which is why the last line runs on to r.left - 1.
  for (int i = 0; i < width; ++i) {
    HPEN light = ::CreatePen(PS_SOLID, 1, topLeft), dark = ::CreatePen(PS_SOLID, 1, bottomRight);
    // The previous object is kept so that it can be selected again before the pens are deleted; a
    // pen must not be deleted while a device context still holds it.
    HGDIOBJ old = ::SelectObject(dc, light);
    ::MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    ::LineTo(dc, r.left, r.top);
    ::LineTo(dc, r.right - 1, r.top);
    ::SelectObject(dc, dark);
    ::MoveToEx(dc, r.right - 1, r.top, nullptr);
    ::LineTo(dc, r.right - 1, r.bottom - 1);
    ::LineTo(dc, r.left - 1, r.bottom - 1);
    ::SelectObject(dc, old);
    ::DeleteObject(light);
    ::DeleteObject(dark);
    ::InflateRect(&r, -1, -1);
  }
}

// Shrinks r by way of Frame3D, so a second call with the same r nests inside the first.
// Bevel::None leaves r untouched. Lowered and raised differ only in which of the two colours goes
// to the top left.
void DrawBevel(HDC dc, RECT& r, Bevel bevel, int width) {
  if (bevel == Bevel::None) return;
  COLORREF hi = ::GetSysColor(COLOR_BTNHIGHLIGHT), sh = ::GetSysColor(COLOR_BTNSHADOW);
  if (bevel == Bevel::Lowered)
    Frame3D(dc, r, sh, hi, width);
  else
    Frame3D(dc, r, hi, sh, width);
}

// Bits in clear go first and bits in set are added after, so a bit named in both ends up on.
// SWP_FRAMECHANGED is needed because Windows caches the frame and would otherwise not apply a
// changed border or scroll bar style.
void SetStyleBits(HWND hwnd, DWORD clear, DWORD set) {
  if (!hwnd) return;
  DWORD style = DWORD(::GetWindowLongA(hwnd, GWL_STYLE));
  ::SetWindowLongA(hwnd, GWL_STYLE, LONG((style & ~clear) | set));
  ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace

// ---- Panel ----

Panel::Panel(Window& parent)
    : Control(OwnClassTag{}, parent, OwnClass("clPanel"), WS_CLIPCHILDREN, 0, 185, 41) {}

void Panel::SetBevelOuter(cl::Bevel bevel) {
  outer_ = bevel;
  Invalidate();
}
void Panel::SetBevelInner(cl::Bevel bevel) {
  inner_ = bevel;
  Invalidate();
}
void Panel::SetBevelWidth(int width) {
  // Widths below 1 are raised to 1; a bevel is switched off through Bevel::None, not through its
  // width.
  bevelWidth_ = width < 1 ? 1 : width;
  Invalidate();
}

// The outer bevel is drawn first, the inner one inside it, and the caption is centred in what is
// left of r. With both bevels on and a width of 2, a client area of 185 by 41 leaves 177 by 33 for
// the text.
void Panel::Paint(HDC dc) {
  RECT r;
  ::GetClientRect(hwnd_, &r);
  DrawBevel(dc, r, outer_, bevelWidth_);
  DrawBevel(dc, r, inner_, bevelWidth_);
  std::string text = Caption();
  if (!text.empty()) {
    ::SelectObject(dc, FontHandle());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

// ---- GroupBox ----

GroupBox::GroupBox(Window& parent, const std::string& caption)
    : Control(OwnClassTag{}, parent, OwnClass("clGroupBox"), WS_CLIPCHILDREN, 0, 185, 105) {
  SetCaption(caption);
}

void GroupBox::Paint(HDC dc) {
  ::SelectObject(dc, FontHandle());
  // The metrics depend on the selected font, so they are read only after FontHandle() is in the
  // device context.
  TEXTMETRICA tm;
  ::GetTextMetricsA(dc, &tm);
  RECT r;
  ::GetClientRect(hwnd_, &r);
  // The top line of the frame runs through the middle of the caption: a text height of 16 puts it
  // at y = 8.
  r.top += tm.tmHeight / 2;
  ::DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
  std::string text = Caption();
  if (!text.empty()) {
    SIZE size;
    ::GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    // Filling this rectangle wipes out the etched line behind the caption. It is two pixels wider
    // than the text, which starts at x = 9, so one pixel of gap stays on either side.
    RECT t{8, 0, 8 + size.cx + 2, tm.tmHeight};
    ::FillRect(dc, &t, BackgroundBrush());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(enabled_ ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    ::TextOutA(dc, 9, 0, text.c_str(), int(text.size()));
  }
}

// ---- Label ----

Label::Label(Window& parent, const std::string& caption) : GraphicControl(parent), caption_(caption) {
  font_ = parent.Font();
  Measure();
}

Label::~Label() {
  if (fontHandle_) ::DeleteObject(fontHandle_);
}

// parentFont_ chooses between the parent's font and the label's own. Font() makes the same choice,
// so the handle and the description always match.
HFONT Label::UsedFont() const { return parentFont_ ? Parent().FontHandle() : fontHandle_; }

const cl::Font& Label::Font() const { return parentFont_ ? Parent().Font() : font_; }

// parentFont_ has to be cleared and the new handle created before Measure, which asks UsedFont()
// for the font to measure with. The label owns fontHandle_, so the old one is deleted here and the
// last one in the destructor.
void Label::SetFont(const cl::Font& font) {
  font_ = font;
  parentFont_ = false;
  if (fontHandle_) ::DeleteObject(fontHandle_);
  fontHandle_ = font_.Create();
  Measure();
  Invalidate();
}

void Label::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Measure();
  Invalidate();
}

void Label::SetTransparent(bool transparent) {
  transparent_ = transparent;
  Invalidate();
}

void Label::SetColor(COLORREF color) {
  color_ = color;
  Invalidate();
}

// Switching this on resizes the label at once; switching it off keeps the present size, because
// Measure then returns early.
void Label::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  Measure();
}

void Label::SetAlignment(cl::Alignment alignment) {
  alignment_ = alignment;
  Invalidate();
}

void Label::SetWordWrap(bool wrap) {
  wordWrap_ = wrap;
  Measure();
  Invalidate();
}

// Fits the bounds to the caption, with Left and Top unchanged. With word wrap the width stays and
// only the height follows the text; without it both follow. Whatever changes the font, caption or
// wrapping has to call this.
void Label::Measure() {
  if (!autoSize_) return;
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, UsedFont());
  // DT_CALCRECT breaks lines against the width passed in, so wrapping needs the present width;
  // without wrapping the call widens r itself.
  RECT r{0, 0, wordWrap_ ? Width() : 0, 0};
  // An empty caption is measured as one space, so the label keeps the height of a line. Its width
  // still becomes 0 when it does not wrap.
  std::string text = caption_.empty() ? std::string(" ") : caption_;
  ::DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_NOCLIP | (wordWrap_ ? DT_WORDBREAK : 0));
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  if (wordWrap_)
    SetBounds(Left(), Top(), Width(), r.bottom);
  else
    SetBounds(Left(), Top(), caption_.empty() ? 0 : r.right, r.bottom);
}

void Label::Paint(HDC dc) {
  RECT r = Bounds();
  if (!transparent_) {
    // CLR_DEFAULT means the label has no colour of its own: it gets the button face colour, then
    // the parent's colour on top if the parent has one.
    if (color_ == CLR_DEFAULT) {
      RECT fill = r;
      ::FillRect(dc, &fill, ::GetSysColorBrush(COLOR_BTNFACE));
      if (Parent().Color() != CLR_DEFAULT) {
        // A brush created here must be deleted here, unlike the one from GetSysColorBrush, which
        // belongs to the system.
        HBRUSH b = ::CreateSolidBrush(Parent().Color());
        ::FillRect(dc, &fill, b);
        ::DeleteObject(b);
      }
    } else {
      HBRUSH b = ::CreateSolidBrush(color_);
      ::FillRect(dc, &r, b);
      ::DeleteObject(b);
    }
  }
  ::SelectObject(dc, UsedFont());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, Enabled() ? Font().Color : ::GetSysColor(COLOR_GRAYTEXT));
  // Alignment shows only where the bounds are wider than the text, as when autosizing is off.
  // DT_NOCLIP lets text run past bounds that are too small.
  UINT format = DT_NOCLIP | (wordWrap_ ? DT_WORDBREAK : 0) | (alignment_ == cl::Alignment::Center  ? DT_CENTER
                             : alignment_ == cl::Alignment::Right ? DT_RIGHT
                                                                  : DT_LEFT);
  ::DrawTextA(dc, caption_.c_str(), int(caption_.size()), &r, format);
}

// ---- Shape ----

Shape::Shape(Window& parent) : GraphicControl(parent) { SetBounds(0, 0, 65, 65); }

void Shape::SetPenColor(COLORREF color) {
  penColor_ = color;
  Invalidate();
}
void Shape::SetPenWidth(int width) {
  penWidth_ = width < 1 ? 1 : width;
  Invalidate();
}
void Shape::SetPenMode(cl::PenMode mode) {
  penMode_ = mode;
  Invalidate();
}
void Shape::SetBrushStyle(cl::BrushStyle style) {
  brushStyle_ = style;
  Invalidate();
}
void Shape::SetBrushColor(COLORREF color) {
  brushColor_ = color;
  Invalidate();
}

void Shape::Paint(HDC dc) {
  // PS_INSIDEFRAME keeps a thick outline inside the rectangle: a pen of width 5 grows inwards, and
  // the shape does not paint outside its bounds.
  HPEN pen = ::CreatePen(PS_INSIDEFRAME, penWidth_, penColor_);
  HBRUSH brush = brushStyle_ == cl::BrushStyle::Clear ? static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH))
                                                      : ::CreateSolidBrush(brushColor_);
  HGDIOBJ oldPen = ::SelectObject(dc, pen), oldBrush = ::SelectObject(dc, brush);
  // With R2_XORPEN, drawing the same shape a second time brings back the pixels beneath it. The
  // old mode is restored afterwards, since the device context is the caller's.
  int oldRop = ::SetROP2(dc, penMode_ == cl::PenMode::Xor ? R2_XORPEN : R2_COPYPEN);
  ::Rectangle(dc, Left(), Top(), Left() + Width(), Top() + Height());
  ::SetROP2(dc, oldRop);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(pen);
  // The null brush is a stock object and not ours to delete; only the solid brush was created
  // here.
  if (brushStyle_ != cl::BrushStyle::Clear) ::DeleteObject(brush);
}

// ---- Button ----

Button::Button(Window& parent, const std::string& caption)
    : Control(parent, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, caption, 75, 25) {}

void Button::SetDefault(bool isDefault) {
  default_ = isDefault;
  Send(BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// The form gets its modal result before OnClick runs, so the handler can see it and still set
// another. With mrNone the form is left alone.
void Button::Click() {
  if (modalResult_ != mrNone)
    if (Form* form = ParentForm()) form->SetModalResult(modalResult_);
  if (OnClick) OnClick(*this);
}

bool Button::Notified(UINT message, WPARAM w, LPARAM, LRESULT& result) {
  if (message != WM_COMMAND || HIWORD(w) != BN_CLICKED) return false;
  Click();
  result = 0;
  return true;
}

// ---- SpeedButton ----

SpeedButton::SpeedButton(Window& parent, const std::string& caption)
    : Control(OwnClassTag{}, parent, OwnClass("clSpeedButton"), 0, 0, 25, 25) {
  SetCaption(caption);
}

// The button owns its tooltip window and both bitmaps, so they end with it.
SpeedButton::~SpeedButton() {
  if (tooltip_) ::DestroyWindow(tooltip_);
  if (glyph_) ::DeleteObject(glyph_);
  if (disabledGlyph_) ::DeleteObject(disabledGlyph_);
}

void SpeedButton::SetFlat(bool flat) {
  flat_ = flat;
  Invalidate();
}

// Takes ownership of both bitmaps: the ones held before are deleted, unless the same handle is
// passed again for the same slot. Callers must not delete a bitmap after handing it over.
void SpeedButton::SetGlyphs(HBITMAP normal, HBITMAP disabled) {
  if (glyph_ && glyph_ != normal) ::DeleteObject(glyph_);
  if (disabledGlyph_ && disabledGlyph_ != disabled) ::DeleteObject(disabledGlyph_);
  glyph_ = normal;
  disabledGlyph_ = disabled;
  Invalidate();
}

void SpeedButton::SetHint(const std::string& hint) {
  hint_ = hint;
  UpdateTooltip();
}

// The tooltip window is created with the first hint that yields text; later calls only replace its
// text. An empty hint blanks an existing tooltip and does not create a new one.
void SpeedButton::UpdateTooltip() {
  std::string tip = ShortHint(hint_);
  if (!hwnd_ || (tip.empty() && !tooltip_)) return;
  TOOLINFOA ti{};
  // The V2 size leaves out the last field of the structure, so older common controls libraries
  // accept it too.
  ti.cbSize = TTTOOLINFOA_V2_SIZE;
  // TTF_IDISHWND says that uId is a window handle. TTF_SUBCLASS lets the tooltip watch the
  // button's mouse messages itself, so HandleMessage need not relay them.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = ::GetParent(hwnd_);
  ti.uId = UINT_PTR(hwnd_);
  ti.lpszText = const_cast<char*>(tip.c_str());
  if (!tooltip_) {
    tooltip_ = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                 internal::Instance(), nullptr);
    if (!tooltip_) return;
    ::SendMessageA(tooltip_, TTM_ADDTOOLA, 0, LPARAM(&ti));
  } else {
    ::SendMessageA(tooltip_, TTM_UPDATETIPTEXTA, 0, LPARAM(&ti));
  }
}

void SpeedButton::SetEnabled(bool enabled) {
  Window::SetEnabled(enabled);
  // Dropping pressed_ here means that a button disabled in the middle of a press does not click on
  // release, because WM_LBUTTONUP acts only while it is set.
  if (!enabled) hot_ = pressed_ = false;
  Invalidate();
}

void SpeedButton::Click() {
  if (OnClick) OnClick(*this);
}

// Three flags carry the mouse state: tracking_ while a leave notice is on order, hot_ while the
// pointer is over the button, pressed_ from press to release. Paint derives the look from them, so
// changes to hot_ or pressed_ are followed by Invalidate.
LRESULT SpeedButton::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_MOUSEMOVE: {
      // Windows sends one WM_MOUSELEAVE per request. WM_MOUSELEAVE clears the flag, and the next
      // move orders a new one.
      if (!tracking_) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd_, 0};
        ::TrackMouseEvent(&tme);
        tracking_ = true;
      }
      if (!hot_) {
        hot_ = true;
        Invalidate();
      }
      // The application gets the whole hint, while the tooltip shows only what ShortHint makes of
      // it.
      if (HasApp()) cl::App().SetHint(hint_);
      return 0;
    }
    case WM_MOUSELEAVE:
      tracking_ = false;
      hot_ = false;
      Invalidate();
      return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair can arrive as a double-click message in place of
    // WM_LBUTTONDOWN; handling both alike keeps fast clicking from losing every other click.
    case WM_LBUTTONDBLCLK:
      // Capture brings the release here even if the pointer has left the button by then.
      if (enabled_) {
        ::SetCapture(hwnd_);
        pressed_ = true;
        Invalidate();
      }
      return 0;
    case WM_LBUTTONUP:
      if (pressed_) {
        // Has to be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that
        // branch would otherwise take it for a press cut short.
        pressed_ = false;
        ::ReleaseCapture();
        Invalidate();
        // Under capture the coordinates can be negative, and these macros keep the sign. A release
        // outside the client area ends the press without a click: in a client area 25 wide, x = 24
        // still counts and x = 25 does not.
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        RECT r;
        ::GetClientRect(hwnd_, &r);
        if (::PtInRect(&r, p)) Click();
      }
      return 0;
    // Another window has taken the capture, so no release will follow; the press ends without a
    // click.
    case WM_CAPTURECHANGED:
      if (pressed_) {
        pressed_ = false;
        Invalidate();
      }
      break;
    case WM_ENABLE:
      Invalidate();
      break;
  }
  return Control::HandleMessage(message, w, l);
}

void SpeedButton::Paint(HDC dc) {
  RECT r;
  ::GetClientRect(hwnd_, &r);
  // Drawn as down only while the pointer is also over the button, so sliding off shows that a
  // release will not click.
  bool down = pressed_ && hot_;
  if (flat_) {
    if (down)
      ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    else if (hot_ && enabled_)
      ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  } else {
    ::DrawEdge(dc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
  int shift = down ? 1 : 0;
  // Without a disabled bitmap the normal one is used, and the branch below greys it.
  HBITMAP glyph = (!enabled_ && disabledGlyph_) ? disabledGlyph_ : glyph_;
  if (glyph) {
    BITMAP bm{};
    ::GetObjectA(glyph, sizeof(bm), &bm);
    HDC src = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(src, glyph);
    // The bottom left pixel sets the transparent colour, so a glyph must have its background
    // there; every pixel of that colour is left out.
    COLORREF transparent = ::GetPixel(src, 0, bm.bmHeight - 1);
    int x = (r.right - bm.bmWidth) / 2 + shift, y = (r.bottom - bm.bmHeight) / 2 + shift;
    if (!enabled_ && !disabledGlyph_) {
      // No disabled glyph: the shape of the normal one, embossed in the system's greys.
      HBITMAP mask = ::CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
      HDC maskDc = ::CreateCompatibleDC(dc);
      // Copying colour to monochrome turns pixels that match the source's background colour white
      // and all others black, which leaves the glyph's outline. The mask must be out of maskDc
      // again before DrawStateA can use it.
      HGDIOBJ oldMask = ::SelectObject(maskDc, mask);
      ::SetBkColor(src, transparent);
      ::BitBlt(maskDc, 0, 0, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);  // transparent: white
      ::SelectObject(maskDc, oldMask);
      ::DeleteDC(maskDc);
      ::DrawStateA(dc, nullptr, nullptr, LPARAM(mask), 0, x, y, bm.bmWidth, bm.bmHeight, DST_BITMAP | DSS_DISABLED);
      ::DeleteObject(mask);
    } else {
      ::TransparentBlt(dc, x, y, bm.bmWidth, bm.bmHeight, src, 0, 0, bm.bmWidth, bm.bmHeight, transparent);
    }
    ::SelectObject(src, old);
    ::DeleteDC(src);
  }
  std::string text = Caption();
  if (!text.empty()) {
    ::SelectObject(dc, FontHandle());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(enabled_ ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT t = r;
    ::OffsetRect(&t, shift, shift);
    ::DrawTextA(dc, text.c_str(), int(text.size()), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

// ---- StatusBar ----

StatusBar::StatusBar(Window& parent)
    : Control(parent, STATUSCLASSNAMEA, SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0,
              std::string(), 0, 19) {
  Send(SB_SIMPLE, TRUE, 0);
  // The CCS styles given at creation stop the bar from placing and sizing itself, which leaves its
  // position to this alignment.
  SetAlign(cl::Align::Bottom);
}

// In the simple mode set by the constructor, part number 255 addresses the single text that fills
// the bar.
void StatusBar::SetSimpleText(const std::string& text) {
  text_ = text;
  Send(SB_SETTEXTA, 255, LPARAM(text_.c_str()));
}

// ---- StaticText ----

StaticText::StaticText(Window& parent, const std::string& caption)
    : Control(parent, "STATIC", SS_LEFT | SS_NOPREFIX, 0, caption, 65, 17) {}

void StaticText::SetSunken(bool sunken) { SetStyleBits(hwnd_, SS_SUNKEN, sunken ? SS_SUNKEN : 0); }

void StaticText::SetAlignment(cl::Alignment alignment) {
  // SS_LEFT is zero, so going back to left alignment works through clearing the other two bits.
  SetStyleBits(hwnd_, SS_LEFT | SS_CENTER | SS_RIGHT,
               alignment == cl::Alignment::Center  ? SS_CENTER
               : alignment == cl::Alignment::Right ? SS_RIGHT
                                                   : SS_LEFT);
}

// ---- Edit ----

Edit::Edit(Window& parent, const std::string& text)
    : Control(parent, "EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, text, 121, 21), last_(text) {}

// Windows reports EN_CHANGE while SetWindowTextA is still running, and settingText_ makes Notified
// pass over it. last_ is then read back from the control before Change runs, so a handler that
// sets text again starts from the right base.
void Edit::SetText(const std::string& text) {
  if (text == Text()) return;
  settingText_ = true;
  ::SetWindowTextA(hwnd_, text.c_str());
  settingText_ = false;
  last_ = Text();
  Change();
}

void Edit::Change() {
  if (OnChange) OnChange(*this);
}

// last_ holds the last accepted text. Each EN_CHANGE is compared with it and is either undone,
// ignored as no change, or accepted and reported through Change.
bool Edit::Notified(UINT message, WPARAM w, LPARAM, LRESULT& result) {
  if (message != WM_COMMAND) return false;
  result = 0;
  if (HIWORD(w) != EN_CHANGE) return true;
  if (settingText_) return true;  // SetText fires itself, once
  std::string now = Text();
  // Text over the limit is refused only if it has grown, so a text that was already too long can
  // still be shortened: with a limit of 5, going from 8 bytes to 7 is accepted.
  if (maxLength_ > 0 && int(now.size()) > maxLength_ && now.size() > last_.size()) {
    // Typed or pasted past the byte limit: the edit goes back to the text before.
    DWORD end = 0;
    Send(EM_GETSEL, 0, LPARAM(&end));
    // The growth is counted in UTF-16 units, because a character may take more than one byte. With
    // a limit of 3, typing d after abc puts the caret at 4; the growth is 1, so it goes back to 3.
    int grown = int(Widen(now).size()) - int(Widen(last_).size());
    int caret = std::max(0, int(end) - grown);
    settingText_ = true;
    ::SetWindowTextA(hwnd_, last_.c_str());
    settingText_ = false;
    Send(EM_SETSEL, WPARAM(caret), LPARAM(caret));
    ::MessageBeep(MB_OK);
    return true;
  }
  if (now == last_) return true;
  last_ = now;
  Change();
  return true;
}

// ---- CheckBox ----

CheckBox::CheckBox(Window& parent, const std::string& caption)
    : Control(parent, "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, caption, 97, 17) {}

bool CheckBox::Checked() const { return Send(BM_GETCHECK) == BST_CHECKED; }

// OnClick fires for a change made by code as well, whether on or off; setting the present state
// does nothing.
void CheckBox::SetChecked(bool checked) {
  if (checked == Checked()) return;
  Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);  // sends no BN_CLICKED
  if (OnClick) OnClick(*this);
}

bool CheckBox::Notified(UINT message, WPARAM w, LPARAM, LRESULT& result) {
  if (message != WM_COMMAND) return false;
  result = 0;
  // The automatic style has already switched the box when this arrives, so the handler reads the
  // new state from Checked().
  if (HIWORD(w) == BN_CLICKED && OnClick) OnClick(*this);
  return true;
}

// With a coloured parent, the parent's brush and a transparent text background let the box blend
// in. Null means there is no special colour.
HBRUSH CheckBox::ControlColor(HDC dc) {
  if (!parent_ || parent_->Color() == CLR_DEFAULT) return nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  return internal::ParentBrush(parent_);
}

// ---- RadioButton ----

RadioButton::RadioButton(Window& parent, const std::string& caption)
    : Control(parent, "BUTTON", BS_RADIOBUTTON | WS_TABSTOP, 0, caption, 113, 17) {}

bool RadioButton::Checked() const { return Send(BM_GETCHECK) == BST_CHECKED; }

// Turning a button on turns off the other radio buttons of the same parent. Those nested calls
// return at the check for !checked, so they neither go further nor fire OnClick; only the button
// that was turned on reports.
void RadioButton::SetChecked(bool checked) {
  if (checked == Checked()) return;
  Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
  if (!checked) return;
  for (Control* c : parent_->Controls())
    if (auto* other = dynamic_cast<RadioButton*>(c))
      if (other != this) other->SetChecked(false);
  if (OnClick) OnClick(*this);
}

bool RadioButton::Notified(UINT message, WPARAM w, LPARAM, LRESULT& result) {
  if (message != WM_COMMAND) return false;
  result = 0;
  // BS_RADIOBUTTON does not check itself on a click, so the state is set here. A click on the
  // button already chosen changes nothing and fires nothing.
  if (HIWORD(w) == BN_CLICKED) SetChecked(true);
  return true;
}

HBRUSH RadioButton::ControlColor(HDC dc) {
  if (!parent_ || parent_->Color() == CLR_DEFAULT) return nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  return internal::ParentBrush(parent_);
}

// ---- Memo ----

Memo::Memo(Window& parent)
    : Control(parent, "EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP, WS_EX_CLIENTEDGE,
              std::string(), 185, 89) {}

Memo::~Memo() {
  if (brush_) ::DeleteObject(brush_);
}

void Memo::SetText(const std::string& text) {
  if (text == Text()) return;
  ::SetWindowTextA(hwnd_, text.c_str());  // a multi-line edit does not notify this
  if (OnChange) OnChange(*this);
}

// The whole file is read before the text is touched, so a failure to open or read returns false
// and leaves the memo as it was.
bool Memo::LoadFromFile(const std::string& path) {
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  bool ok = true;
  for (;;) {
    if (!::ReadFile(file, buffer, sizeof(buffer), &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  ::CloseHandle(file);
  if (!ok) return false;
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 16);
  // The edit control needs CR LF as its line break, so a lone CR, a lone LF and the pair all
  // become that: "a\rb\nc\r\n" turns into "a\r\nb\r\nc\r\n". After a CR the matching LF is
  // skipped, or the pair would give two breaks.
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r') {
      text += "\r\n";
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      text += "\r\n";
    } else if (c == '\0') {
      break;  // an edit shows text up to the first NUL
    } else {
      text += c;
    }
  }
  SetText(text);
  return true;
}

void Memo::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  Send(EM_SETREADONLY, readOnly ? TRUE : FALSE);
}

// A change of the vertical bar alone is made in place. Adding or removing the horizontal bar also
// flips ES_AUTOHSCROLL, and with it word wrap, so going from Vertical to Both builds a new window.
void Memo::SetScrollBars(cl::ScrollBars bars) {
  scrollBars_ = bars;
  DWORD set = 0;
  if (bars == cl::ScrollBars::Vertical || bars == cl::ScrollBars::Both) set |= WS_VSCROLL;
  if (bars == cl::ScrollBars::Horizontal || bars == cl::ScrollBars::Both) set |= WS_HSCROLL | ES_AUTOHSCROLL;
  const DWORD style = DWORD(::GetWindowLongA(hwnd_, GWL_STYLE));
  if ((style & ES_AUTOHSCROLL) != (set & ES_AUTOHSCROLL)) {
    // The edit control decides on word wrap only at creation.
    Recreate((style & ~DWORD(WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL)) | set);
    return;
  }
  SetStyleBits(hwnd_, WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL, set);
  ::ShowScrollBar(hwnd_, SB_VERT, (set & WS_VSCROLL) ? TRUE : FALSE);
  ::ShowScrollBar(hwnd_, SB_HORZ, (set & WS_HSCROLL) ? TRUE : FALSE);
}

// Swaps the native window while the Memo object stays. Handles fetched earlier go stale, and any
// setting the control must keep has to be carried over here, as the text, font, read-only state
// and focus are.
void Memo::Recreate(DWORD style) {
  HWND old = hwnd_;
  HWND parent = ::GetParent(old);
  // Taken in screen coordinates and then mapped to the parent, since a child window is placed in
  // its parent's client area.
  RECT r;
  ::GetWindowRect(old, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  const DWORD exStyle = DWORD(::GetWindowLongA(old, GWL_EXSTYLE));
  const std::string text = Text();
  const bool focused = ::GetFocus() == old;
  HWND before = ::GetWindow(old, GW_HWNDPREV);  // keeps the place in the tab order
  // The old window is detached and hwnd_ cleared before CreateHandle makes the new one. It is
  // destroyed last, after the focus has moved on.
  internal::RemoveBackPointer(old);
  hwnd_ = nullptr;
  CreateHandle(exStyle, "EDIT", text, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
               reinterpret_cast<HMENU>(INT_PTR(Id())), nullptr);
  ::SetWindowPos(hwnd_, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Send(WM_SETFONT, WPARAM(FontHandle()), FALSE);
  Send(EM_SETREADONLY, readOnly_ ? TRUE : FALSE);
  if (focused) ::SetFocus(hwnd_);
  ::DestroyWindow(old);
}

// Only drops the old brush; ControlColor makes one in the new colour when it is next asked.
void Memo::SetColor(COLORREF color) {
  background_ = color;
  if (brush_) ::DeleteObject(brush_);
  brush_ = nullptr;
  Invalidate();
}

// The brush is created once and kept, since this can be asked for at every repaint. The Memo still
// owns it, so the caller must not delete it.
HBRUSH Memo::ControlColor(HDC dc) {
  if (background_ == CLR_DEFAULT) return nullptr;
  if (!brush_) brush_ = ::CreateSolidBrush(background_);
  ::SetBkColor(dc, background_);
  return brush_;
}

bool Memo::Notified(UINT message, WPARAM w, LPARAM, LRESULT& result) {
  if (message != WM_COMMAND) return false;
  result = 0;
  if (HIWORD(w) == EN_CHANGE && OnChange) OnChange(*this);  // the user's typing
  return true;
}

// ---- ProgressBar ----

ProgressBar::ProgressBar(Window& parent) : Control(parent, PROGRESS_CLASSA, 0, 0, std::string(), 150, 16) {
  Send(PBM_SETRANGE32, WPARAM(min_), LPARAM(max_));
}

// A reversed range shrinks to its lower end: 10 to 5 becomes 10 to 10. SetPosition then pulls the
// present position into the new range.
void ProgressBar::SetRange(int min, int max) {
  if (max < min) max = min;
  min_ = min;
  max_ = max;
  Send(PBM_SETRANGE32, WPARAM(min), LPARAM(max));
  SetPosition(position_);
}

void ProgressBar::SetPosition(int position) {
  position_ = std::max(min_, std::min(max_, position));
  Send(PBM_SETPOS, WPARAM(position_), 0);
}

// ---- RadioGroup ----

class RadioGroup::RadioButton : public Control {
 public:
  // Only the first button carries WS_GROUP and WS_TABSTOP: it opens the group in which the arrow
  // keys move. The size is zero until Arrange sets it.
  RadioButton(RadioGroup& group, const std::string& caption, bool first)
      : Control(group, "BUTTON", BS_RADIOBUTTON | (first ? WS_GROUP | WS_TABSTOP : 0), 0, caption, 0, 0),
        group_(group) {}
  std::string text;

 protected:
  bool Notified(UINT message, WPARAM w, LPARAM, LRESULT& result) override {
    if (message != WM_COMMAND) return false;
    result = 0;
    if (HIWORD(w) == BN_CLICKED) {
      // The button finds its index by looking for itself in the group's list, then leaves all
      // check marks to SetItemIndex.
      auto& list = group_.buttons_;
      auto it = std::find(list.begin(), list.end(), this);
      if (it != list.end()) group_.SetItemIndex(int(it - list.begin()));
    }
    return true;
  }
  HBRUSH ControlColor(HDC dc) override {
    if (group_.Color() == CLR_DEFAULT) return nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    return internal::ParentBrush(&group_);
  }

 private:
  RadioGroup& group_;
};

RadioGroup::RadioGroup(Window& parent, const std::string& caption) : GroupBox(parent, caption) {}

RadioGroup::~RadioGroup() {
  for (RadioButton* b : buttons_) delete b;
}

// Deletes the old buttons and builds new ones. The choice goes back to -1 without firing OnClick.
void RadioGroup::SetItems(const std::vector<std::string>& items) {
  for (RadioButton* b : buttons_) delete b;
  buttons_.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    buttons_.push_back(new RadioButton(*this, items[i], i == 0));
    buttons_.back()->text = items[i];
  }
  index_ = -1;
  Arrange();
}

// An index out of range throws std::out_of_range; so does -1, which becomes a huge number as
// size_t.
std::string RadioGroup::Items(int i) const { return buttons_.at(size_t(i))->text; }

// Out of range values are clamped: with three items 7 becomes 2, and anything negative becomes -1,
// which clears every button. OnClick fires for changes by code too, but not if the clamped index
// is the present one.
void RadioGroup::SetItemIndex(int index) {
  int count = int(buttons_.size());
  if (index < 0) index = -1;
  if (index >= count) index = count - 1;
  if (index == index_) return;
  index_ = index;
  for (int i = 0; i < count; ++i)
    ::SendMessageA(buttons_[size_t(i)]->Handle(), BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
  if (OnClick) OnClick(*this);
}

void RadioGroup::SetColumns(int columns) {
  // The lower limit of 1 also keeps the divisions by columns_ in Arrange valid.
  columns_ = std::max(1, std::min(16, columns));
  Arrange();
}

void RadioGroup::Resized() { Arrange(); }
void RadioGroup::FontChanged() { Arrange(); }

// Lays the buttons out column by column below the caption. The early return for an empty group
// also guards the division by perColumn, which is at least 1 from there on.
void RadioGroup::Arrange() {
  int n = int(buttons_.size());
  if (n == 0 || !hwnd_) return;
  HDC dc = ::GetDC(hwnd_);
  HGDIOBJ old = ::SelectObject(dc, FontHandle());
  TEXTMETRICA tm;
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd_, dc);
  // Rounded up, so the last column may be short: 7 items in 3 columns give 3 per column, filled 3,
  // 3 and 1.
  int perColumn = (n + columns_ - 1) / columns_;
  int width = (ClientWidth() - 10) / columns_;
  int room = ClientHeight() - tm.tmHeight - 5;
  int height = room / perColumn;
  // Half of the pixels left over by the division go above the first row. With a text height of 16,
  // room 80 and 3 rows, height is 26, 2 pixels remain and the margin is 16 + 1 + 1 = 18.
  int topMargin = tm.tmHeight + 1 + (room % perColumn) / 2;
  for (int i = 0; i < n; ++i) {
    int col = i / perColumn, row = i % perColumn;
    buttons_[size_t(i)]->SetBounds(col * width + 8, row * height + topMargin, width, height);
  }
}

// ---- TrackBar ----

TrackBar::TrackBar(Window& parent)
    : Control(parent, TRACKBAR_CLASSA, TBS_HORZ | TBS_BOTTOM | WS_TABSTOP, 0, std::string(), 150, 45) {
  Send(TBM_SETRANGEMIN, FALSE, min_);
  Send(TBM_SETRANGEMAX, TRUE, max_);
  Send(TBM_SETPOS, TRUE, position_);
}

// Only the second range message redraws. OnChange fires only if the new range moves the position:
// at 8, a range of 0 to 5 moves it to 5 and reports that.
void TrackBar::SetRange(int min, int max) {
  if (max < min) max = min;
  min_ = min;
  max_ = max;
  Send(TBM_SETRANGEMIN, FALSE, min);
  Send(TBM_SETRANGEMAX, TRUE, max);
  int p = std::max(min_, std::min(max_, position_));
  Send(TBM_SETPOS, TRUE, p);
  if (p != position_) Changed(p);
}

void TrackBar::SetPosition(int position) {
  int p = std::max(min_, std::min(max_, position));
  if (p == position_) return;
  Send(TBM_SETPOS, TRUE, p);  // sends no WM_HSCROLL
  Changed(p);
}

// Setters and user input both come through here, so position_ is already new when OnChange runs.
void TrackBar::Changed(int position) {
  position_ = position;
  if (OnChange) OnChange(*this);
}

void TrackBar::SetOrientation(cl::Orientation orientation) {
  if (orientation == cl::Orientation::Vertical)
    SetStyleBits(hwnd_, TBS_HORZ | TBS_BOTTOM, TBS_VERT | TBS_RIGHT);
  else
    SetStyleBits(hwnd_, TBS_VERT | TBS_RIGHT, TBS_HORZ | TBS_BOTTOM);
}

// The tick frequency takes effect only with TBS_AUTOTICKS, so the style comes first. Zero or less
// removes the ticks.
void TrackBar::SetFrequency(int frequency) {
  if (frequency > 0) {
    SetStyleBits(hwnd_, 0, TBS_AUTOTICKS);
    Send(TBM_SETTICFREQ, WPARAM(frequency), 0);
  } else {
    SetStyleBits(hwnd_, TBS_AUTOTICKS, 0);
    Send(TBM_CLEARTICS, TRUE, 0);
  }
}

void TrackBar::SetPageSize(int size) { Send(TBM_SETPAGESIZE, 0, size); }
void TrackBar::SetLineSize(int size) { Send(TBM_SETLINESIZE, 0, size); }

bool TrackBar::Notified(UINT message, WPARAM, LPARAM, LRESULT& result) {
  if (message != WM_HSCROLL && message != WM_VSCROLL) return false;
  result = 0;
  // The position is read from the control, because the message carries it only for some scroll
  // codes. Scroll messages that leave it unchanged fire nothing.
  int p = int(Send(TBM_GETPOS));
  if (p != position_) Changed(p);
  return true;
}

// ---- UpDown ----

UpDown::UpDown(Window& parent)
    : Control(parent, UPDOWN_CLASSA, UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS, 0, std::string(), 17, 25) {
  Send(UDM_SETRANGE32, WPARAM(min_), LPARAM(max_));
  Send(UDM_SETPOS32, 0, position_);
}

// Pulls the position into the new range without firing OnClick, unlike TrackBar::SetRange, which
// reports such a move.
void UpDown::SetRange(int min, int max) {
  if (max < min) max = min;
  min_ = min;
  max_ = max;
  Send(UDM_SETRANGE32, WPARAM(min), LPARAM(max));
  position_ = std::max(min_, std::min(max_, position_));
  Send(UDM_SETPOS32, 0, position_);
}

void UpDown::SetPosition(int position) {
  position_ = std::max(min_, std::min(max_, position));
  Send(UDM_SETPOS32, 0, position_);
}

void UpDown::SetIncrement(int increment) {
  // A single entry starting at 0 seconds gives the same step however long the arrow is held. Steps
  // below 1 become 1.
  UDACCEL accel{0, UINT(increment > 0 ? increment : 1)};
  Send(UDM_SETACCEL, 1, LPARAM(&accel));
}

void UpDown::SetAssociate(Edit* edit) {
  Send(UDM_SETBUDDY, WPARAM(edit ? edit->Handle() : nullptr), 0);
  // Sending the position again makes the control write it into its new partner; a null edit only
  // ends the link.
  if (edit) Send(UDM_SETPOS32, 0, position_);
}

// One click arrives as two messages: UDN_DELTAPOS brings the signed step before the change, and
// the scroll message then brings the new position. pendingDelta_ carries the direction from the
// first to the second.
bool UpDown::Notified(UINT message, WPARAM w, LPARAM l, LRESULT& result) {
  // For UDN_DELTAPOS a result of zero lets the change go ahead.
  result = 0;
  if (message == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMUPDOWN*>(l);
    if (nm->hdr.code == UDN_DELTAPOS) pendingDelta_ = nm->iDelta;
    return true;
  }
  if (message != WM_VSCROLL && message != WM_HSCROLL) return false;
  if (LOWORD(w) == SB_THUMBPOSITION) {
    BOOL failed = FALSE;
    int p = int(Send(UDM_GETPOS32, 0, LPARAM(&failed)));
    // The message holds only 16 bits, so it serves as the fallback; the cast to short restores the
    // sign, making 0xFFFF -1.
    if (failed) p = short(HIWORD(w));
    position_ = std::max(min_, std::min(max_, p));
    UDButton button = pendingDelta_ < 0 ? UDButton::Prev : UDButton::Next;
    pendingDelta_ = 0;
    if (OnClick) OnClick(*this, button);
  }
  return true;
}

}  // namespace cl

/*
 * Ties C++ objects to Win32 windows and runs their messages, layout, fonts and painting. Each
 * window carries its object's pointer as a property; WindowProc looks it up and Dispatch calls the
 * handler, keeping exceptions away from the system. A parent passes notifications on to the child
 * they come from, lays out aligned children, hands down its font and paints the graphic controls,
 * which have no window of their own. Controls need a parent whose handle already exists. Handles
 * are cleared throughout the tree when a window goes, because the system destroys its children
 * with it.
 */
#include "cl/window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "cl/application.h"
#include "cl/form.h"
#include "window_internal.h"

namespace cl {

namespace {

const char kProp[] = "cl.Object";

int ScreenDpi() {
  HDC dc = ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

// Child ids run from 1000 to 0x7FFF and then start again, so they can repeat in a long run.
// Notifications are therefore routed by window handle, not by id.
int nextId = 1000;

// Position of the hint separator, stepping over double-byte characters; npos when none.
size_t HintBar(const std::string& hint) {
  for (size_t i = 0; i < hint.size(); ++i) {
    // In code pages such as Shift-JIS the second byte of a character can have the value of '|', so
    // both bytes are stepped over together.
    if (::IsDBCSLeadByte(BYTE(hint[i])) && i + 1 < hint.size()) {
      ++i;
      continue;
    }
    if (hint[i] == '|') return i;
  }
  return std::string::npos;
}

}  // namespace

namespace internal {

// Counts the Dispatch calls in progress, since a handler that sends a message enters Dispatch
// again before it returns.
int messageDepth = 0;

HINSTANCE Instance() { return ::GetModuleHandleA(nullptr); }

// An exception must not pass through the system's code that called the window procedure, so it is
// handled here and the result stays 0. What was released during a handler is flushed only when the
// outermost call is done, never between nested ones. self is not used after the handler returns,
// as the handler may have destroyed it.
LRESULT Dispatch(Window* self, HWND hwnd, UINT message, WPARAM w, LPARAM l,
                 LRESULT(CALLBACK* fallback)(HWND, UINT, WPARAM, LPARAM)) {
  // Without an object, as before WM_NCCREATE or after the back-pointer is removed, the message
  // gets default treatment.
  if (!self) return fallback(hwnd, message, w, l);
  ++messageDepth;
  LRESULT result = 0;
  try {
    result = CallHandleMessage(self, message, w, l);
  } catch (...) {
    HandleException();
  }
  --messageDepth;
  if (messageDepth == 0 && HasApp()) {
    try {
      App().FlushReleased();
    } catch (...) {
      HandleException();
    }
  }
  return result;
}

void SetBackPointer(HWND hwnd, Window* self) { ::SetPropA(hwnd, kProp, self); }
void RemoveBackPointer(HWND hwnd) { ::RemovePropA(hwnd, kProp); }

}  // namespace internal

// A code other than 0 is appended to the text: "what" with 5 becomes "what (5)".
Error::Error(const std::string& what, DWORD code)
    : std::runtime_error(code ? what + " (" + std::to_string(code) + ")" : what), code_(code) {}

// Uses the screen's resolution: 9 points are 12 pixels at 96 dpi and 15 at 120.
void Font::SetSize(int points) { Height = ::MulDiv(points, ScreenDpi(), 72); }
int Font::Size() const { return ::MulDiv(Height, 72, ScreenDpi()); }

// The caller owns the returned font and has to delete it. The height is negated because a negative
// lfHeight asks for the character height, without internal leading.
HFONT Font::Create() const {
  LOGFONTA lf{};
  lf.lfHeight = -Height;
  lf.lfWeight = (Style & FontBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (Style & FontItalic) ? TRUE : FALSE;
  lf.lfUnderline = (Style & FontUnderline) ? TRUE : FALSE;
  lf.lfCharSet = BYTE(Charset);
  std::strncpy(lf.lfFaceName, Name.c_str(), LF_FACESIZE - 1);
  return ::CreateFontIndirectA(&lf);
}

bool Font::operator==(const Font& o) const {
  return Name == o.Name && Height == o.Height && Charset == o.Charset && Style == o.Style && Color == o.Color;
}

unsigned ShiftStateOf(WPARAM keys) {
  unsigned s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  // The mouse message's key flags do not include Alt, so its state is asked for separately; a
  // negative value means the key is down.
  if (::GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

// For "Open|Opens a file" this gives "Open" and LongHint gives "Opens a file". Without a separator
// both return the whole text.
std::string ShortHint(const std::string& hint) {
  size_t bar = HintBar(hint);
  return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string LongHint(const std::string& hint) {
  size_t bar = HintBar(hint);
  return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

// ---- Window ----

Window::~Window() {
  // The back-pointer goes first, so that the messages DestroyWindow sends no longer reach this
  // half-destroyed object. The font is deleted only after the window that was using it.
  if (hwnd_) {
    HWND h = hwnd_;
    internal::RemoveBackPointer(h);
    ClearHandles();
    ::DestroyWindow(h);
  }
  if (fontHandle_) ::DeleteObject(fontHandle_);
  if (brush_) ::DeleteObject(brush_);
}

// Returns null for windows that do not belong to this library, which callers have to check.
Window* Window::FromHandle(HWND hwnd) {
  return hwnd ? static_cast<Window*>(::GetPropA(hwnd, kProp)) : nullptr;
}

// hwnd_ must be null on entry. For our own classes param is the object, and WindowProc fills in
// hwnd_ during creation; for a standard control it is still null afterwards and is set here.
void Window::CreateHandle(DWORD exStyle, const char* className, const std::string& text, DWORD style,
                          int x, int y, int w, int h, HWND parent, HMENU idOrMenu, void* param) {
  HWND hwnd = ::CreateWindowExA(exStyle, className, text.c_str(), style, x, y, w, h, parent, idOrMenu,
                                internal::Instance(), param);
  if (!hwnd) throw Error(std::string("cannot create a window of class ") + className);
  if (!hwnd_) {  // a standard control: the back-pointer is a property
    hwnd_ = hwnd;
    internal::SetBackPointer(hwnd, this);
  }
}

// Registers a class at its first use and returns the name unchanged, so the call can stand in for
// it. The style of that first call is the one that counts. The name is marked only after success,
// so a failed attempt is repeated next time.
const char* Window::OwnClass(const char* name, UINT classStyle) {
  static std::map<std::string, bool> registered;
  if (!registered[name]) {
    WNDCLASSA wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = &Window::WindowProc;
    wc.hInstance = internal::Instance();
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    if (!::RegisterClassA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      throw Error(std::string("cannot register the window class ") + name);
    registered[name] = true;
  }
  return name;
}

LRESULT CALLBACK Window::WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  Window* self;
  // The object must know its handle before the message is dispatched, since its handlers and
  // DefaultProc work with hwnd_.
  if (message == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams);
    if (self) {
      self->hwnd_ = hwnd;
      internal::SetBackPointer(hwnd, self);
    }
  } else {
    self = FromHandle(hwnd);
  }
  return internal::Dispatch(self, hwnd, message, w, l, &::DefWindowProcA);
}

LRESULT Window::DefaultProc(UINT message, WPARAM w, LPARAM l) {
  return ::DefWindowProcA(hwnd_, message, w, l);
}

LRESULT Window::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
      // l is the control's handle; it is 0 for menu commands, accelerators and the window's own
      // scroll bars, which take the default path.
      if (l) {
        Window* child = FromHandle(reinterpret_cast<HWND>(l));
        LRESULT result = 0;
        if (child && child != this && child->Notified(message, w, l, result)) return result;
      }
      break;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      Window* child = hdr ? FromHandle(hdr->hwndFrom) : nullptr;
      LRESULT result = 0;
      if (child && child != this && child->Notified(message, w, l, result)) return result;
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      Window* child = FromHandle(reinterpret_cast<HWND>(l));
      if (child && child != this) {
        // A null brush means the child has no wish, and the system's colours apply.
        if (HBRUSH brush = child->ControlColor(reinterpret_cast<HDC>(w)))
          return reinterpret_cast<LRESULT>(brush);
      }
      break;
    }
    case WM_ERASEBKGND: {
      RECT rc;
      ::GetClientRect(hwnd_, &rc);
      ::FillRect(reinterpret_cast<HDC>(w), &rc, BackgroundBrush());
      // Nonzero tells the system that the background is done.
      return 1;
    }
    case WM_PRINTCLIENT:
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc;
      if (message == WM_PAINT) {
        dc = ::BeginPaint(hwnd_, &ps);
      } else {  // into the given DC, background included
        dc = reinterpret_cast<HDC>(w);
        ::GetClientRect(hwnd_, &ps.rcPaint);
        ::FillRect(dc, &ps.rcPaint, BackgroundBrush());
      }
      // Saved and restored so that objects, colours or clipping left behind by Paint do not affect
      // the graphic controls drawn next.
      int saved = ::SaveDC(dc);
      Paint(dc);
      ::RestoreDC(dc, saved);
      // Loops over a copy, so a list that changes while painting does not break the iteration.
      // Later controls are drawn over earlier ones.
      for (GraphicControl* g : std::vector<GraphicControl*>(graphics_)) {
        RECT r = g->Bounds(), clip;
        // Controls that are hidden or lie outside the area to repaint are skipped; clip only
        // receives the overlap.
        if (!g->Visible() || !::IntersectRect(&clip, &r, &ps.rcPaint)) continue;
        saved = ::SaveDC(dc);
        ::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
        g->Paint(dc);
        ::RestoreDC(dc, saved);
      }
      if (message == WM_PAINT) ::EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_SIZE:
      // The children are laid out first, so Resized sees them in their new places.
      Realign();
      Resized();
      break;
    case WM_MOUSEMOVE:
      if (HasApp()) cl::App().SetHint(hint_);
      break;
    case WM_NCDESTROY: {
      // Default handling still needs hwnd_, so it runs before the handles are cleared. Returning
      // here keeps the message from reaching DefaultProc a second time with a null handle.
      LRESULT result = DefaultProc(message, w, l);
      internal::RemoveBackPointer(hwnd_);
      ClearHandles();
      return result;
    }
  }
  return DefaultProc(message, w, l);
}

void Window::Paint(HDC) {}

bool Window::Notified(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

HBRUSH Window::ControlColor(HDC) { return nullptr; }

// The system brush is not stored in brush_, because it belongs to the system and must not be
// deleted. A brush for a colour of our own is made on first use and kept until SetColor drops it.
HBRUSH Window::BackgroundBrush() {
  if (color_ == CLR_DEFAULT) return ::GetSysColorBrush(COLOR_BTNFACE);
  if (!brush_) brush_ = ::CreateSolidBrush(color_);
  return brush_;
}

void Window::SetColor(COLORREF color) {
  if (color == color_) return;
  color_ = color;
  if (brush_) ::DeleteObject(brush_);
  brush_ = nullptr;
  Invalidate();
}

// Only forgets the handles, down the whole tree; it destroys nothing. The child objects live on
// without a window, and their destructors then have none left to destroy.
void Window::ClearHandles() {
  for (Control* c : controls_) c->ClearHandles();
  hwnd_ = nullptr;
}

// For our own classes WM_NCDESTROY arrives while DestroyWindow runs and has cleared hwnd_ by the
// time it returns.
void Window::DestroyHandle() {
  if (!hwnd_) return;
  destroying_ = true;
  HWND h = hwnd_;
  ::DestroyWindow(h);
  if (hwnd_) {  // a standard control: its WM_NCDESTROY is not seen here
    internal::RemoveBackPointer(h);
    ClearHandles();
  }
}

// Each pass cuts its strip from what is left, so top and bottom span the full width and left and
// right fit between them. In a client area of 400 by 300, a top control of 30, a bottom one of 20
// and a left one of 100 leave 300 by 250 at (100, 30). That rest is given to Client controls and
// returned.
RECT Window::AlignControls() {
  RECT r{0, 0, 0, 0};
  if (!hwnd_) return r;
  ::GetClientRect(hwnd_, &r);
  // Tests the control's own style bit, so the layout also works while the parent is still hidden.
  auto visible = [](Control* c) { return c->hwnd_ && (::GetWindowLongA(c->hwnd_, GWL_STYLE) & WS_VISIBLE); };
  for (cl::Align pass : {cl::Align::Top, cl::Align::Bottom, cl::Align::Left, cl::Align::Right, cl::Align::Client}) {
    for (Control* c : controls_) {
      if (c->Align() != pass || !visible(c)) continue;
      int w = r.right - r.left, h = r.bottom - r.top;
      RECT was;
      ::GetWindowRect(c->hwnd_, &was);
      switch (pass) {
        case cl::Align::Top:
          // Place is used because SetBounds on an aligned control would call Realign again. The
          // height is read back afterwards, so the space taken is the height the window really
          // has.
          c->Place(r.left, r.top, w, c->Height());
          r.top += c->Height();
          break;
        case cl::Align::Bottom:
          c->Place(r.left, r.bottom - c->Height(), w, c->Height());
          r.bottom -= c->Height();
          break;
        case cl::Align::Left:
          c->Place(r.left, r.top, c->Width(), h);
          r.left += c->Width();
          break;
        case cl::Align::Right:
          c->Place(r.right - c->Width(), r.top, c->Width(), h);
          r.right -= c->Width();
          break;
        default:
          // The rest is not reduced, so several Client controls get the same rectangle and lie
          // over each other.
          c->Place(r.left, r.top, w, h);
          break;
      }
      // The system repaints only the part a larger control uncovers; its edges, bevel and
      // size grip were drawn for the old size and are drawn again.
      RECT now;
      ::GetWindowRect(c->hwnd_, &now);
      if (now.right - now.left != was.right - was.left || now.bottom - now.top != was.bottom - was.top)
        ::RedrawWindow(c->hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
      // Keeps the rest from turning negative: a top control of 50 in a height of 40 moves r.top to
      // 50, and r.bottom follows, leaving a height of 0.
      if (r.bottom < r.top) r.bottom = r.top;
      if (r.right < r.left) r.right = r.left;
    }
  }
  return r;
}

void Window::Realign() { AlignControls(); }

void Window::Place(int left, int top, int width, int height) {
  if (!hwnd_) return;
  ::SetWindowPos(hwnd_, nullptr, left, top, width < 0 ? 0 : width, height < 0 ? 0 : height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {
// Gives a child's rectangle in its parent's client coordinates and a top-level window's in screen
// coordinates, matching what Place expects. Without a handle all sides are 0. The RECT is mapped
// as its two corner points.
RECT RectInParent(HWND hwnd) {
  RECT r{0, 0, 0, 0};
  if (!hwnd) return r;
  ::GetWindowRect(hwnd, &r);
  if (::GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}
}  // namespace

int Window::Left() const { return RectInParent(hwnd_).left; }
int Window::Top() const { return RectInParent(hwnd_).top; }
int Window::Width() const {
  RECT r = RectInParent(hwnd_);
  return r.right - r.left;
}
int Window::Height() const {
  RECT r = RectInParent(hwnd_);
  return r.bottom - r.top;
}
void Window::SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
void Window::SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
void Window::SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
void Window::SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
void Window::SetBounds(int left, int top, int width, int height) { Place(left, top, width, height); }

int Window::ClientWidth() const {
  RECT r{0, 0, 0, 0};
  if (hwnd_) ::GetClientRect(hwnd_, &r);
  // The client rectangle starts at 0, so its right edge is the width.
  return r.right;
}
int Window::ClientHeight() const {
  RECT r{0, 0, 0, 0};
  if (hwnd_) ::GetClientRect(hwnd_, &r);
  return r.bottom;
}
void Window::SetClientWidth(int width) { SetClientSize(width, ClientHeight()); }
void Window::SetClientHeight(int height) { SetClientSize(ClientWidth(), height); }
// A window of 266 by 121 with a client area of 260 by 92 has a frame of 6 and 29, so asking for
// 200 by 100 makes it 206 by 129. If the menu bar then wraps and takes 20 more, the client height
// is 80, the frame is measured as 49, and the second pass sets 149.
void Window::SetClientSize(int width, int height) {
  // The frame around the client area as it is now (caption, borders, menu bar).
  for (int attempt = 0; attempt < 2; ++attempt) {
    int dw = Width() - ClientWidth(), dh = Height() - ClientHeight();
    SetBounds(Left(), Top(), width + dw, height + dh);
    if (ClientWidth() == width && ClientHeight() == height) break;  // a menu bar may wrap
  }
}

// Reports the window's own style, so it can be true while a parent is hidden.
bool Window::Visible() const { return hwnd_ && (::GetWindowLongA(hwnd_, GWL_STYLE) & WS_VISIBLE); }

void Window::SetVisible(bool visible) {
  if (!hwnd_ || visible == Visible()) return;
  ::ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
  // The layout leaves out hidden controls, so the siblings take over the space or give it back.
  if (parent_) parent_->Realign();
}

void Window::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (hwnd_) ::EnableWindow(hwnd_, enabled ? TRUE : FALSE);
}

std::string Window::Caption() const {
  if (!hwnd_) return std::string();
  int n = ::GetWindowTextLengthA(hwnd_);
  std::string text(size_t(n) + 1, '\0');
  n = ::GetWindowTextA(hwnd_, &text[0], n + 1);
  // The length asked for first may be larger than the text, so the count really copied decides.
  text.resize(size_t(n > 0 ? n : 0));
  return text;
}

// Unchanged text is not set again, which saves a repaint. Without a handle the text is not kept.
void Window::SetCaption(const std::string& text) {
  if (hwnd_ && text != Caption()) {
    ::SetWindowTextA(hwnd_, text.c_str());
    Invalidate();
  }
}

void Window::SetHint(const std::string& hint) { hint_ = hint; }

const cl::Font& Window::Font() const {
  if (parentFont_ && parent_) return parent_->Font();
  return font_;
}

// Goes up to the window that owns the inherited font, which creates the handle on first use and
// deletes it later. Inheriting windows share it and must not delete it.
HFONT Window::FontHandle() const {
  if (parentFont_ && parent_) return parent_->FontHandle();
  auto* self = const_cast<Window*>(this);
  if (!self->fontHandle_) self->fontHandle_ = font_.Create();
  return fontHandle_;
}

void Window::SetFont(const cl::Font& font) {
  // An equal font still matters while the parent's is inherited, because setting it makes the
  // window independent.
  if (!parentFont_ && font == font_) return;
  font_ = font;
  parentFont_ = false;
  if (fontHandle_) {
    // Windows keep using a font handle without owning it, so the old one is deleted only after
    // this window and its inheriting children have received the new one.
    HFONT old = fontHandle_;
    fontHandle_ = font_.Create();
    if (hwnd_) Send(WM_SETFONT, WPARAM(fontHandle_), TRUE);
    ApplyFontToChildren();
    ::DeleteObject(old);
  } else {
    fontHandle_ = font_.Create();
    if (hwnd_) Send(WM_SETFONT, WPARAM(fontHandle_), TRUE);
    ApplyFontToChildren();
  }
  FontChanged();
  Invalidate();
}

void Window::ApplyFontToChildren() {
  for (Control* c : controls_) {
    // A child with its own font ends the descent, since its children take their font from it.
    if (!c->parentFont_) continue;
    if (c->hwnd_) c->Send(WM_SETFONT, WPARAM(c->FontHandle()), TRUE);
    c->ApplyFontToChildren();
    c->FontChanged();
    c->Invalidate();
  }
  for (GraphicControl* g : graphics_) g->ParentFontChanged();
}

void Window::Invalidate() {
  if (hwnd_) ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void Window::SetFocus() {
  if (hwnd_) ::SetFocus(hwnd_);
}

void Window::Refresh() {
  Invalidate();
  // Paints at once instead of waiting for WM_PAINT to come up in the message loop.
  if (hwnd_) ::UpdateWindow(hwnd_);
}

// ---- Control ----

Control::Control(Window& parent, const char* className, DWORD style, DWORD exStyle, const std::string& text,
                 int width, int height) {
  if (!parent.hwnd_) throw Error("the parent window has no handle", 0);
  parent_ = &parent;
  id_ = nextId++;
  if (nextId > 0x7FFF) nextId = 1000;
  CreateHandle(exStyle, className, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, width, height,
               parent.hwnd_, reinterpret_cast<HMENU>(INT_PTR(id_)), nullptr);
  // Added only after the window exists: had CreateHandle thrown, the parent would be left with a
  // pointer to a dead object.
  parent.controls_.push_back(this);
  // A new standard control starts with the system font. parent_ is already set, so an inherited
  // font can be found; FALSE leaves out the redraw.
  Send(WM_SETFONT, WPARAM(FontHandle()), FALSE);
}

Control::Control(OwnClassTag, Window& parent, const char* className, DWORD style, DWORD exStyle, int width,
                 int height) {
  if (!parent.hwnd_) throw Error("the parent window has no handle", 0);
  parent_ = &parent;
  id_ = nextId++;
  if (nextId > 0x7FFF) nextId = 1000;
  // Passing this lets WindowProc connect the object at WM_NCCREATE, so its handlers already
  // receive messages during creation.
  CreateHandle(exStyle, className, std::string(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, width,
               height, parent.hwnd_, reinterpret_cast<HMENU>(INT_PTR(id_)), this);
  parent.controls_.push_back(this);
}

// Uses the parent's list, so the parent object must still exist. hwnd_ is null afterwards, and the
// Window destructor has only the font and brush left to delete.
Control::~Control() {
  if (parent_) {
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  if (hwnd_) {
    HWND h = hwnd_;
    internal::RemoveBackPointer(h);
    ClearHandles();
    ::DestroyWindow(h);
  }
}

void Control::SetAlign(cl::Align align) {
  if (align == align_) return;
  align_ = align;
  if (parent_) parent_->Realign();
}

// An aligned control is put back by the layout, which keeps only the size it reads: a top control
// set to 50 by 40 keeps the height 40 but spans the full width again.
void Control::SetBounds(int left, int top, int width, int height) {
  Place(left, top, width, height);
  if (align_ != cl::Align::None && parent_) parent_->Realign();
}

Form* Control::ParentForm() const {
  // Starts at the parent, so a form is not its own result, and the nearest form wins.
  for (Window* w = parent_; w; w = w->Parent())
    if (auto* f = dynamic_cast<Form*>(w)) return f;
  return nullptr;
}

// ---- GraphicControl ----

GraphicControl::GraphicControl(Window& parent) : parent_(parent) { parent.graphics_.push_back(this); }

// Taken off the list before invalidating, so the repaint shows the parent without it. The parent
// must still exist.
GraphicControl::~GraphicControl() {
  auto& list = parent_.graphics_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  Invalidate();
}

void GraphicControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  // Invalidated before and after the change: the first call covers the area being left, the second
  // the new one.
  Invalidate();
  left_ = left;
  top_ = top;
  width_ = width < 0 ? 0 : width;
  height_ = height < 0 ? 0 : height;
  Invalidate();
}

void GraphicControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Invalidate();
}

void GraphicControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Invalidate();
}

// There is no window to invalidate, so the control's rectangle in the parent is marked, and the
// parent's WM_PAINT erases it and draws what lies there.
void GraphicControl::Invalidate() {
  if (!parent_.Handle()) return;
  RECT r = Bounds();
  ::InvalidateRect(parent_.Handle(), &r, TRUE);
}

void GraphicControl::Refresh() {
  Invalidate();
  if (parent_.Handle()) ::UpdateWindow(parent_.Handle());
}

}  // namespace cl

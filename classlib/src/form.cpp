/*
 * Runs the life of top-level forms, MDI frames and MDI children as Win32 windows: creation, border
 * style, showing, closing, modal runs and destruction. A message goes to the HandleMessage of the
 * most derived class, which answers it or passes it to its base, down to Window. State set while a
 * form is hidden waits in fields until the form is shown. The application's list of forms tells a
 * modal run which windows to disable and a frame which children to take down. The MDI client is
 * subclassed so that its scroll bars are computed here.
 */
#include "cl/form.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

#include "cl/application.h"
#include "cl/controls.h"
#include "cl/dialogs.h"
#include "cl/menu.h"
#include "window_internal.h"

namespace cl {

namespace {

const DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// Searches depth first in the order of Controls() and keeps the first match. The shared reference
// also stops the outer levels of the recursion once a nested control has supplied the button.
void FindDefault(const Window& w, Button*& found, bool cancel) {
  for (Control* c : w.Controls()) {
    if (found) return;
    if (auto* b = dynamic_cast<Button*>(c)) {
      if (cancel ? b->Cancel() : b->Default()) {
        found = b;
        return;
      }
    }
    FindDefault(*c, found, cancel);
  }
}

const UINT kCalcChildScroll = 0x10AC;  // the MDI client's own "recompute the scroll bars"

// The scroll bars of the MDI client, computed here rather than by the system: Wine's MDI
// client never shows a bar again once it hid it (the style bit is gone), and its ranges stop
// short of the far side once the children were scrolled. Position 0 shows the left (top) edge
// of everything there is, children and work area together; the last one shows its far edge.
void UpdateClientBars(HWND client) {
  // One bar takes room from the other direction and can make the second bar necessary, so the sums
  // are repeated until the style stops changing. The limit of three passes prevents endless
  // flipping between two layouts.
  for (int pass = 0; pass < 3; ++pass) {
    RECT area, all;
    ::GetClientRect(client, &area);
    // Starting from the work area keeps the extent from falling below the page, and counts empty
    // space that has been scrolled into view.
    all = area;
    bool maximized = false;
    for (HWND h = ::GetWindow(client, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      DWORD style = DWORD(::GetWindowLongA(h, GWL_STYLE));
      if (!(style & WS_VISIBLE)) continue;
      // A maximized child fills the client, so neither bar is wanted, whatever the other children
      // cover.
      if (style & WS_MAXIMIZE) maximized = true;
      RECT r;
      ::GetWindowRect(h, &r);
      ::MapWindowPoints(HWND_DESKTOP, client, reinterpret_cast<POINT*>(&r), 2);
      ::UnionRect(&all, &all, &r);
    }
    DWORD before = DWORD(::GetWindowLongA(client, GWL_STYLE));
    // With a work area 400 wide and children from -50 to 500, the union is 550 wide: the range
    // becomes 0 to 150 and the position 50. Position 150 would bring the right edge at 500 to 400,
    // the edge of the area.
    struct Axis {
      int bar, extent, page, pos;
    } const axes[] = {
        {SB_HORZ, int(all.right - all.left), int(area.right), int(area.left - all.left)},
        {SB_VERT, int(all.bottom - all.top), int(area.bottom), int(area.top - all.top)},
    };
    for (const Axis& a : axes) {
      bool needed = !maximized && a.extent > a.page;
      SCROLLINFO si{};
      si.cbSize = sizeof(si);
      si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      si.nMax = needed ? a.extent - a.page : 0;  // without a page, as the system's own values
      si.nPos = needed ? a.pos : 0;
      ::SetScrollInfo(client, a.bar, &si, TRUE);
      ::ShowScrollBar(client, a.bar, needed ? TRUE : FALSE);
    }
    // A bar that came or went changed the work area: computed again.
    if (DWORD(::GetWindowLongA(client, GWL_STYLE)) == before) break;
  }
}

// Turns one scroll request into a shift of all child windows. The position is not stored
// separately: UpdateClientBars derives it from where the children now stand.
void ScrollClient(HWND client, UINT message, WPARAM w) {
  int bar = message == WM_HSCROLL ? SB_HORZ : SB_VERT;
  UpdateClientBars(client);  // the system may have set its own values meanwhile
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  if (!::GetScrollInfo(client, bar, &si)) return;
  RECT area;
  ::GetClientRect(client, &area);
  // With the page of 0 that UpdateClientBars sets, the last position is simply nMax; the formula
  // also holds for a page size other than zero.
  int last = si.nMax - std::max(int(si.nPage) - 1, 0), pos = si.nPos;
  // A line is as wide as a scroll bar, and a page is the visible length less one line, so that a
  // strip stays in view. With 400 visible and a line of 17, a page is 383.
  int line = ::GetSystemMetrics(bar == SB_HORZ ? SM_CXVSCROLL : SM_CYHSCROLL);
  int page = std::max(line, int(bar == SB_HORZ ? area.right : area.bottom) - line);
  switch (LOWORD(w)) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    // Taken from GetScrollInfo because the position in the message itself has only 16 bits.
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = last; break;
    // Other codes, such as the end of a scroll, move nothing.
    default: return;
  }
  pos = std::max(si.nMin, std::min(last, pos));
  if (pos == si.nPos) return;
  // The contents move against the thumb: going from position 50 to 67 gives -17 and moves the
  // children left or up.
  int shift = si.nPos - pos;
  ::ScrollWindowEx(client, bar == SB_HORZ ? shift : 0, bar == SB_VERT ? shift : 0, nullptr, nullptr, nullptr,
                   nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  UpdateClientBars(client);
}

LRESULT CALLBACK MDIClientProc(HWND hwnd, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case kCalcChildScroll: {
      LRESULT r = ::DefSubclassProc(hwnd, message, w, l);  // clears the system's own request
      UpdateClientBars(hwnd);
      return r;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (l) break;  // a scroll bar control's, not the client's own
      ScrollClient(hwnd, message, w);
      // The request ends here, so the system does not scroll a second time by its own ranges.
      return 0;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(hwnd, &MDIClientProc, 1);
      break;
  }
  return ::DefSubclassProc(hwnd, message, w, l);
}

}  // namespace

// ---- Form ----

Form::Form(Application& app) : app_(app) {
  // Once a main form has a window, later forms are owned by it, so they stay above it and
  // disappear when it is minimized.
  HWND owner = app.MainForm() ? app.MainForm()->Handle() : nullptr;
  CreateHandle(0, OwnClass("clForm"), std::string(), kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
               CW_USEDEFAULT, owner, nullptr, this);
  if (HICON icon = app.Icon()) Send(WM_SETICON, ICON_BIG, LPARAM(icon));
  Send(WM_SETFONT, WPARAM(FontHandle()), FALSE);
  app.RegisterForm(this);
}

// Registers the form without making a window: an MDI child must be created through the MDI client,
// which the MDIChild constructor does. Until then hwnd_ is null.
Form::Form(Application& app, MDIChildTag) : app_(app) { app.RegisterForm(this); }

Form::~Form() {
  app_.UnregisterForm(this);
  // The system destroys a menu still attached to a window along with that window, so it is
  // detached first.
  if (hwnd_ && menu_) ::SetMenu(hwnd_, nullptr);
}

void Form::AfterConstruction() {
  // Runs before the first show, so a position or window state set by the handler already applies
  // to it.
  if (OnCreate) OnCreate(*this);
  if (ShowAtCreation()) Show();
}

// Rebuilds the frame bits from borderStyle_ and borderIcons_ and leaves other bits, such as
// visibility, as they are. Without a window it does nothing.
void Form::ApplyStyle() {
  if (!hwnd_) return;
  DWORD style = DWORD(::GetWindowLongA(hwnd_, GWL_STYLE));
  DWORD ex = DWORD(::GetWindowLongA(hwnd_, GWL_EXSTYLE));
  const DWORD frameBits = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                          WS_BORDER | WS_DLGFRAME | DS_MODALFRAME;
  style &= ~frameBits;
  ex &= ~(WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE);
  unsigned icons = borderIcons_;
  switch (borderStyle_) {
    case cl::BorderStyle::Sizeable:
      style |= WS_CAPTION | WS_THICKFRAME;
      break;
    case cl::BorderStyle::Single:
      style |= WS_CAPTION | WS_BORDER;
      break;
    case cl::BorderStyle::Dialog:
      style |= WS_CAPTION | DS_MODALFRAME;
      ex |= WS_EX_DLGMODALFRAME;
      // These border styles keep at most the system menu; the minimize and maximize icons are
      // dropped even if borderIcons_ asks for them.
      icons &= biSystemMenu;
      break;
    case cl::BorderStyle::ToolWindow:
      style |= WS_CAPTION;
      ex |= WS_EX_TOOLWINDOW;
      icons &= biSystemMenu;
      break;
    case cl::BorderStyle::SizeToolWindow:
      style |= WS_CAPTION | WS_THICKFRAME;
      ex |= WS_EX_TOOLWINDOW;
      icons &= biSystemMenu;
      break;
    case cl::BorderStyle::None:
      // An MDI child must remain a child window, so it only loses its caption and frame.
      if (!IsMDIChild()) style |= WS_POPUP;
      icons = 0;
      break;
  }
  // The minimize and maximize boxes depend on the system menu: without biSystemMenu the other two
  // icons have no effect.
  if (icons & biSystemMenu) {
    style |= WS_SYSMENU;
    if (icons & biMinimize) style |= WS_MINIMIZEBOX;
    if (icons & biMaximize) style |= WS_MAXIMIZEBOX;
  }
  // Read before the frame changes. The new frame alters the client area at an unchanged outer
  // size, so the old client size is set again afterwards and the controls keep their room.
  int cw = ClientWidth(), ch = ClientHeight();
  ::SetWindowLongA(hwnd_, GWL_STYLE, LONG(style));
  ::SetWindowLongA(hwnd_, GWL_EXSTYLE, LONG(ex));
  ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetClientSize(cw, ch);
  // The close item is greyed again, as the frame and its system menu may have just changed.
  if (!closeBoxEnabled_) SetCloseBoxEnabled(false);
}

void Form::SetBorderStyle(cl::BorderStyle style) {
  borderStyle_ = style;
  ApplyStyle();
}

void Form::SetBorderIcons(unsigned icons) {
  borderIcons_ = icons;
  ApplyStyle();
}

void Form::SetCloseBoxEnabled(bool enabled) {
  closeBoxEnabled_ = enabled;
  if (!hwnd_) return;
  // Null when the window has no system menu. The flag is still kept, and HandleMessage uses it to
  // refuse SC_CLOSE, which also arrives from the keyboard.
  if (HMENU sys = ::GetSystemMenu(hwnd_, FALSE))
    ::EnableMenuItem(sys, SC_CLOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetStayOnTop(bool onTop) {
  stayOnTop_ = onTop;
  // Only top-level windows can be topmost. For a form that is not yet shown, SetVisible applies
  // the flag again.
  if (hwnd_ && !IsMDIChild())
    ::SetWindowPos(hwnd_, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Read only at the first show of a form; a later change does not move the window.
void Form::SetPosition(cl::Position position) { position_ = position; }

cl::WindowState Form::WindowState() const {
  // A hidden window has no meaningful state of its own, so the one it will take when shown is
  // reported.
  if (!hwnd_ || !Visible()) return pendingState_;
  if (::IsIconic(hwnd_)) return cl::WindowState::Minimized;
  if (::IsZoomed(hwnd_)) return cl::WindowState::Maximized;
  return cl::WindowState::Normal;
}

void Form::SetWindowState(cl::WindowState state) {
  pendingState_ = state;
  // While the form is hidden only the wish is stored; showing it reads pendingState_.
  if (!hwnd_ || !Visible()) return;
  if (IsMDIChild()) {
    // Restoring and maximizing go through the MDI client, which keeps track of the maximized child
    // and its buttons in the frame's menu bar.
    HWND client = ::GetParent(hwnd_);
    switch (state) {
      case cl::WindowState::Normal:
        ::SendMessageA(client, WM_MDIRESTORE, WPARAM(hwnd_), 0);
        break;
      case cl::WindowState::Maximized:
        ::SendMessageA(client, WM_MDIMAXIMIZE, WPARAM(hwnd_), 0);
        break;
      case cl::WindowState::Minimized:
        ::ShowWindow(hwnd_, SW_MINIMIZE);
        break;
    }
    return;
  }
  ::ShowWindow(hwnd_, state == cl::WindowState::Normal      ? SW_RESTORE
                      : state == cl::WindowState::Maximized ? SW_MAXIMIZE
                                                            : SW_MINIMIZE);
}

void Form::SetVisible(bool visible) {
  if (!hwnd_ || visible == Visible()) {
    // Showing a form that is already visible only brings it to the front; OnShow does not run
    // again.
    if (visible && hwnd_) BringToFront();
    return;
  }
  if (visible) {
    // The position is applied once, so a form that is hidden and shown again stays where the user
    // left it.
    if (!shownOnce_) {
      shownOnce_ = true;
      switch (position_) {
        case cl::Position::Designed:
          break;
        case cl::Position::Default:
        case cl::Position::DefaultPosOnly: {
          // Where and how large the system would make a new window now.
          HWND probe = ::CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                         CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, internal::Instance(),
                                         nullptr);
          if (probe) {
            RECT r;
            ::GetWindowRect(probe, &r);
            ::DestroyWindow(probe);
            // Default takes both place and size from the probe, DefaultPosOnly just the place.
            if (position_ == cl::Position::Default)
              SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
            else
              SetBounds(r.left, r.top, Width(), Height());
          }
          break;
        }
        case cl::Position::ScreenCenter: {
          int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
          // Centres on the primary screen: with a width of 600 on a screen of 1920, the left edge
          // is at 660.
          SetBounds((sw - Width()) / 2, (sh - Height()) / 2, Width(), Height());
          break;
        }
      }
    }
    // Called while the window is still hidden. SetWindowState then only stores its value, which
    // the next step reads, so the handler can still choose how the form appears.
    if (OnShow) OnShow(*this);
    int cmd = pendingState_ == cl::WindowState::Maximized   ? SW_SHOWMAXIMIZED
              : pendingState_ == cl::WindowState::Minimized ? SW_SHOWMINIMIZED
                                                            : SW_SHOWNORMAL;
    ::ShowWindow(hwnd_, cmd);
    if (stayOnTop_) SetStayOnTop(true);
  } else {
    if (OnHide) OnHide(*this);
    ::ShowWindow(hwnd_, SW_HIDE);
    app_.ActiveFormChanged();
  }
}

void Form::BringToFront() {
  if (!hwnd_) return;
  if (IsMDIChild())
    ::SendMessageA(::GetParent(hwnd_), WM_MDIACTIVATE, WPARAM(hwnd_), 0);
  else
    ::SetForegroundWindow(hwnd_);
}

bool Form::Active() const { return active_; }

void Form::SetFocusedControl(Window& control) {
  // Remembered even while the form is inactive; the next WM_ACTIVATE restores it.
  focus_ = control.Handle();
  if (active_ && focus_) ::SetFocus(focus_);
}

bool Form::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(*this, canClose);
  return canClose;
}

void Form::Close() {
  if (modal_) {  // the modal loop asks and closes
    // A result already set by a button is kept; only a plain close counts as cancel.
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  // The default when there is no OnClose handler; a handler may change it, and None keeps the form
  // open.
  CloseAction action = IsMDIChild() ? CloseAction::Minimize : CloseAction::Hide;
  if (OnClose) OnClose(*this, action);
  if (action == CloseAction::None) return;
  // Closing the main form ends the program, whichever action other than None was chosen.
  if (this == app_.MainForm()) {
    Hide();
    app_.Terminate();
    return;
  }
  switch (action) {
    case CloseAction::Hide:
      Hide();
      break;
    case CloseAction::Minimize:
      SetWindowState(cl::WindowState::Minimized);
      break;
    case CloseAction::Free:
      // Nothing here touches the form after this call.
      app_.Release(this);
      break;
    case CloseAction::None:
      break;
  }
}

// Runs a message loop of its own until modalResult_ is set and the close is not vetoed. The form
// must have a window and must not be visible yet, and it is hidden again on return.
int Form::RunModal() {
  if (modal_ || Visible()) throw Error("cannot show a visible window modally", 0);
  if (!hwnd_) throw Error("the form has no window", 0);
  HWND previous = ::GetActiveWindow();
  std::vector<Form*> disabled;
  for (Form* f : app_.AllForms()) {
    // MDI children are left out because disabling the frame already blocks input to them.
    if (f == this || !f->hwnd_ || f->IsMDIChild()) continue;
    if (::IsWindowVisible(f->hwnd_) && ::IsWindowEnabled(f->hwnd_)) {
      ::EnableWindow(f->hwnd_, FALSE);
      disabled.push_back(f);
    }
  }
  // A destructor does the clean-up so that it also happens when a handler throws. The other forms
  // are enabled before this one is hidden; otherwise the system would find no enabled window here
  // and could activate another program.
  struct Restore {
    Form& form;
    std::vector<Form*>& disabled;
    HWND previous;
    ~Restore() {
      const auto& all = form.app_.AllForms();
      // A form may have been destroyed or disabled during the run, so each one is looked up in the
      // current list and its enabled_ flag is respected.
      for (Form* f : disabled)
        if (std::find(all.begin(), all.end(), f) != all.end() && f->hwnd_ && f->enabled_)
          ::EnableWindow(f->hwnd_, TRUE);
      if (form.hwnd_) ::ShowWindow(form.hwnd_, SW_HIDE);
      if (previous && ::IsWindow(previous)) ::SetActiveWindow(previous);
      form.modal_ = false;
    }
  } restore{*this, disabled, previous};
  modal_ = true;
  // Cleared before Show, so a result set in OnShow survives and ends the loop at once.
  modalResult_ = mrNone;
  Show();
  for (;;) {
    // Tested before waiting for a message; otherwise a result set by the last handler would take
    // effect only when some other message arrived.
    if (modalResult_ != mrNone) {
      // Asks OnCloseQuery and OnClose; a veto keeps the form open.
      CloseAction action = CloseAction::Hide;
      if (!CloseQuery()) {
        modalResult_ = mrNone;
      } else {
        if (OnClose) OnClose(*this, action);
        if (action == CloseAction::None) modalResult_ = mrNone;
      }
      if (modalResult_ != mrNone) {
        // The restore object and the return value still use the form after this, so Release must
        // not delete it immediately.
        if (action == CloseAction::Free) app_.Release(this);
        break;
      }
    }
    // The window can be destroyed or the program ended from within a handler; without a result,
    // that counts as cancel.
    if (!hwnd_ || app_.Terminated()) {
      if (modalResult_ == mrNone) modalResult_ = mrCancel;
      break;
    }
    MSG msg;
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    // GetMessage gives 0 for WM_QUIT, which it has then removed from the queue. It is posted again
    // so that the outer loop ends too.
    if (got == 0 || got == -1) {
      ::PostQuitMessage(int(msg.wParam));
      modalResult_ = mrCancel;
      break;
    }
    app_.HandleMessage(msg);
  }
  return modalResult_;
}

// The menu is borrowed: the form attaches and detaches its handle but does not delete the object.
void Form::SetMenu(MainMenu* menu) {
  menu_ = menu;
  if (hwnd_) {
    ::SetMenu(hwnd_, menu ? menu->Handle() : nullptr);
    ::DrawMenuBar(hwnd_);
  }
}

Button* Form::DefaultButton() const {
  Button* found = nullptr;
  FindDefault(*this, found, false);
  return found;
}

// False tells the caller that the id is not in the menu, so that it can try other meanings.
bool Form::MenuCommand(UINT id) {
  if (!menu_) return false;
  MenuItem* item = menu_->FindCommand(id);
  if (!item) return false;
  item->Click();
  return true;
}

void Form::Activated(bool active) {
  // Set before the handlers run, so that Active() is already right inside them.
  active_ = active;
  if (active) {
    if (OnActivate) OnActivate(*this);
    app_.ActiveFormChanged();
  } else {
    if (OnDeactivate) OnDeactivate(*this);
  }
}

void Form::DestroyHandle() {
  if (!hwnd_ || destroyed_) return;
  // Marks the form first, so that OnDestroy runs once even if its handler calls this again. The
  // handle is tested anew afterwards because the handler may have lost it.
  destroyed_ = true;
  if (OnDestroy) OnDestroy(*this);
  if (hwnd_ && menu_) ::SetMenu(hwnd_, nullptr);
  Window::DestroyHandle();
}

void Form::Resized() {
  if (OnResize) OnResize(*this);
}

LRESULT Form::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off before
      // comparing.
      if ((w & 0xFFF0) == SC_CLOSE && !closeBoxEnabled_) return 0;
      break;
    case WM_COMMAND:
      // Zero means a menu, an accelerator or a dialog key; a control's notification carries its
      // handle. The menu is asked first, then the default or cancel button.
      if (l == 0) {
        if (MenuCommand(LOWORD(w))) return 0;
        if (LOWORD(w) == IDCANCEL || LOWORD(w) == IDOK) {  // Esc or Enter from the dialog keys
          Button* b = nullptr;
          FindDefault(*this, b, LOWORD(w) == IDCANCEL);
          if (b) {
            b->Click();
            return 0;
          }
        }
      }
      break;
    case WM_MENUSELECT: {
      UINT flags = HIWORD(w);
      HMENU menu = reinterpret_cast<HMENU>(l);
      // This pair of values means that the menu was closed, so the hint is cleared.
      if (flags == 0xFFFF && !menu) {
        app_.SetHint(std::string());
      } else if (menu_) {
        // For a submenu the low word is its position in the menu, not a command id, so the item is
        // found by its popup handle.
        MenuItem* item = (flags & MF_POPUP) ? menu_->FindPopup(::GetSubMenu(menu, LOWORD(w)))
                                            : menu_->FindCommand(LOWORD(w));
        app_.SetHint(item ? item->Hint() : std::string());
      }
      break;
    }
    case WM_HELP:
      if (helpContext_ != 0) {
        app_.HelpCommand(HELP_CONTEXT, ULONG_PTR(helpContext_));
        return TRUE;
      }
      break;
    case DM_GETDEFID:
      // The dialog key handling asks for this id when Enter is pressed.
      if (Button* b = DefaultButton()) return MAKELRESULT(b->Id(), DC_HASDEFID);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(w) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        // Saved on leaving, so that the same control gets the focus back when the form is
        // activated again.
        if (focus && ::IsChild(hwnd_, focus)) focus_ = focus;
        Activated(false);
        return 0;
      } else {
        if (!HIWORD(w)) {  // not minimised
          // The saved control may have been destroyed or moved to another window since, so it is
          // used only if it still lies in this form.
          HWND target = (focus_ && ::IsWindow(focus_) && ::IsChild(hwnd_, focus_)) ? focus_ : nullptr;
          if (target && IsMDIFrame()) {
            // The focus of an MDI frame belongs to its active child: restoring it into another
            // child would make that one active again.
            HWND client = static_cast<MDIFrame*>(this)->ClientHandle();
            HWND active = HWND(::SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
            if (::IsChild(client, target) && active && target != active && !::IsChild(active, target))
              target = active;
          }
          // With nothing to restore, the first tab stop gets the focus, or the form itself if
          // there is none.
          if (!target) target = ::GetNextDlgTabItem(hwnd_, nullptr, FALSE);
          ::SetFocus(target && ::IsChild(hwnd_, target) ? target : hwnd_);
        }
        Activated(true);
        // Returning here keeps the default procedure from moving the focus to the form itself.
        return 0;
      }
    case WM_DESTROY:
      if (menu_) ::SetMenu(hwnd_, nullptr);  // the menu objects destroy their menus themselves
      break;
  }
  return Window::HandleMessage(message, w, l);
}

// ---- MDIFrame ----

MDIFrame::MDIFrame(Application& app) : Form(app) {
  // The second value is the id of the first MDI child; later children count up from it, so menu
  // commands must stay clear of that range.
  CLIENTCREATESTRUCT ccs{nullptr, 0xFF00};
  // Created with no size; Realign below gives it the area left over by the aligned controls.
  client_ = ::CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                              WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0,
                              0, 0, 0, hwnd_, reinterpret_cast<HMENU>(0xCAC), internal::Instance(), &ccs);
  if (!client_) throw Error("cannot create the MDI client");
  ::SetWindowSubclass(client_, &MDIClientProc, 1, 0);
  Realign();
}

MDIFrame::~MDIFrame() = default;

void MDIFrame::SetWindowMenu(MenuItem& item) {
  windowMenu_ = &item;
  // The MDI client adds its list of open children to this popup, so the popup must exist before
  // the client is told of it.
  HMENU popup = item.EnsurePopup();
  if (client_) {
    ::SendMessageA(client_, WM_MDISETMENU, WPARAM(menu_ ? menu_->Handle() : nullptr), LPARAM(popup));
    ::DrawMenuBar(hwnd_);
  }
}

void MDIFrame::Cascade() {
  if (client_) ::SendMessageA(client_, WM_MDICASCADE, 0, 0);
}
void MDIFrame::Tile() {
  if (client_) ::SendMessageA(client_, WM_MDITILE, MDITILE_HORIZONTAL, 0);
}
void MDIFrame::ArrangeIcons() {
  if (client_) ::SendMessageA(client_, WM_MDIICONARRANGE, 0, 0);
}

// Follows the stacking order, topmost first. Windows of the client that have no MDIChild object,
// and children being released or destroyed, are left out.
std::vector<MDIChild*> MDIFrame::Children() const {
  std::vector<MDIChild*> list;
  if (!client_) return list;
  for (HWND h = ::GetWindow(client_, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    auto* child = dynamic_cast<MDIChild*>(Window::FromHandle(h));
    if (child && child->Handle() && !app_.Releasing(child) && !internal::Access::Destroying(child))
      list.push_back(child);
  }
  return list;
}

MDIChild* MDIFrame::ActiveMDIChild() const {
  if (!client_) return nullptr;
  HWND active = reinterpret_cast<HWND>(::SendMessageA(client_, WM_MDIGETACTIVE, 0, 0));
  auto* child = dynamic_cast<MDIChild*>(Window::FromHandle(active));
  std::vector<MDIChild*> list = Children();
  // The child the system calls active may be on its way out; then the topmost remaining one stands
  // in, or null if none is left.
  if (child && std::find(list.begin(), list.end(), child) != list.end()) return child;
  return list.empty() ? nullptr : list.front();
}

int MDIFrame::MDIChildCount() const { return int(Children().size()); }

MDIChild& MDIFrame::MDIChildren(int i) const {
  // The index follows the stacking order, so activating another child can change which one a given
  // number means.
  std::vector<MDIChild*> list = Children();
  if (i < 0 || size_t(i) >= list.size()) throw std::out_of_range("MDI child index out of range");
  return *list[size_t(i)];
}

void MDIFrame::Realign() {
  RECT rest = AlignControls();
  if (client_)
    ::SetWindowPos(client_, nullptr, rest.left, rest.top, rest.right - rest.left, rest.bottom - rest.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// Works on a copy of the list, because handlers run by the destruction can register or unregister
// forms.
void MDIFrame::DestroyHandle() {
  // Children first, while the frame is whole.
  for (Form* f : std::vector<Form*>(app_.AllForms()))
    if (auto* child = dynamic_cast<MDIChild*>(f))
      if (&child->Frame() == this) child->DestroyHandle();
  Form::DestroyHandle();
}

LRESULT MDIFrame::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_SIZE:
      Realign();
      Resized();
      return 0;  // DefFrameProc would give the MDI client the whole client area
    case WM_NCDESTROY:
      // The system destroys child windows before this message reaches the parent, so the child
      // objects must not keep the dead handles.
      for (Form* f : app_.AllForms())
        if (auto* child = dynamic_cast<MDIChild*>(f))
          if (&child->Frame() == this) internal::Access::Clear(child);
      client_ = nullptr;
      break;
  }
  return Form::HandleMessage(message, w, l);
}

LRESULT MDIFrame::DefaultProc(UINT message, WPARAM w, LPARAM l) {
  // The default procedure for frames also needs the client, to serve the Window menu and a
  // maximized child.
  return ::DefFrameProcA(hwnd_, client_, message, w, l);
}

// ---- MDIChild ----

namespace {
MDIFrame& FrameOf(Application& app) {
  auto* frame = dynamic_cast<MDIFrame*>(app.MainForm());
  if (!frame || !frame->ClientHandle()) throw Error("an MDI child needs an MDI frame as the main form", 0);
  return *frame;
}
}  // namespace

LRESULT CALLBACK MDIChild::ChildProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  Window* self;
  // The first message that carries the creation data. For an MDI child lpCreateParams points to
  // the MDICREATESTRUCT, whose lParam holds the object. Linking it here lets the messages that
  // follow find their object while the window is still being created.
  if (message == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(l);
    auto* mcs = static_cast<MDICREATESTRUCTA*>(cs->lpCreateParams);
    self = mcs ? reinterpret_cast<Window*>(mcs->lParam) : nullptr;
    if (self) {
      internal::Access::Hwnd(self) = hwnd;
      internal::SetBackPointer(hwnd, self);
    }
  } else {
    self = FromHandle(hwnd);
  }
  return internal::Dispatch(self, hwnd, message, w, l, &::DefMDIChildProcA);
}

MDIChild::MDIChild(Application& app) : Form(app, MDIChildTag{}), frame_(FrameOf(app)) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &MDIChild::ChildProc;
    wc.hInstance = internal::Instance();
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.hIcon = app.Icon();
    wc.lpszClassName = "clMDIChild";
    // A class that already exists under this name is accepted; any other failure throws.
    if (!::RegisterClassA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      throw Error("cannot register the MDI child class");
    registered = true;
  }
  MDICREATESTRUCTA mcs{};
  mcs.szClass = "clMDIChild";
  mcs.szTitle = "";
  mcs.hOwner = internal::Instance();
  mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
  mcs.style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW;
  // Converted to Window* first because ChildProc casts the number back to exactly that type.
  mcs.lParam = LPARAM(static_cast<Window*>(this));
  ::SendMessageA(frame_.ClientHandle(), WM_MDICREATE, 0, LPARAM(&mcs));
  // ChildProc fills hwnd_ during creation, so the member itself tells whether it worked.
  if (!hwnd_) {
    app.UnregisterForm(this);
    throw Error("cannot create an MDI child");
  }
  Send(WM_SETFONT, WPARAM(FontHandle()), FALSE);
}

MDIChild::~MDIChild() {
  if (hwnd_) {
    HWND h = hwnd_;
    // The object is cut off before the window is destroyed, so that no message reaches a
    // half-destroyed form. The form's base destructor then finds no handle either.
    internal::RemoveBackPointer(h);
    ClearHandles();
    // Going through the client lets it choose the next active child; plain destruction follows
    // only if the window still exists.
    if (HWND client = ::GetParent(h)) ::SendMessageA(client, WM_MDIDESTROY, WPARAM(h), 0);
    if (::IsWindow(h)) ::DestroyWindow(h);
  }
}

void MDIChild::SetVisible(bool visible) {
  if (!hwnd_ || visible == Visible()) {
    if (visible && hwnd_) BringToFront();
    return;
  }
  if (visible) {
    shownOnce_ = true;
    if (OnShow) OnShow(*this);
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SendMessageA(frame_.ClientHandle(), WM_MDIACTIVATE, WPARAM(hwnd_), 0);
    // Applied after the show, because SetWindowState acts only on a visible window.
    if (pendingState_ != cl::WindowState::Normal) SetWindowState(pendingState_);
  } else {
    if (OnHide) OnHide(*this);
    ::ShowWindow(hwnd_, SW_HIDE);
    app_.ActiveFormChanged();
  }
}

void MDIChild::DestroyHandle() {
  if (!hwnd_ || destroyed_) return;
  destroyed_ = true;
  // Marks the child before OnDestroy runs, while its window still exists.
  destroying_ = true;
  if (OnDestroy) OnDestroy(*this);
  HWND h = hwnd_;
  if (h) ::SendMessageA(frame_.ClientHandle(), WM_MDIDESTROY, WPARAM(h), 0);
  // If the handle is still set after the request, the object lets go of it here.
  if (hwnd_) {
    internal::RemoveBackPointer(h);
    ClearHandles();
  }
}

LRESULT MDIChild::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_MDIACTIVATE: {
      LRESULT r = DefaultProc(message, w, l);
      // Both the child losing activation and the one gaining it receive this message; l names the
      // one gaining it. The comparison with active_ keeps the handlers from running twice for one
      // change.
      bool nowActive = reinterpret_cast<HWND>(l) == hwnd_;
      if (nowActive != active_) Activated(nowActive);
      return r;
    }
    case WM_ACTIVATE:
      // Skips the form's own focus handling, since activation of a child is reported by
      // WM_MDIACTIVATE.
      return DefaultProc(message, w, l);
    case WM_MOVE:
    case WM_SIZE:
    // The request is posted, not sent, so the bars are computed after the current change has
    // finished. MDIClientProc answers it.
    case WM_SHOWWINDOW:
      // The client's scroll bars follow every move, size and show of a child.
      if (HWND client = frame_.ClientHandle()) ::PostMessageA(client, kCalcChildScroll, 0, 0);
      break;
    case WM_SETTEXT: {
      // The default procedure stores the caption first; a menu refreshed earlier would still list
      // the old one.
      LRESULT r = DefaultProc(message, w, l);
      // The Window menu lists the new caption at once.
      ::SendMessageA(frame_.ClientHandle(), WM_MDIREFRESHMENU, 0, 0);
      ::DrawMenuBar(frame_.Handle());
      return r;
    }
  }
  return Form::HandleMessage(message, w, l);
}

LRESULT MDIChild::DefaultProc(UINT message, WPARAM w, LPARAM l) {
  // MDI children need this procedure instead of the usual one, or maximizing and switching between
  // children would fail.
  return ::DefMDIChildProcA(hwnd_, message, w, l);
}

// ---- the Win32 modal seam for forms ----

int Win32Dialogs::ShowModal(Form& form) { return form.RunModal(); }

}  // namespace cl

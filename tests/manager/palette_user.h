#pragma once
// The user's actions on the palette's controls, as the messages Windows sends for them.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "cl/cl.h"

namespace palette_user {

// Types text at the end of the edit's text.
inline void TypeInto(cl::Edit& edit, const std::string& text) {
  int end = ::GetWindowTextLengthA(edit.Handle());
  ::SendMessageA(edit.Handle(), EM_SETSEL, WPARAM(end), LPARAM(end));
  ::SendMessageA(edit.Handle(), EM_REPLACESEL, TRUE, LPARAM(text.c_str()));
}

// Selects bytes [from, to) of the edit's text and types text over them.
inline void ReplaceSelection(cl::Edit& edit, int from, int to, const std::string& text) {
  ::SendMessageA(edit.Handle(), EM_SETSEL, WPARAM(from), LPARAM(to));
  ::SendMessageA(edit.Handle(), EM_REPLACESEL, TRUE, LPARAM(text.c_str()));
}

// Replaces the whole text, as a paste over everything does.
inline void SetEditText(cl::Edit& edit, const std::string& text) {
  ::SendMessageA(edit.Handle(), WM_SETTEXT, 0, LPARAM(text.c_str()));
}

inline void Click(cl::Window& button) { ::SendMessageA(button.Handle(), BM_CLICK, 0, 0); }

// A press and release of the left mouse button inside the control.
inline void MouseClick(cl::Window& control, int x = 3, int y = 3) {
  ::SendMessageA(control.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  ::SendMessageA(control.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

inline void ClickItem(cl::RadioGroup& group, int item) {
  ::SendMessageA(group.Controls().at(size_t(item))->Handle(), BM_CLICK, 0, 0);
}

// Drags the thumb of a horizontal track bar to a position and lets it go.
inline void DragTo(cl::TrackBar& bar, int position) {
  HWND h = bar.Handle();
  HWND parent = ::GetParent(h);
  ::SendMessageA(h, TBM_SETPOS, TRUE, position);
  ::SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), LPARAM(h));
  ::SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), LPARAM(h));
  ::SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), LPARAM(h));
}

// An arrow key on a focused track bar: the bar moves itself and tells its parent.
inline void PressKey(cl::TrackBar& bar, UINT key) {
  ::SendMessageA(bar.Handle(), WM_KEYDOWN, key, 0);
  ::SendMessageA(bar.Handle(), WM_KEYUP, key, 0);
}

// A click on the up (next) or down (previous) arrow of a vertical spinner.
inline void Spin(cl::UpDown& spinner, bool up) {
  RECT r;
  ::GetClientRect(spinner.Handle(), &r);
  int x = r.right / 2;
  int y = up ? 2 : r.bottom - 3;
  ::SendMessageA(spinner.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  ::SendMessageA(spinner.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

}  // namespace palette_user

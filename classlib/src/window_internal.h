#pragma once
// Library-internal helpers shared by the window sources.
#include <windows.h>

#include "cl/window.h"

namespace cl {
namespace internal {

extern int messageDepth;  // nesting of the library's window procedures
HINSTANCE Instance();
void SetBackPointer(HWND hwnd, Window* self);
void RemoveBackPointer(HWND hwnd);

struct Access {
  static LRESULT Handle(Window* w, UINT m, WPARAM wp, LPARAM lp) { return w->HandleMessage(m, wp, lp); }
  static HWND& Hwnd(Window* w) { return w->hwnd_; }
  static void Clear(Window* w) { w->ClearHandles(); }
  static bool& Destroying(Window* w) { return w->destroying_; }
  static HBRUSH Brush(Window* w) { return w->BackgroundBrush(); }
};
inline HBRUSH ParentBrush(Window* w) { return Access::Brush(w); }
inline LRESULT CallHandleMessage(Window* w, UINT m, WPARAM wp, LPARAM lp) { return Access::Handle(w, m, wp, lp); }

// Runs one message through a window object inside try; the fallback serves windows without one.
LRESULT Dispatch(Window* self, HWND hwnd, UINT message, WPARAM w, LPARAM l,
                 LRESULT(CALLBACK* fallback)(HWND, UINT, WPARAM, LPARAM));

}  // namespace internal
}  // namespace cl

/*
 * Shows a small topmost window with a caption and a text while a kit call works. The constructor
 * registers the window class, creates the window and paints it at once, because no message loop
 * runs during the work; the destructor removes it. The class stays registered between calls until
 * Unregister is called as the DLL unloads.
 */
#include "kit.h"

namespace imgkit {
namespace {

const char kClass[] = "ImgKitProgress";

// Finds the module by an address inside it, which gives this DLL and not the program that loaded
// it. The reference count is left alone, so the DLL can still be unloaded.
HINSTANCE ThisModule() {
  HMODULE m = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ThisModule), &m);
  return m;
}

// The window draws its own caption bar: a system caption would make Wine (with
// no window manager) wait seconds for the window to go away.
LRESULT CALLBACK ProgressProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    RECT rc;
    GetClientRect(wnd, &rc);
    rc.bottom = GetSystemMetrics(SM_CYCAPTION);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_ACTIVECAPTION));
    NONCLIENTMETRICSA ncm = {};
    ncm.cbSize = sizeof ncm;
    HFONT font = nullptr;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) font = CreateFontIndirectA(&ncm.lfCaptionFont);
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    char title[256];
    int n = GetWindowTextA(wnd, title, sizeof title);
    rc.left += 4;
    DrawTextA(dc, title, n, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    // A font cannot be deleted while it is selected, so the old one goes back first. The stock
    // font used as a fallback is not deleted.
    SelectObject(dc, old);
    if (font) DeleteObject(font);
    EndPaint(wnd, &ps);
    return 0;
  }
  return DefWindowProcA(wnd, msg, wp, lp);
}

// Handles the messages waiting for one window and its children and leaves the rest of the thread's
// queue to the caller. The limit of 64 stops a steady flow of messages from holding up the work.
void PumpFor(HWND wnd) {
  MSG msg;
  for (int i = 0; i < 64 && PeekMessageA(&msg, wnd, 0, 0, PM_REMOVE); ++i) DispatchMessageA(&msg);
}

}  // namespace

Progress::Progress(const char* title, const char* message) {
  if (!title) title = "";
  if (!message) message = "";
  if (!*title && !*message) return;
  HINSTANCE inst = ThisModule();
  WNDCLASSA wc = {};
  wc.lpfnWndProc = ProgressProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursor(nullptr, IDC_WAIT);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  RegisterClassA(&wc);  // fails harmlessly when already registered

  const int w = 300, h = 96;
  RECT area;
  // Without a work area a 640 x 480 screen is assumed, which puts the window at 170, 192.
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) SetRect(&area, 0, 0, 640, 480);
  const int x = area.left + (area.right - area.left - w) / 2;
  const int y = area.top + (area.bottom - area.top - h) / 2;
  wnd_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass, title, WS_POPUP | WS_BORDER, x, y,
                         w, h, GetActiveWindow(), nullptr, inst, nullptr);
  if (!wnd_) return;
  RECT rc;
  GetClientRect(wnd_, &rc);
  const int bar = GetSystemMetrics(SM_CYCAPTION);
  HWND text = CreateWindowExA(0, "STATIC", message, WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, 0, bar,
                              rc.right, rc.bottom - bar, wnd_, nullptr, inst, nullptr);
  if (text) SendMessageA(text, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), 0);
  // Shown without activation, so the caller's window keeps the focus.
  ShowWindow(wnd_, SW_SHOWNOACTIVATE);
  UpdateWindow(wnd_);
  PumpFor(wnd_);
  if (text) PumpFor(text);
}

void Progress::Unregister(HINSTANCE module) { UnregisterClassA(kClass, module); }

// Windows lets only the creating thread destroy a window, so the object must end on the thread
// that made it. The text control goes with its parent.
Progress::~Progress() {
  if (wnd_) DestroyWindow(wnd_);
}

}  // namespace imgkit

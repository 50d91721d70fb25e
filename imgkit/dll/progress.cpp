#include "kit.h"

namespace imgkit {
namespace {

const char kClass[] = "ImgKitProgress";

HINSTANCE ThisModule() {
  HMODULE m = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ThisModule), &m);
  return m;
}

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
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = inst;
  wc.hCursor = LoadCursor(nullptr, IDC_WAIT);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  RegisterClassA(&wc);  // fails harmlessly when already registered

  const int w = 300, h = 96;
  RECT area;
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) SetRect(&area, 0, 0, 640, 480);
  const int x = area.left + (area.right - area.left - w) / 2;
  const int y = area.top + (area.bottom - area.top - h) / 2;
  wnd_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass, title, WS_POPUP | WS_CAPTION | WS_BORDER, x, y,
                         w, h, GetActiveWindow(), nullptr, inst, nullptr);
  if (!wnd_) return;
  RECT rc;
  GetClientRect(wnd_, &rc);
  HWND text = CreateWindowExA(0, "STATIC", message, WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, 0, 0,
                              rc.right, rc.bottom, wnd_, nullptr, inst, nullptr);
  if (text) SendMessageA(text, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), 0);
  ShowWindow(wnd_, SW_SHOWNOACTIVATE);
  UpdateWindow(wnd_);
  PumpFor(wnd_);
  if (text) PumpFor(text);
}

Progress::~Progress() {
  if (wnd_) DestroyWindow(wnd_);
}

}  // namespace imgkit

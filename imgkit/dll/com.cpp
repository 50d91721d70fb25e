// ImgCOM3.DLL: memory and display services of the kit.
#include "kit.h"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) imgkit::Progress::Unregister(module);
  return TRUE;
}

IMGKIT_EXPORT int WINAPI ImgKitMemFree(HGLOBAL image) {
  if (!image) return 0;
  return GlobalFree(image) == nullptr ? 1 : 0;
}

// Entries of the display's system palette; 0 on displays without one.
IMGKIT_EXPORT int WINAPI ImgKitSystemPalette() {
  HDC dc = GetDC(nullptr);
  if (!dc) return 0;
  int n = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) ? GetDeviceCaps(dc, SIZEPALETTE) : 0;
  ReleaseDC(nullptr, dc);
  return n;
}

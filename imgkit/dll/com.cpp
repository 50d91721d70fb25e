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

// Entries of the display's system palette (16 or 256 on displays with one), 0
// on full-colour displays. A 16-colour display has a fixed palette that GDI
// does not report as one.
IMGKIT_EXPORT int WINAPI ImgKitSystemPalette() {
  HDC dc = GetDC(nullptr);
  if (!dc) return 0;
  const int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  int n = 0;
  if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) n = GetDeviceCaps(dc, SIZEPALETTE);
  else if (bits > 0 && bits <= 8) n = 1 << bits;
  ReleaseDC(nullptr, dc);
  return n;
}

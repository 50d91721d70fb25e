// ImgCUT3.DLL: cutting out a rectangle.
#include "kit.h"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) imgkit::Progress::Unregister(module);
  return TRUE;
}

using imgkit::Image;

// Inclusive coordinates from the top-left pixel; the part inside the image is
// cut, 0 when none of it is.
IMGKIT_EXPORT HGLOBAL WINAPI ImgKitRectCut(HGLOBAL image, const char* title, const char* message, int left, int top,
                                           int right, int bottom) {
  try {
    imgkit::Progress progress(title, message);
    Image src, out;
    if (!imgkit::ReadImageHandle(image, src)) return nullptr;
    if (!imgkit::RectCut(src, left, top, right, bottom, out)) return nullptr;
    return imgkit::NewImageHandle(out);
  } catch (...) {
    return nullptr;
  }
}

// ImgETC3.DLL: information, copy, colour conversion, resizing and clipboard.
#include "kit.h"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) imgkit::Progress::Unregister(module);
  return TRUE;
}

using imgkit::Image;

// The record is cleared before the image is read, so an unreadable image leaves zeros in it along
// with the result 0.
IMGKIT_EXPORT int WINAPI ImgKitImageInfo(HGLOBAL image, imgkit::ImageInfoRecord* info) {
  if (!info) return 0;
  *info = {};
  try {
    Image img;
    if (!imgkit::ReadImageHandle(image, img)) return 0;
    info->width = img.width;
    info->height = img.height;
    info->colorType = imgkit::ColorTypeOf(img);
    info->bitsPerPixel = img.bpp;
    info->paletteEntries = int32_t(img.palette.size());
    return 1;
  } catch (...) {
    return 0;
  }
}

// Copies the raw bytes without parsing them, so header, colour table and layout stay exactly as
// they were. The size is the one GlobalSize reports, which can be a little more than was asked for
// at allocation.
IMGKIT_EXPORT HGLOBAL WINAPI ImgKitCopy(HGLOBAL image, const char* title, const char* message) {
  if (!image) return nullptr;
  imgkit::Progress progress(title, message);
  const SIZE_T size = GlobalSize(image);
  if (!size) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return nullptr;
  const void* s = GlobalLock(image);
  void* d = GlobalLock(copy);
  if (s && d) memcpy(d, s, size);
  if (s) GlobalUnlock(image);
  if (d) GlobalUnlock(copy);
  // Both locks are undone by now, so the copy can be freed when either of them failed.
  if (!s || !d) {
    GlobalFree(copy);
    return nullptr;
  }
  return copy;
}

// A new image, or the image passed when it already has 24 bits and 24 are asked.
IMGKIT_EXPORT HGLOBAL WINAPI ImgKitConvertColor(HGLOBAL image, int bits, int fixedPalette, int errorDiffusion,
                                                const char* title, const char* message) {
  try {
    imgkit::Progress progress(title, message);
    Image src, out;
    if (!imgkit::ReadImageHandle(image, src)) return nullptr;
    // The caller gets its own handle back here, so it must compare the two before freeing both.
    // Other depths go through ConvertColor even when the image already has them.
    if (bits == 24 && src.bpp == 24) return image;
    if (!imgkit::ConvertColor(src, bits, fixedPalette != 0, errorDiffusion != 0, out)) return nullptr;
    return imgkit::NewImageHandle(out);
  } catch (...) {
    return nullptr;
  }
}

// A new image, or the image passed when it has that size already.
IMGKIT_EXPORT HGLOBAL WINAPI ImgKitImageSize(HGLOBAL image, const char* title, const char* message, int width,
                                             int height) {
  try {
    imgkit::Progress progress(title, message);
    Image src, out;
    if (!imgkit::ReadImageHandle(image, src)) return nullptr;
    // As in ImgKitConvertColor, the result can be the handle passed in and must not then be freed
    // twice.
    if (width == src.width && height == src.height) return image;
    if (!imgkit::Resize(src, width, height, out)) return nullptr;
    return imgkit::NewImageHandle(out);
  } catch (...) {
    return nullptr;
  }
}

namespace {

// Another program may have the clipboard open for a moment, so this tries 10 times with 20 ms
// pauses and gives up after about 200 ms.
bool OpenClipboardRetrying(HWND owner) {
  for (int i = 0; i < 10; ++i) {
    if (OpenClipboard(owner)) return true;
    Sleep(20);
  }
  return false;
}

}  // namespace

IMGKIT_EXPORT HGLOBAL WINAPI ImgKitGetFromClipBrd(HWND owner) {
  if (!OpenClipboardRetrying(owner)) return nullptr;
  HGLOBAL result = nullptr;
  try {
    Image img;
    // The handle from GetClipboardData belongs to the clipboard and must not be freed or used
    // after closing. The image is therefore rebuilt in a block of its own while the clipboard is
    // still open.
    if (imgkit::ReadImageHandle(GetClipboardData(CF_DIB), img)) result = imgkit::NewImageHandle(img);
  } catch (...) {
    result = nullptr;
  }
  CloseClipboard();
  return result;
}

// Puts a copy of the image on the clipboard as CF_DIB; the image stays the caller's.
IMGKIT_EXPORT int WINAPI ImgKitSetToClipBrd(HWND owner, HGLOBAL image) {
  HGLOBAL copy = nullptr;
  try {
    Image img;
    if (!imgkit::ReadImageHandle(image, img)) return 0;
    // The copy is made before the clipboard is opened, so a bad image or lack of memory leaves the
    // old contents in place.
    copy = imgkit::NewImageHandle(img);
  } catch (...) {
    copy = nullptr;
  }
  if (!copy) return 0;
  if (!OpenClipboardRetrying(owner)) {
    GlobalFree(copy);
    return 0;
  }
  // Once SetClipboardData succeeds the system owns the block, so it is freed here only on failure.
  bool ok = EmptyClipboard() && SetClipboardData(CF_DIB, copy);
  CloseClipboard();
  if (!ok) GlobalFree(copy);
  return ok ? 1 : 0;
}

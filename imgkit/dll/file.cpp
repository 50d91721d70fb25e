// ImgFILE3.DLL: BMP and JPEG files.
#include "kit.h"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) imgkit::Progress::Unregister(module);
  return TRUE;
}

using imgkit::Image;

namespace {
// Nothing larger is read: no image the kit can hold needs more.
constexpr uint64_t kMaxFileBytes = imgkit::kMaxPixelBytes + (16ull << 20);
}

IMGKIT_EXPORT HGLOBAL WINAPI ImgKitFileLoad(const char* path, const char* title, const char* message) {
  try {
    imgkit::Progress progress(title, message);
    std::vector<uint8_t> data;
    if (!imgkit::ReadWholeFile(path, data, kMaxFileBytes)) return nullptr;
    Image img;
    bool ok = false;
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') ok = imgkit::ParseBmpFile(data.data(), data.size(), img);
    else if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) ok = imgkit::DecodeJpeg(data.data(), data.size(), img);
    if (!ok) return nullptr;
    std::vector<uint8_t>().swap(data);
    return imgkit::NewImageHandle(img);
  } catch (...) {
    return nullptr;
  }
}

IMGKIT_EXPORT int WINAPI ImgKitBmpFileSave(const char* path, HGLOBAL image, const char* title, const char* message,
                                           int /*reserved*/) {
  try {
    imgkit::Progress progress(title, message);
    Image img;
    if (!imgkit::ReadImageHandle(image, img)) return 0;
    std::vector<uint8_t> file = imgkit::ToBmpFile(img);
    return imgkit::WriteWholeFile(path, file.data(), file.size()) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

IMGKIT_EXPORT int WINAPI ImgKitJpegFileSave(const char* path, HGLOBAL image, const char* title, const char* message,
                                            int quality, int /*reserved*/) {
  try {
    imgkit::Progress progress(title, message);
    Image img;
    if (!imgkit::ReadImageHandle(image, img)) return 0;
    std::vector<uint8_t> file;
    if (!imgkit::EncodeJpeg(img, quality, file)) return 0;
    return imgkit::WriteWholeFile(path, file.data(), file.size()) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

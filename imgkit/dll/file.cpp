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

// Reads a little-endian value byte by byte, so p needs no alignment; 28 00 00 00 in hex gives 40.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A JPEG is decoded straight into the new image block.
class BlockTarget : public imgkit::JpegTarget {
 public:
  // Frees the block unless Release has handed it over, so a decode that fails halfway leaves
  // nothing behind. p_ is null when the lock failed, and then there is nothing to unlock.
  ~BlockTarget() {
    if (!block_) return;
    if (p_) GlobalUnlock(block_);
    GlobalFree(block_);
  }
  // Allocates the block and returns where the pixel rows begin. It serves one image per object: a
  // second call gets null.
  uint8_t* Rows(const Image& format) override {
    if (block_) return nullptr;
    const size_t size = imgkit::PackedDibSize(format), rows = format.stride() * size_t(format.height);
    block_ = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block_) return nullptr;
    p_ = static_cast<uint8_t*>(GlobalLock(block_));
    if (!p_) return nullptr;
    imgkit::WritePackedDib(format, p_);  // header and colour table; the format has no rows
    // The rows are the last part of the block. A 24-bit image of 10 x 10 has a stride of 32, so
    // they are its final 320 bytes.
    return p_ + size - rows;
  }
  // To be called after a successful decode. It unlocks the block and passes ownership to the
  // caller; clearing block_ keeps the destructor from freeing it.
  HGLOBAL Release() {
    GlobalUnlock(block_);
    p_ = nullptr;
    HGLOBAL h = block_;
    block_ = nullptr;
    return h;
  }

 private:
  HGLOBAL block_ = nullptr;
  uint8_t* p_ = nullptr;
};

// A 24-bit image in the layout the kit writes (40-byte header, no colour
// table, bottom-up rows) is encoded from its block without a copy. False when
// the block has another layout; then ok is not touched.
bool EncodePlainBlock(HGLOBAL image, int quality, std::vector<uint8_t>& file, bool& ok) {
  if (!image) return false;
  const SIZE_T size = GlobalSize(image);
  if (size < 40) return false;
  const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(image));
  if (!p) return false;
  bool plain = false;
  // Height is read as unsigned, so a top-down image with a negative height becomes a huge number,
  // fails the limit below and takes the general path.
  const uint32_t w = U32(p + 4), h = U32(p + 8);
  if (U32(p) == 40 && (p[12] | p[13] << 8) == 1 && (p[14] | p[15] << 8) == 24 && U32(p + 16) == imgkit::kBiRgb &&
      U32(p + 32) == 0 && w >= 1 && h >= 1 && w <= uint32_t(imgkit::kMaxDimension) &&
      h <= uint32_t(imgkit::kMaxDimension)) {
    const size_t stride = imgkit::StrideFor(int32_t(w), 24);
    // The rows must fit in the block, counted in 64 bits so that the product cannot wrap. An image
    // of 3 x 2 has a stride of 12 and needs 40 + 24 = 64 bytes.
    if (40 + uint64_t(stride) * h <= size) {
      plain = true;
      ok = imgkit::EncodeJpegRows(int32_t(w), int32_t(h), false, p + 40, stride, quality, file);
    }
  }
  GlobalUnlock(image);
  return plain;
}

}  // namespace

IMGKIT_EXPORT HGLOBAL WINAPI ImgKitFileLoad(const char* path, const char* title, const char* message) {
  try {
    imgkit::Progress progress(title, message);
    std::vector<uint8_t> data;
    if (!imgkit::ReadWholeFile(path, data, kMaxFileBytes)) return nullptr;
    // The format is told by the first bytes, not by the file name: FF D8 opens a JPEG, BM a
    // bitmap.
    if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
      BlockTarget target;
      if (!imgkit::DecodeJpegTo(data.data(), data.size(), target)) return nullptr;
      return target.Release();
    }
    Image img;
    if (data.size() < 2 || data[0] != 'B' || data[1] != 'M' || !imgkit::ParseBmpFile(data.data(), data.size(), img))
      return nullptr;
    // Gives the file's memory back before the new block is allocated, which lowers the peak for
    // large images. clear() would keep the capacity.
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
    // The image was parsed and is written anew, so the file does not depend on the layout of the
    // caller's block.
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
    std::vector<uint8_t> file;
    bool ok = false;
    // True means the layout matched, not that encoding worked. A plain block that fails to encode
    // leaves ok false and is not tried again through the slower path.
    if (!EncodePlainBlock(image, quality, file, ok)) {
      Image img;
      if (!imgkit::ReadImageHandle(image, img)) return 0;
      ok = imgkit::EncodeJpeg(img, quality, file);
    }
    if (!ok) return 0;
    return imgkit::WriteWholeFile(path, file.data(), file.size()) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

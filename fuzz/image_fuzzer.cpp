// libFuzzer target: the BMP file, packed-DIB and JPEG readers, and the
// operations and writers on whatever they accept.
#include <cstdlib>
#include <cstring>

#include "imgkit/image.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void Exercise(const imgkit::Image& img) {
  Check(img.width > 0 && img.height > 0);
  Check(img.bits.size() == img.stride() * size_t(img.height));
  if (img.indexed()) Check(!img.palette.empty() && img.palette.size() <= (size_t(1) << img.bpp));
  imgkit::ColorTypeOf(img);
  std::vector<uint8_t> bgr(size_t(img.width) * 3);
  for (int32_t y = 0; y < img.height; ++y) imgkit::RowToBgr(img, y, bgr.data());

  // The canonical form reads back as the same image.
  std::vector<uint8_t> dib = imgkit::ToPackedDib(img);
  imgkit::Image again;
  Check(imgkit::ParseDib(dib.data(), dib.size(), again));
  Check(again.bits == img.bits && again.palette == img.palette && again.bpp == img.bpp);

  if (uint64_t(img.width) * uint64_t(img.height) <= 4096) {
    imgkit::Image out;
    imgkit::RectCut(img, 1, 1, img.width / 2, img.height - 2, out);
    imgkit::Resize(img, img.width / 2 + 1, img.height * 2, out);
    imgkit::ConvertColor(img, 4, false, true, out);
    imgkit::ConvertColor(img, 1, true, true, out);
  }
}

// A decoded JPEG is grey or 24 bits, and what the writer makes of it reads back.
void ExerciseJpeg(const imgkit::Image& img) {
  const int type = imgkit::ColorTypeOf(img);
  Check(type == imgkit::kColor256Grey || type == imgkit::kColor24);
  Exercise(img);
  if (uint64_t(img.width) * uint64_t(img.height) > 65536) return;
  std::vector<uint8_t> file;
  Check(imgkit::EncodeJpeg(img, 75, file));
  imgkit::Image again;
  Check(imgkit::DecodeJpeg(file.data(), file.size(), again));
  Check(again.width == img.width && again.height == img.height && imgkit::ColorTypeOf(again) == type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  imgkit::Image img;
  if (imgkit::ParseBmpFile(data, size, img)) Exercise(img);
  if (size > 14 && imgkit::ParseDib(data + 14, size - 14, img)) Exercise(img);
  imgkit::Image jpeg;
  if (imgkit::DecodeJpeg(data, size, jpeg)) ExerciseJpeg(jpeg);
  return 0;
}

// Separable resampling (area averaging when shrinking an axis, bilinear when
// enlarging it) and the rectangle cut.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "imgkit/image.h"
#include "mapper.h"

namespace imgkit {
namespace {

// Weights carry 14 fraction bits, so 16384 stands for one.
constexpr int kShift = 14;
constexpr int32_t kOne = 1 << kShift;

// Sampling table of one axis. Destination i is made from count[i] source positions beginning at
// start[i], and their weights lie in w from offset[i] on. maxCount, the largest count, sizes the
// ring of rows in Resize.
struct Weights {
  std::vector<int32_t> start, count, offset;
  std::vector<int32_t> w;
  int32_t maxCount = 0;
};

Weights MakeWeights(int32_t src, int32_t dst) {
  Weights r;
  r.start.resize(size_t(dst));
  r.count.resize(size_t(dst));
  r.offset.resize(size_t(dst));
  std::vector<double> tmp;
  for (int32_t i = 0; i < dst; ++i) {
    tmp.clear();
    int32_t first;
    if (dst < src) {
      const double scale = double(src) / dst;
      // Destination i covers the source span x0 to x1, and each pixel weighs its share of that
      // span. From 5 pixels to 2, i = 0 spans 0 to 2.5 and takes pixels 0, 1 and 2 with 0.4, 0.4
      // and 0.2.
      const double x0 = i * scale, x1 = std::min(double(src), (i + 1) * scale);
      first = int32_t(std::floor(x0));
      int32_t last = std::min(src - 1, int32_t(std::ceil(x1)) - 1);
      for (int32_t s = first; s <= last; ++s)
        tmp.push_back((std::min(double(s + 1), x1) - std::max(double(s), x0)) / scale);
    } else if (dst == src) {
      first = i;
      tmp.push_back(1.0);
    } else {
      // Lines up pixel centres. From 2 pixels to 4 the positions are 0 (raised from -0.25), 0.25,
      // 0.75 and 1.25; the last one reaches the final pixel, which has no right neighbour and so
      // counts alone.
      double pos = (i + 0.5) * src / dst - 0.5;
      if (pos < 0) pos = 0;
      first = int32_t(pos);
      if (first >= src - 1) {
        first = src - 1;
        tmp.push_back(1.0);
      } else {
        double f = pos - first;
        tmp.push_back(1.0 - f);
        tmp.push_back(f);
      }
    }
    // Fixed point, with the rounding put on the largest weight so they sum to one.
    r.start[size_t(i)] = first;
    r.offset[size_t(i)] = int32_t(r.w.size());
    int32_t sum = 0;
    size_t big = 0;
    for (size_t k = 0; k < tmp.size(); ++k) {
      int32_t v = int32_t(std::lround(tmp[k] * kOne));
      r.w.push_back(v);
      sum += v;
      if (tmp[k] > tmp[big]) big = k;
    }
    // 0.4, 0.4 and 0.2 round to 6554, 6554 and 3277, one too many, so the first becomes 6553.
    r.w[size_t(r.offset[size_t(i)]) + big] += kOne - sum;
    r.count[size_t(i)] = int32_t(tmp.size());
    r.maxCount = std::max(r.maxCount, int32_t(tmp.size()));
  }
  return r;
}

}  // namespace

// Indexed images keep their depth and palette, all others become 24-bit. The result is built in
// img and moved at the end, so out is untouched on failure and may be the same object as src.
bool Resize(const Image& src, int32_t width, int32_t height, Image& out) {
  if (src.width <= 0 || src.height <= 0 || width <= 0 || height <= 0) return false;
  const int outBpp = src.indexed() ? src.bpp : 24;
  Image img;
  if (!Allocate(img, width, height, outBpp)) return false;
  img.palette = src.palette;
  img.xPelsPerMeter = src.xPelsPerMeter;
  img.yPelsPerMeter = src.yPelsPerMeter;

  const Weights wx = MakeWeights(src.width, width), wy = MakeWeights(src.height, height);
  const size_t lineLen = size_t(width) * 3;
  // Horizontally resampled source rows, 8.8 fixed point, in a ring.
  const int32_t ring = wy.maxCount + 1;
  std::vector<uint16_t> rows(size_t(ring) * lineLen);
  std::vector<int32_t> held(size_t(ring), -1);
  std::vector<uint8_t> bgr(size_t(src.width) * 3), line(lineLen);
  // Returns source row sy at the new width, computing it only if its slot holds another row. The
  // rows for one output row are consecutive and fewer than the slots, so they never share one and
  // their pointers stay valid together.
  auto hrow = [&](int32_t sy) -> const uint16_t* {
    uint16_t* dst = &rows[size_t(sy % ring) * lineLen];
    if (held[size_t(sy % ring)] == sy) return dst;
    held[size_t(sy % ring)] = sy;
    RowToBgr(src, sy, bgr.data());
    for (int32_t x = 0; x < width; ++x) {
      const int32_t* w = &wx.w[size_t(wx.offset[size_t(x)])];
      const uint8_t* s = &bgr[size_t(wx.start[size_t(x)]) * 3];
      uint32_t a0 = 0, a1 = 0, a2 = 0;
      for (int32_t k = 0; k < wx.count[size_t(x)]; ++k, s += 3) {
        a0 += uint32_t(s[0] * w[k]);
        a1 += uint32_t(s[1] * w[k]);
        a2 += uint32_t(s[2] * w[k]);
      }
      // Dropping 6 of the 14 fraction bits leaves 8: 255 becomes 65280, which still fits 16 bits.
      dst[3 * x] = uint16_t((a0 + 32) >> 6);
      dst[3 * x + 1] = uint16_t((a1 + 32) >> 6);
      dst[3 * x + 2] = uint16_t((a2 + 32) >> 6);
    }
    return dst;
  };

  // Only indexed output looks colours up; a pixel count of 0 keeps the cache unallocated
  // otherwise.
  Mapper map(src.palette, false, src.indexed() ? uint64_t(width) * uint64_t(height) : 0);
  std::vector<const uint16_t*> src_rows(size_t(wy.maxCount));
  for (int32_t y = 0; y < height; ++y) {
    const int32_t n = wy.count[size_t(y)];
    const int32_t* w = &wy.w[size_t(wy.offset[size_t(y)])];
    for (int32_t k = 0; k < n; ++k) src_rows[size_t(k)] = hrow(wy.start[size_t(y)] + k);
    uint8_t* o = src.indexed() ? line.data() : img.row(y);
    for (size_t i = 0; i < lineLen; ++i) {
      uint64_t a = 0;
      for (int32_t k = 0; k < n; ++k) a += uint64_t(src_rows[size_t(k)][i]) * uint32_t(w[k]);
      // 8 fraction bits from the rows and 14 from the weights make 22, and adding half a unit
      // rounds.
      uint32_t v = uint32_t((a + (1u << 21)) >> 22);
      o[i] = uint8_t(v > 255 ? 255 : v);
    }
    if (src.indexed()) {
      uint8_t* r = img.row(y);
      // Blended colours need not be in the palette, so the nearest entry is stored. The line is in
      // blue, green, red order, while map takes red first.
      for (int32_t x = 0; x < width; ++x) SetIndexAt(r, outBpp, x, map(o[3 * x + 2], o[3 * x + 1], o[3 * x]));
    }
  }
  out = std::move(img);
  return true;
}

bool RectCut(const Image& src, int32_t left, int32_t top, int32_t right, int32_t bottom, Image& out) {
  if (src.width <= 0 || src.height <= 0) return false;
  // Corners may come in either order. In an image 10 wide, 8 to 20 is clamped to 8 to 9, giving 2
  // pixels; a rectangle wholly outside ends up with crossed sides and is refused.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  left = std::max(left, int32_t(0));
  top = std::max(top, int32_t(0));
  right = std::min(right, src.width - 1);
  bottom = std::min(bottom, src.height - 1);
  if (left > right || top > bottom) return false;
  Image img;
  if (!Allocate(img, right - left + 1, bottom - top + 1, src.bpp)) return false;
  img.palette = src.palette;
  std::memcpy(img.masks, src.masks, sizeof img.masks);
  img.xPelsPerMeter = src.xPelsPerMeter;
  img.yPelsPerMeter = src.yPelsPerMeter;
  for (int32_t y = 0; y < img.height; ++y) {
    const uint8_t* s = src.row(top + y);
    uint8_t* d = img.row(y);
    // From 8 bits up a pixel starts on a byte boundary. Below that, left may point inside a byte,
    // so the indices are moved one by one.
    if (src.bpp >= 8) {
      const size_t bytes = size_t(src.bpp / 8);
      std::memcpy(d, s + size_t(left) * bytes, size_t(img.width) * bytes);
    } else {
      for (int32_t x = 0; x < img.width; ++x) SetIndexAt(d, src.bpp, x, IndexAt(s, src.bpp, left + x));
    }
  }
  out = std::move(img);
  return true;
}

}  // namespace imgkit

// Nearest-colour search shared by the conversion and the resampler.
#pragma once
#include <cstdint>
#include <vector>

#include "imgkit/image.h"

namespace imgkit {

inline int Dist(int r, int g, int b, uint32_t c) {
  int dr = r - RedOf(c), dg = g - GreenOf(c), db = b - BlueOf(c);
  return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

// Nearest palette entry, cached per cell of 6 bits per channel.
class Mapper {
 public:
  // Small images are searched directly: filling the cache would cost more.
  Mapper(const std::vector<uint32_t>& pal, bool greyOnly, uint64_t pixels)
      : pal_(pal), cache_(pixels >= (1u << 16) ? (1u << 18) : 0, -1) {
    for (size_t i = 0; i < pal.size(); ++i)
      if (!greyOnly || IsGreyColor(pal[i])) cand_.push_back(int(i));
    if (cand_.empty())
      for (size_t i = 0; i < pal.size(); ++i) cand_.push_back(int(i));
  }
  int operator()(int r, int g, int b) {
    if (cache_.empty()) return Search(r, g, b);
    int key = ((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2);
    int16_t& slot = cache_[size_t(key)];
    if (slot < 0) slot = int16_t(Search((r & ~3) | 2, (g & ~3) | 2, (b & ~3) | 2));
    return slot;
  }
  // Also for values outside 0..255.
  int Any(int r, int g, int b) {
    if ((unsigned(r) | unsigned(g) | unsigned(b)) > 255) return Search(r, g, b);
    return (*this)(r, g, b);
  }
  int Search(int r, int g, int b) const {
    if (cand_.empty()) return 0;
    int best = cand_[0], bestD = 1 << 30;
    for (int i : cand_) {
      int d = Dist(r, g, b, pal_[size_t(i)]);
      if (d < bestD) { bestD = d; best = i; }
    }
    return best;
  }

 private:
  const std::vector<uint32_t>& pal_;
  std::vector<int> cand_;
  std::vector<int16_t> cache_;
};

}  // namespace imgkit

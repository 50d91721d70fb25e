// Nearest-colour search shared by the conversion and the resampler.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "imgkit/image.h"

namespace imgkit {

inline int Dist(int r, int g, int b, uint32_t c) {
  int dr = r - RedOf(c), dg = g - GreenOf(c), db = b - BlueOf(c);
  return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

// Nearest palette entry, cached per cell of 4 x 4 x 4 values. The cells also
// cover values up to kWide beyond 0..255, which error diffusion produces.
class Mapper {
 public:
  static constexpr int kWide = 96;
  static constexpr int kCells = (256 + 2 * kWide) / 4;

  // Small images are searched directly: filling the cache would cost more.
  Mapper(const std::vector<uint32_t>& pal, bool greyOnly, uint64_t pixels)
      : pal_(pal), cache_(pixels >= (1u << 16) ? size_t(kCells) * kCells * kCells : 0, -1) {
    for (size_t i = 0; i < pal.size(); ++i)
      if (!greyOnly || IsGreyColor(pal[i])) cand_.push_back(int(i));
    if (cand_.empty())
      for (size_t i = 0; i < pal.size(); ++i) cand_.push_back(int(i));
    // Sorted by green, the search walks out from the nearest green and stops
    // once green alone is farther than the best match.
    std::sort(cand_.begin(), cand_.end(), [&](int a, int b) { return GreenOf(pal[size_t(a)]) < GreenOf(pal[size_t(b)]); });
    for (int i : cand_) green_.push_back(GreenOf(pal[size_t(i)]));
  }
  // r, g and b within -kWide .. 255 + kWide.
  int operator()(int r, int g, int b) {
    if (cache_.empty()) return Search(r, g, b);
    const int cr = (r + kWide) >> 2, cg = (g + kWide) >> 2, cb = (b + kWide) >> 2;
    int16_t& slot = cache_[(size_t(cr) * kCells + size_t(cg)) * kCells + size_t(cb)];
    if (slot < 0) slot = int16_t(Search(cr * 4 - kWide + 2, cg * 4 - kWide + 2, cb * 4 - kWide + 2));
    return slot;
  }
  int Search(int r, int g, int b) const {
    if (cand_.empty()) return 0;
    const int n = int(cand_.size());
    int hi = int(std::lower_bound(green_.begin(), green_.end(), g < 0 ? 0 : (g > 255 ? 255 : g)) - green_.begin());
    int lo = hi - 1;
    int best = cand_[size_t(hi < n ? hi : lo)], bestD = 1 << 30;
    while (lo >= 0 || hi < n) {
      if (hi < n) {
        int dg = green_[size_t(hi)] - g;
        if (dg * dg * 4 >= bestD) hi = n;
        else {
          int d = Dist(r, g, b, pal_[size_t(cand_[size_t(hi)])]);
          if (d < bestD) { bestD = d; best = cand_[size_t(hi)]; }
          ++hi;
        }
      }
      if (lo >= 0) {
        int dg = g - green_[size_t(lo)];
        if (dg * dg * 4 >= bestD) lo = -1;
        else {
          int d = Dist(r, g, b, pal_[size_t(cand_[size_t(lo)])]);
          if (d < bestD) { bestD = d; best = cand_[size_t(lo)]; }
          --lo;
        }
      }
    }
    return best;
  }

 private:
  const std::vector<uint32_t>& pal_;
  std::vector<int> cand_;
  std::vector<int> green_;
  std::vector<int16_t> cache_;
};

}  // namespace imgkit

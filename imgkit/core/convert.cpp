// Colour conversion: expansion to 24 bits and reduction to 8, 4 or 1 bits with
// a palette fitted to the image (median cut refined by k-means) or a fixed one,
// mapped by nearest colour or Floyd-Steinberg error diffusion.
#include <algorithm>
#include <cstring>

#include "imgkit/image.h"
#include "mapper.h"

namespace imgkit {

// Turns any source image into a 24-bit one or an indexed one of 8, 4 or 1 bits. ConvertColor
// drives the work and reads the source row by row as BGR bytes. Unless a fixed palette is asked
// for, ColorSet first tries to hold the image's exact colours; if they are too many, MedianCut
// fits a palette. At 1 bit the fallback is black and white on luminance. Pixels then get their
// index directly or through Diffuse, which carries each pixel's error to its neighbours.
const std::vector<uint32_t>& WindowsPalette16() {
  static const std::vector<uint32_t> p = {
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
      0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  return p;
}

// The twenty static colours of the system palette around a 6x6x6 colour cube
// and a ramp of twenty greys between the cube's greys.
const std::vector<uint32_t>& WindowsPalette256() {
  static const std::vector<uint32_t> p = [] {
    std::vector<uint32_t> v = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                               0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
    // Red runs fastest, so cube colour (r, g, b) sits at index 10 + r + 6g + 36b. With 10 entries
    // before it, 216 here, 20 greys and 10 more at the end, the table has exactly 256 entries.
    for (int b = 0; b < 6; ++b)
      for (int g = 0; g < 6; ++g)
        for (int r = 0; r < 6; ++r) v.push_back(Rgb(uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)));
    for (int i = 1; i <= 20; ++i) {
      // Splits 0..255 into 21 steps, rounded by the + 10, so the ramp runs from 12 to 243 and
      // repeats neither black nor white.
      uint8_t l = uint8_t((i * 255 + 10) / 21);
      v.push_back(Rgb(l, l, l));
    }
    for (uint32_t c : {0xFFFBF0u, 0xA0A0A4u, 0x808080u, 0xFF0000u, 0x00FF00u, 0xFFFF00u, 0x0000FFu,
                       0xFF00FFu, 0x00FFFFu, 0xFFFFFFu})
      v.push_back(c);
    return v;
  }();
  return p;
}

namespace {

// Small open-addressing set of the colours an image uses.
class ColorSet {
 public:
  // The limit must stay below the 4096 slots: probing stops only at a match or an empty slot, so a
  // full table would loop for ever on a new colour.
  explicit ColorSet(size_t limit) : limit_(limit), slots_(4096, 0) {}
  // False once more than the limit are seen.
  bool Add(uint32_t c) {
    // A slot of 0 means empty, so colours are stored plus one; otherwise black could not be told
    // from a free slot.
    uint32_t k = c + 1;
    // The top 12 bits of the 32-bit product give a start slot in 0..4095; collisions step on to
    // the next slot and wrap round.
    size_t h = (c * 2654435761u) >> 20;
    for (;; h = (h + 1) & 4095) {
      if (slots_[h] == k) return true;
      if (!slots_[h]) {
        if (colors_.size() >= limit_) return false;
        slots_[h] = k;
        colors_.push_back(c);
        return true;
      }
    }
  }
  // Gives the palette index of a colour. Works only after Sort, which fills index_; a colour that
  // was never added yields 0.
  int Find(uint32_t c) const {
    uint32_t k = c + 1;
    for (size_t h = (c * 2654435761u) >> 20;; h = (h + 1) & 4095) {
      if (slots_[h] == k) return index_[h];
      if (!slots_[h]) return 0;
    }
  }
  // Orders the colours by value and notes each one's new position beside its slot. The slots
  // themselves stay put, so lookups still probe the same way, but adding a colour afterwards would
  // leave index_ out of date.
  void Sort() {
    std::sort(colors_.begin(), colors_.end());
    index_.assign(slots_.size(), 0);
    for (size_t i = 0; i < colors_.size(); ++i) {
      uint32_t c = colors_[i];
      for (size_t h = (c * 2654435761u) >> 20;; h = (h + 1) & 4095)
        if (slots_[h] == c + 1) { index_[h] = int(i); break; }
    }
  }
  const std::vector<uint32_t>& colors() const { return colors_; }

 private:
  size_t limit_;
  std::vector<uint32_t> slots_;
  std::vector<int> index_;
  std::vector<uint32_t> colors_;
};

struct Bin {
  float c[3];  // mean red, green, blue
  uint32_t count;
};

// A half-open range of bins. The boxes never overlap, so one box's range can be sorted without
// disturbing another's.
struct Box {
  size_t begin, end;
  double score;
  int axis;
};

// Scores a box by its weighted squared spread and picks the axis that adds most to it. The box
// must hold at least one bin, because n is a divisor.
void Measure(const std::vector<Bin>& bins, Box& box) {
  double n = 0, s[3] = {0, 0, 0}, q[3] = {0, 0, 0};
  for (size_t i = box.begin; i < box.end; ++i) {
    const Bin& b = bins[i];
    n += b.count;
    for (int a = 0; a < 3; ++a) {
      s[a] += double(b.c[a]) * b.count;
      q[a] += double(b.c[a]) * b.c[a] * b.count;
    }
  }
  box.score = 0;
  box.axis = 0;
  double best = -1;
  const double weight[3] = {3, 4, 2};
  for (int a = 0; a < 3; ++a) {
    // Sum of squared deviations from the mean, without a second pass. Two pixels with green 0 and
    // 10 give (100 - 10 * 10 / 2) * 4 = 200.
    double var = (q[a] - s[a] * s[a] / n) * weight[a];
    box.score += var;
    if (var > best) { best = var; box.axis = a; }
  }
  // A single bin cannot be split, and rounding may leave it a tiny score, so it is forced to 0 to
  // keep it from being picked.
  if (box.end - box.begin < 2) box.score = 0;
}

std::vector<uint32_t> MedianCut(const Image& src, int colors) {
  // Colours binned at 6 bits per channel, with the mean of each bin.
  std::vector<Bin> bins;
  std::vector<uint8_t> bgr(size_t(src.width) * 3);
  const uint64_t pixels = uint64_t(src.width) * uint64_t(src.height);
  if (pixels >= (1u << 16)) {
    const size_t kBins = 1 << 18;
    std::vector<uint32_t> count(kBins, 0);
    std::vector<uint64_t> sum(kBins * 3, 0);
    for (int32_t y = 0; y < src.height; ++y) {
      RowToBgr(src, y, bgr.data());
      const uint8_t* p = bgr.data();
      for (int32_t x = 0; x < src.width; ++x, p += 3) {
        // Six top bits per channel, red highest: (255, 128, 0) gives 63 << 12 | 32 << 6 | 0 =
        // 260096.
        size_t k = (size_t(p[2] >> 2) << 12) | (size_t(p[1] >> 2) << 6) | (p[0] >> 2);
        ++count[k];
        sum[k * 3] += p[2];
        sum[k * 3 + 1] += p[1];
        sum[k * 3 + 2] += p[0];
      }
    }
    for (size_t k = 0; k < kBins; ++k)
      if (count[k]) {
        float n = float(count[k]);
        bins.push_back({{float(sum[k * 3]) / n, float(sum[k * 3 + 1]) / n, float(sum[k * 3 + 2]) / n}, count[k]});
      }
  } else {
    // Few pixels: sort them by bin instead of a dense table.
    std::vector<uint64_t> keyed;
    keyed.reserve(size_t(pixels));
    for (int32_t y = 0; y < src.height; ++y) {
      RowToBgr(src, y, bgr.data());
      const uint8_t* p = bgr.data();
      for (int32_t x = 0; x < src.width; ++x, p += 3) {
        uint64_t k = (uint64_t(p[2] >> 2) << 12) | (uint64_t(p[1] >> 2) << 6) | (p[0] >> 2);
        // The bin number sits above the 24 colour bits, so sorting brings each bin's pixels
        // together and yields the bins in the same order as the dense table.
        keyed.push_back(k << 24 | uint64_t(Rgb(p[2], p[1], p[0])));
      }
    }
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 0; i < keyed.size();) {
      size_t j = i;
      double s[3] = {0, 0, 0};
      for (; j < keyed.size() && (keyed[j] >> 24) == (keyed[i] >> 24); ++j) {
        uint32_t c = uint32_t(keyed[j] & 0xFFFFFF);
        s[0] += RedOf(c); s[1] += GreenOf(c); s[2] += BlueOf(c);
      }
      double n = double(j - i);
      bins.push_back({{float(s[0] / n), float(s[1] / n), float(s[2] / n)}, uint32_t(j - i)});
      i = j;
    }
  }

  std::vector<Box> boxes;
  Box all{0, bins.size(), 0, 0};
  Measure(bins, all);
  boxes.push_back(all);
  // Splits the box with the largest score until there are enough boxes. It stops early when no box
  // has any spread left, so the palette may be smaller than asked.
  while (int(boxes.size()) < colors) {
    size_t pick = 0;
    for (size_t i = 1; i < boxes.size(); ++i)
      if (boxes[i].score > boxes[pick].score) pick = i;
    Box b = boxes[pick];
    if (b.score <= 0) break;
    const int a = b.axis;
    std::sort(bins.begin() + long(b.begin), bins.begin() + long(b.end),
              [a](const Bin& l, const Bin& r) { return l.c[a] < r.c[a]; });
    uint64_t total = 0, run = 0;
    for (size_t i = b.begin; i < b.end; ++i) total += bins[i].count;
    // Cuts at the weighted median along the axis. Counts 1, 1, 6, 1 total 9; the running sum
    // reaches half at the third bin, leaving three bins and one. The loop stops short of the last
    // bin, so neither half is ever empty.
    size_t cut = b.begin + 1;
    for (size_t i = b.begin; i + 1 < b.end; ++i) {
      run += bins[i].count;
      cut = i + 1;
      if (run * 2 >= total) break;
    }
    Box lo{b.begin, cut, 0, 0}, hi{cut, b.end, 0, 0};
    Measure(bins, lo);
    Measure(bins, hi);
    boxes[pick] = lo;
    boxes.push_back(hi);
  }

  // Box means, then k-means refinement over the bins.
  std::vector<double> centre(boxes.size() * 3);
  for (size_t i = 0; i < boxes.size(); ++i) {
    double n = 0, s[3] = {0, 0, 0};
    for (size_t j = boxes[i].begin; j < boxes[i].end; ++j) {
      n += bins[j].count;
      for (int a = 0; a < 3; ++a) s[a] += double(bins[j].c[a]) * bins[j].count;
    }
    for (int a = 0; a < 3; ++a) centre[i * 3 + a] = s[a] / n;
  }
  const size_t k = boxes.size();
  // Each pass assigns every bin to its nearest centre, then moves the centres to the means of
  // their bins. A lone centre is already the mean of everything.
  for (int iter = 0; iter < 2 && k > 1; ++iter) {
    std::vector<double> acc(k * 4, 0);
    for (const Bin& b : bins) {
      size_t best = 0;
      double bestD = 1e30;
      for (size_t i = 0; i < k; ++i) {
        double dr = b.c[0] - centre[i * 3], dg = b.c[1] - centre[i * 3 + 1], db = b.c[2] - centre[i * 3 + 2];
        // Same channel weights as in Measure, so splitting and refining judge distance alike.
        double d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (d < bestD) { bestD = d; best = i; }
      }
      for (int a = 0; a < 3; ++a) acc[best * 4 + a] += double(b.c[a]) * b.count;
      acc[best * 4 + 3] += b.count;
    }
    // A centre that attracted no bin stays where it is, which also avoids dividing by zero.
    for (size_t i = 0; i < k; ++i)
      if (acc[i * 4 + 3] > 0)
        for (int a = 0; a < 3; ++a) centre[i * 3 + a] = acc[i * 4 + a] / acc[i * 4 + 3];
  }
  std::vector<uint32_t> pal;
  for (size_t i = 0; i < k; ++i) {
    auto ch = [&](int a) { return uint8_t(std::min(255.0, std::max(0.0, centre[i * 3 + a] + 0.5))); };
    pal.push_back(Rgb(ch(0), ch(1), ch(2)));
  }
  std::sort(pal.begin(), pal.end());
  // Centres that round to the same colour are merged; unique only drops neighbours, hence the sort
  // before it.
  pal.erase(std::unique(pal.begin(), pal.end()), pal.end());
  return pal;
}

constexpr int kWide = Mapper::kWide;

// Floyd-Steinberg on serpentine rows; errors kept in sixteenths.
template <class Pick>
void Diffuse(const Image& src, Image& out, int channels, Pick pick) {
  const int32_t w = src.width;
  // One spare column on each side lets the edge pixels spread their error without bounds tests;
  // what lands there is never read.
  std::vector<int> cur(size_t(w + 2) * 3, 0), next(size_t(w + 2) * 3, 0);
  std::vector<uint8_t> bgr(size_t(w) * 3);
  for (int32_t y = 0; y < src.height; ++y) {
    RowToBgr(src, y, bgr.data());
    uint8_t* o = out.row(y);
    const bool rtl = y & 1;
    const int dir = rtl ? -1 : 1;
    // After the swap this buffer still holds the errors of the row just finished.
    std::fill(next.begin(), next.end(), 0);
    for (int32_t i = 0; i < w; ++i) {
      const int32_t x = rtl ? w - 1 - i : i;
      int* e = &cur[size_t(x + 1) * 3];
      // Values may run past 0..255 (within kWide), so that a colour that the
      // palette only reaches by mixing far entries keeps its average.
      int wide[3];
      for (int c = 0; c < channels; ++c) {
        int err = e[c];
        // Rounds the sixteenths symmetrically about zero, so 8 becomes 1 and -8 becomes -1 and no
        // drift builds up. Index 2 - c turns BGR into red, green, blue order; with one channel the
        // first byte is read.
        int t = bgr[size_t(x) * 3 + (channels == 1 ? 0 : 2 - c)] + (err >= 0 ? (err + 8) >> 4 : -((-err + 8) >> 4));
        wide[c] = t < -kWide ? -kWide : (t > 255 + kWide ? 255 + kWide : t);
      }
      uint32_t got;
      int idx = pick(wide, got);
      SetIndexAt(o, out.bpp, x, idx);
      const int q[3] = {RedOf(got), GreenOf(got), BlueOf(got)};
      for (int c = 0; c < channels; ++c) {
        // The error is taken from the clamped value, so it cannot grow without bound. The shares
        // 7, 3, 5 and 1 add up to 16, and dir mirrors them on rows that run right to left.
        int d = wide[c] - q[c];
        cur[size_t(x + 1 + dir) * 3 + c] += d * 7;
        next[size_t(x + 1 - dir) * 3 + c] += d * 3;
        next[size_t(x + 1) * 3 + c] += d * 5;
        next[size_t(x + 1 + dir) * 3 + c] += d;
      }
    }
    cur.swap(next);
  }
}

}  // namespace

// The result is built in a local image and moved to out only on success. A false return leaves out
// untouched, and src and out may be the same object.
bool ConvertColor(const Image& src, int bpp, bool fixedPalette, bool dither, Image& out) {
  if (src.width <= 0 || src.height <= 0) return false;
  Image img;
  if (bpp == 24) {
    if (!Allocate(img, src.width, src.height, 24)) return false;
    for (int32_t y = 0; y < src.height; ++y) RowToBgr(src, y, img.row(y));
  } else if (bpp == 8 || bpp == 4 || bpp == 1) {
    if (!Allocate(img, src.width, src.height, bpp)) return false;
    const size_t colors = size_t(1) << bpp;
    std::vector<uint8_t> bgr(size_t(src.width) * 3);

    // Optimised palette: the image's own colours when they fit.
    if (!fixedPalette) {
      ColorSet set(colors);
      // Scanning ends at the first colour too many, for instance the 17th at 4 bits.
      bool fits = true;
      for (int32_t y = 0; y < src.height && fits; ++y) {
        RowToBgr(src, y, bgr.data());
        for (int32_t x = 0; x < src.width && fits; ++x)
          fits = set.Add(Rgb(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]));
      }
      // Every pixel has an exact entry here, so dither makes no difference.
      if (fits) {
        set.Sort();
        img.palette = set.colors();
        for (int32_t y = 0; y < src.height; ++y) {
          RowToBgr(src, y, bgr.data());
          uint8_t* o = img.row(y);
          for (int32_t x = 0; x < src.width; ++x)
            SetIndexAt(o, bpp, x, set.Find(Rgb(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x])));
        }
        img.xPelsPerMeter = src.xPelsPerMeter;
        img.yPelsPerMeter = src.yPelsPerMeter;
        out = std::move(img);
        return true;
      }
    }

    if (bpp == 1) {
      // Black and white on luminance.
      img.palette = {0x000000, 0xFFFFFF};
      Image lum;
      if (!Allocate(lum, src.width, src.height, 24)) return false;
      for (int32_t y = 0; y < src.height; ++y) {
        RowToBgr(src, y, bgr.data());
        uint8_t* l = lum.row(y);
        for (int32_t x = 0; x < src.width; ++x) {
          const uint8_t* p = &bgr[size_t(x) * 3];
          // The weights add up to 1000 and 500 rounds, so white stays 255 and pure red becomes 76.
          // Only the first byte of each triple is set, the one Diffuse reads for a single channel.
          l[3 * x] = uint8_t((p[2] * 299 + p[1] * 587 + p[0] * 114 + 500) / 1000);
        }
      }
      if (dither) {
        Diffuse(lum, img, 1, [](const int* v, uint32_t& got) {
          int i = v[0] >= 128;
          got = i ? 0xFFFFFF : 0;
          return i;
        });
      } else {
        for (int32_t y = 0; y < src.height; ++y) {
          const uint8_t* l = lum.row(y);
          uint8_t* o = img.row(y);
          for (int32_t x = 0; x < src.width; ++x) SetIndexAt(o, 1, x, l[3 * x] >= 128);
        }
      }
    } else {
      bool greyOnly = false;
      if (fixedPalette) {
        img.palette = bpp == 8 ? WindowsPalette256() : WindowsPalette16();
        greyOnly = IsGreyImage(src);
      } else {
        img.palette = MedianCut(src, int(colors));
      }
      Mapper map(img.palette, greyOnly, uint64_t(src.width) * uint64_t(src.height));
      const std::vector<uint32_t>& pal = img.palette;
      if (dither) {
        // Reports the very entry whose index is written, so the error passed on matches the pixel
        // as it will be shown.
        Diffuse(src, img, 3, [&](const int* v, uint32_t& got) {
          int i = map(v[0], v[1], v[2]);
          got = pal[size_t(i)];
          return i;
        });
      } else {
        for (int32_t y = 0; y < src.height; ++y) {
          RowToBgr(src, y, bgr.data());
          uint8_t* o = img.row(y);
          for (int32_t x = 0; x < src.width; ++x)
            SetIndexAt(o, bpp, x, map(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]));
        }
      }
    }
  } else {
    return false;
  }
  img.xPelsPerMeter = src.xPelsPerMeter;
  img.yPelsPerMeter = src.yPelsPerMeter;
  out = std::move(img);
  return true;
}

}  // namespace imgkit

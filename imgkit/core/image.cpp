/*
 * Sizes, allocates and classifies images, and reads their rows in one common form. Allocate
 * validates the format and sets default channel masks. RowToBgr then turns a row of any supported
 * depth into BGR bytes, going through the palette or the masks where needed, so that callers such
 * as IsGreyImage need not handle each direct-colour layout themselves.
 */
#include "imgkit/image.h"

#include <cstring>

namespace imgkit {

size_t StrideFor(int32_t width, int bpp) {
  // Rounds a row up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, so 3 words or 12
  // bytes. The 64-bit product keeps wide rows from overflowing; width must not be negative.
  return ((uint64_t(width) * uint64_t(bpp) + 31) / 32) * 4;
}

// Tells whether the masks differ from the defaults for the depth. The values must match those in
// SetDefaultMasks, and RowToBgr relies on the answer for its plain 32-bit copy.
bool Image::needsBitfields() const {
  if (bpp == 16) return !(masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F);
  if (bpp == 32) return !(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF);
  return false;
}

void SetDefaultMasks(Image& img) {
  if (img.bpp == 16) {
    img.masks[0] = 0x7C00; img.masks[1] = 0x03E0; img.masks[2] = 0x001F;
  } else if (img.bpp == 32) {
    img.masks[0] = 0xFF0000; img.masks[1] = 0xFF00; img.masks[2] = 0xFF;
  } else {
    img.masks[0] = img.masks[1] = img.masks[2] = 0;
  }
}

// All checks come before the first write, so a refused request leaves img as it was. Pixels start
// at zero. For indexed depths the palette is not touched, and the caller has to set it.
bool Allocate(Image& img, int32_t width, int32_t height, int bpp) {
  if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  uint64_t bytes = uint64_t(StrideFor(width, bpp)) * uint64_t(height);
  if (bytes > kMaxPixelBytes) return false;
  img.width = width;
  img.height = height;
  img.bpp = bpp;
  SetDefaultMasks(img);
  img.bits.assign(size_t(bytes), 0);
  if (bpp > 8) img.palette.clear();
  return true;
}

bool PaletteIsGrey(const Image& img) {
  // An empty palette does not count as grey.
  if (!img.indexed() || img.palette.empty()) return false;
  for (uint32_t c : img.palette)
    if (!IsGreyColor(c)) return false;
  return true;
}

int ColorTypeOf(const Image& img) {
  switch (img.bpp) {
    case 1: return kColorMono;
    case 4: return PaletteIsGrey(img) ? kColor16Grey : kColor16;
    case 8: return PaletteIsGrey(img) ? kColor256Grey : kColor256;
    case 16: return kColor16Bit;
    case 32: return kColor32Bit;
    default: return kColor24;
  }
}

namespace {

struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int width = 0;
  uint8_t scale(uint32_t px) const {
    if (!width) return 0;
    uint32_t v = (px & mask) >> shift;
    // Wide channels lose their low bits: 1023 in 10 bits becomes 255.
    if (width >= 8) return uint8_t(v >> (width - 8));
    uint32_t max = (1u << width) - 1;
    // Stretches narrow channels over the full 0..255 with rounding: 16 in 5 bits gives (4080 + 15)
    // / 31 = 132, and 31 gives 255.
    return uint8_t((v * 255 + max / 2) / max);
  }
};

// Finds the lowest set bit and the length of the run above it: 0x07E0 gives shift 5 and width 6.
Channel MakeChannel(uint32_t mask) {
  Channel c;
  c.mask = mask;
  // Without a set bit the search for the shift would never find its end; width 0 makes scale
  // return 0.
  if (!mask) return c;
  while (!((mask >> c.shift) & 1)) ++c.shift;
  while (c.shift + c.width < 32 && ((mask >> (c.shift + c.width)) & 1)) ++c.width;
  return c;
}

}  // namespace

// bgr needs room for three bytes per pixel. Row padding is not copied.
void RowToBgr(const Image& img, int32_t y, uint8_t* bgr) {
  const uint8_t* s = img.row(y);
  const int32_t w = img.width;
  switch (img.bpp) {
    case 24:
      std::memcpy(bgr, s, size_t(w) * 3);
      return;
    case 1:
    case 4:
    case 8: {
      const uint32_t* pal = img.palette.data();
      const int n = int(img.palette.size());
      for (int32_t x = 0; x < w; ++x) {
        int i = IndexAt(s, img.bpp, x);
        // Indices beyond a short palette read as black instead of running past its end.
        uint32_t c = i < n ? pal[i] : 0;
        bgr[0] = BlueOf(c); bgr[1] = GreenOf(c); bgr[2] = RedOf(c);
        bgr += 3;
      }
      return;
    }
    case 16: {
      Channel r = MakeChannel(img.masks[0]), g = MakeChannel(img.masks[1]), b = MakeChannel(img.masks[2]);
      for (int32_t x = 0; x < w; ++x) {
        uint32_t px = uint32_t(s[2 * x]) | (uint32_t(s[2 * x + 1]) << 8);
        bgr[0] = b.scale(px); bgr[1] = g.scale(px); bgr[2] = r.scale(px);
        bgr += 3;
      }
      return;
    }
    case 32: {
      if (!img.needsBitfields()) {
        for (int32_t x = 0; x < w; ++x) {
          bgr[0] = s[4 * x]; bgr[1] = s[4 * x + 1]; bgr[2] = s[4 * x + 2];
          bgr += 3;
        }
        return;
      }
      Channel r = MakeChannel(img.masks[0]), g = MakeChannel(img.masks[1]), b = MakeChannel(img.masks[2]);
      for (int32_t x = 0; x < w; ++x) {
        uint32_t px;
        std::memcpy(&px, s + 4 * x, 4);
        bgr[0] = b.scale(px); bgr[1] = g.scale(px); bgr[2] = r.scale(px);
        bgr += 3;
      }
      return;
    }
  }
}

bool IsGreyImage(const Image& img) {
  if (img.indexed()) {
    // Only the entries the pixels use matter.
    std::vector<bool> used(size_t(1) << img.bpp, false);
    for (int32_t y = 0; y < img.height; ++y) {
      const uint8_t* r = img.row(y);
      for (int32_t x = 0; x < img.width; ++x) used[size_t(IndexAt(r, img.bpp, x))] = true;
    }
    // Used indices without a palette entry are skipped, in line with RowToBgr, which shows them as
    // black and so as grey.
    for (size_t i = 0; i < used.size(); ++i)
      if (used[i] && i < img.palette.size() && !IsGreyColor(img.palette[i])) return false;
    return true;
  }
  std::vector<uint8_t> bgr(size_t(img.width) * 3);
  for (int32_t y = 0; y < img.height; ++y) {
    RowToBgr(img, y, bgr.data());
    for (int32_t x = 0; x < img.width; ++x)
      if (bgr[3 * x] != bgr[3 * x + 1] || bgr[3 * x + 1] != bgr[3 * x + 2]) return false;
  }
  return true;
}

}  // namespace imgkit

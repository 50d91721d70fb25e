// Portable image model of the imaging kit: a DIB in memory, its colour-type
// code, BMP/DIB and JPEG reading and writing and the pixel operations. No
// platform code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace imgkit {

// Limits that keep a lying header from exhausting memory.
constexpr int32_t kMaxDimension = 32767;
constexpr uint64_t kMaxPixelBytes = 256ull << 20;

enum : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3 };

// Colour-type codes reported by ImgKitImageInfo.
enum ColorType : int {
  kColorMono = 0,       // 1 bit per pixel
  kColor16Grey = 1,     // 4 bits per pixel, every palette entry grey
  kColor16 = 2,         // 4 bits per pixel, colour palette
  kColor256 = 3,        // 8 bits per pixel, colour palette
  kColor256Grey = 4,    // 8 bits per pixel, every palette entry grey
  kColor24 = 5,         // 24 bits per pixel
  kColor16Bit = 6,      // 16 bits per pixel (5-5-5 or bit fields)
  kColor32Bit = 7,      // 32 bits per pixel
};

inline uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }
inline uint8_t RedOf(uint32_t c) { return uint8_t(c >> 16); }
inline uint8_t GreenOf(uint32_t c) { return uint8_t(c >> 8); }
inline uint8_t BlueOf(uint32_t c) { return uint8_t(c); }
inline bool IsGreyColor(uint32_t c) { return RedOf(c) == GreenOf(c) && GreenOf(c) == BlueOf(c); }

size_t StrideFor(int32_t width, int bpp);

struct Image {
  int32_t width = 0;
  int32_t height = 0;
  int bpp = 0;                     // 1, 4, 8, 16, 24 or 32
  std::vector<uint32_t> palette;   // 0x00RRGGBB; 1..2^bpp entries for 1, 4 and 8 bits
  uint32_t masks[3] = {0, 0, 0};   // red, green, blue masks for 16 and 32 bits
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  std::vector<uint8_t> bits;       // rows bottom-up, each StrideFor(width, bpp) bytes

  size_t stride() const { return StrideFor(width, bpp); }
  // Row y counted from the top of the picture.
  const uint8_t* row(int32_t y) const { return bits.data() + size_t(height - 1 - y) * stride(); }
  uint8_t* row(int32_t y) { return bits.data() + size_t(height - 1 - y) * stride(); }
  bool indexed() const { return bpp <= 8; }
  // Masks other than the plain 5-5-5 / 8-8-8 layout are written as bit fields.
  bool needsBitfields() const;
};

// Sets the size and format and zero-fills the rows; false when over the limits.
bool Allocate(Image& img, int32_t width, int32_t height, int bpp);
void SetDefaultMasks(Image& img);

int ColorTypeOf(const Image& img);
bool PaletteIsGrey(const Image& img);

// One row (from the top) as blue-green-red triples, width * 3 bytes.
void RowToBgr(const Image& img, int32_t y, uint8_t* bgr);
// Palette index of pixel x of a row of an indexed image.
inline int IndexAt(const uint8_t* row, int bpp, int32_t x) {
  switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}
inline void SetIndexAt(uint8_t* row, int bpp, int32_t x, int v) {
  switch (bpp) {
    case 1: {
      uint8_t m = uint8_t(0x80 >> (x & 7));
      row[x >> 3] = v ? (row[x >> 3] | m) : (row[x >> 3] & ~m);
      break;
    }
    case 4:
      if (x & 1) row[x >> 1] = (row[x >> 1] & 0xF0) | (v & 15);
      else row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | (v << 4));
      break;
    default: row[x] = uint8_t(v);
  }
}

// ---- DIB and BMP -----------------------------------------------------------

// A packed DIB (info header, colour table or masks, rows) as a kit image holds
// it or as the clipboard gives it. Accepts every header the BMP reader does.
bool ParseDib(const uint8_t* data, size_t size, Image& out);
// A BMP file (file header first).
bool ParseBmpFile(const uint8_t* data, size_t size, Image& out);

// The canonical packed DIB: 40-byte header, colour table (or three masks),
// bottom-up rows, biSizeImage set.
size_t PackedDibSize(const Image& img);
void WritePackedDib(const Image& img, uint8_t* out);
std::vector<uint8_t> ToPackedDib(const Image& img);
std::vector<uint8_t> ToBmpFile(const Image& img);

// ---- JPEG (libjpeg-turbo) ---------------------------------------------------

// Baseline or progressive JPEG: grey gives 8 bits with a grey palette (colour
// type 4), YCbCr, RGB, CMYK and YCCK give 24 bits. False for anything else, an
// error, a file whose pixel data is cut or broken, or an image over the limits.
bool DecodeJpeg(const uint8_t* data, size_t size, Image& out);
// Where DecodeJpegTo puts the pixels: told the image's size, bits per pixel
// and palette (bits left empty), returns room for its rows, bottom-up,
// format.stride() bytes each, or null to give up. Must not throw.
class JpegTarget {
 public:
  virtual uint8_t* Rows(const Image& format) = 0;

 protected:
  ~JpegTarget() = default;
};
// DecodeJpeg into the target's memory. The rows are complete only when it
// returns true.
bool DecodeJpegTo(const uint8_t* data, size_t size, JpegTarget& target);
// Baseline JPEG at quality 1..100 (clamped) from colour types 4 to 7: one
// grey component for type 4, YCbCr 4:2:0 for the others.
bool EncodeJpeg(const Image& img, int quality, std::vector<uint8_t>& out);
// The same from rows in the caller's memory, bottom-up, stride bytes apart:
// 8-bit grey levels (one grey component) or 24-bit BGR.
bool EncodeJpegRows(int32_t width, int32_t height, bool grey, const uint8_t* bits, size_t stride, int quality,
                    std::vector<uint8_t>& out);

// ---- Pixel operations ------------------------------------------------------

// To 24, 8, 4 or 1 bits per pixel. fixedPalette: the Windows palette (or black
// and white) instead of one fitted to the image; dither: Floyd-Steinberg error
// diffusion instead of nearest colour. False for another bit count.
bool ConvertColor(const Image& src, int bpp, bool fixedPalette, bool dither, Image& out);
// Any size to any size: area averaging when shrinking, bilinear when enlarging.
// Indexed images keep their palette; 16- and 32-bit images become 24-bit.
bool Resize(const Image& src, int32_t width, int32_t height, Image& out);
// Inclusive rectangle in top-down pixel coordinates, clipped to the image;
// false when nothing of it lies inside.
bool RectCut(const Image& src, int32_t left, int32_t top, int32_t right, int32_t bottom, Image& out);
// Full-colour or grey pixel rows for an encoder: 8 bits grey (colour type 4)
// or 24 bits BGR, top-down, tightly packed.
bool IsGreyImage(const Image& img);

// Fixed palettes.
const std::vector<uint32_t>& WindowsPalette16();
const std::vector<uint32_t>& WindowsPalette256();

}  // namespace imgkit

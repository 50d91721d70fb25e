// BMP and packed-DIB reading and writing. Every size read from a header is
// checked against the bytes that are really there before anything is allocated.
#include <cstring>

#include "imgkit/image.h"

namespace imgkit {
namespace {

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Reading byte by byte works at any alignment and host byte order; the casts keep the top byte
// from being shifted into the sign bit of an int.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24); }

bool IsWindowsInfoSize(uint32_t hs) { return hs == 40 || hs == 52 || hs == 56 || hs == 108 || hs == 124; }

// RLE output may be far larger than its input, but not without bound.
constexpr uint64_t kRleSlack = 16ull << 20;
// The allowed output is input * 4096 + 16 MiB: 1000 bytes of RLE data may claim up to 20873216
// bytes of pixels. Some allowance is needed because a short stream may legally leave most rows
// unwritten.
constexpr uint64_t kRleRatio = 4096;

// Each step reads a byte pair. A nonzero first byte repeats the second, so in RLE4 the pair 5,
// 0x12 gives 1 2 1 2 1. A zero first byte is an escape: 0 ends the row, 1 ends the picture, 2
// moves the position, and 3 or more copies that many literal pixels. Skipped pixels keep what
// Allocate left in them.
void DecodeRle(const uint8_t* p, const uint8_t* end, int bpp, Image& img) {
  const int32_t w = img.width, h = img.height;
  const size_t stride = img.stride();
  int32_t x = 0, y = 0;  // y counts rows from the bottom, as the file does
  // Pixels outside the picture are dropped and x stops at w, so an overlong run can neither write
  // past its row nor spill into the next.
  auto put = [&](int v) {
    if (x < w && y < h) {
      uint8_t* row = img.bits.data() + size_t(y) * stride;
      if (bpp == 8) row[x] = uint8_t(v);
      else SetIndexAt(row, 4, x, v);
    }
    if (x < w) ++x;
  };
  while (end - p >= 2 && y < h) {
    int n = p[0], c = p[1];
    p += 2;
    if (n) {
      if (x >= w) continue;
      for (int i = 0; i < n && x < w; ++i) put(bpp == 8 ? c : ((i & 1) ? (c & 15) : (c >> 4)));
    } else if (c == 0) {
      x = 0;
      ++y;
    } else if (c == 1) {
      break;
    } else if (c == 2) {
      if (end - p < 2) break;
      x += p[0];
      // Clamped for put; y needs no clamp, because y >= h ends the loop.
      if (x > w) x = w;
      y += p[1];
      p += 2;
    } else {
      size_t bytes = bpp == 8 ? size_t(c) : size_t(c + 1) / 2;
      size_t have = size_t(end - p);
      size_t use = bytes < have ? bytes : have;
      for (int i = 0; i < c; ++i) {
        size_t at = bpp == 8 ? size_t(i) : size_t(i) / 2;
        if (at >= use) break;
        put(bpp == 8 ? p[at] : ((i & 1) ? (p[at] & 15) : (p[at] >> 4)));
      }
      // Literals cut off by the end of the data are drawn as far as they go, then decoding stops.
      if (use < bytes) break;
      // Literal data is padded to an even length: 5 RLE4 pixels take 3 bytes and p moves by 4. If
      // the last padding byte is absent, p lands past end.
      p += (bytes + 1) & ~size_t(1);
      if (p > end) break;
    }
  }
}

// Replaces palette indices beyond the colour table by 0.
void ClampIndices(Image& img) {
  const int n = int(img.palette.size());
  // A full table covers every possible index. A shorter one does not: with 100 entries at 8 bits,
  // indices 100 to 255 become 0. The table must hold at least one entry, which Decode ensures.
  if (n >= (1 << img.bpp)) return;
  for (int32_t y = 0; y < img.height; ++y) {
    uint8_t* r = img.row(y);
    for (int32_t x = 0; x < img.width; ++x)
      if (IndexAt(r, img.bpp, x) >= n) SetIndexAt(r, img.bpp, x, 0);
  }
}

// d..d+n starts at the info header; pixelOffset is where the file header says
// the rows start (relative to d), 0 when unknown.
bool Decode(const uint8_t* d, size_t n, uint64_t pixelOffset, Image& out) {
  if (n < 12) return false;
  const uint32_t hs = U32(d);
  int64_t width, height;
  int bpp;
  uint32_t compression = kBiRgb, clrUsed = 0;
  int32_t xppm = 0, yppm = 0;
  uint32_t masks[3] = {0, 0, 0};
  bool haveMasks = false;
  size_t entrySize = 4, tableStart = hs;
  bool core = false;
  if (hs == 12) {
    core = true;
    // The 12-byte header has unsigned 16-bit sizes, so such a picture cannot be top-down.
    width = U16(d + 4);
    height = U16(d + 6);
    bpp = U16(d + 10);
    entrySize = 3;
  } else if (hs >= 16 && hs <= 124 && (IsWindowsInfoSize(hs) || hs <= 64)) {
    if (n < hs) return false;
    const bool windows = IsWindowsInfoSize(hs);
    // Sign-extended into 64 bits, so that negating the most negative height below cannot overflow.
    width = int32_t(U32(d + 4));
    height = int32_t(U32(d + 8));
    bpp = U16(d + 14);
    // Short headers end before some fields; those keep the defaults set above.
    if (hs >= 20) compression = U32(d + 16);
    if (hs >= 32) { xppm = int32_t(U32(d + 24)); yppm = int32_t(U32(d + 28)); }
    if (hs >= 36) clrUsed = U32(d + 32);
    if (compression == kBiBitfields || compression == 6) {
      if (!windows) return false;  // OS/2 Huffman and RLE24 are not read
      size_t need = compression == 6 ? 16 : 12;
      // The masks lie inside a long header, or else between the header and the colour table. With
      // a 40-byte header and three masks the table starts at 52.
      if (hs >= 40 + need) {
        for (int i = 0; i < 3; ++i) masks[i] = U32(d + 40 + 4 * i);
      } else {
        if (n < hs + need) return false;
        for (int i = 0; i < 3; ++i) masks[i] = U32(d + hs + 4 * i);
        tableStart = hs + need;
      }
      haveMasks = true;
      // Both mask layouts continue as one value, so the checks below need a single case.
      compression = kBiBitfields;
    }
  } else {
    return false;
  }

  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) return false;
  switch (compression) {
    case kBiRgb: break;
    case kBiRle8: if (bpp != 8 || topDown) return false; break;
    case kBiRle4: if (bpp != 4 || topDown) return false; break;
    case kBiBitfields: if (bpp != 16 && bpp != 32) return false; break;
    default: return false;
  }

  const bool indexed = bpp <= 8;
  const uint64_t maxEntries = indexed ? (1u << bpp) : 0;
  // A count of 0 means a full table. A direct-colour file may declare a table too; it is not
  // loaded, but its bytes are skipped to find the pixels.
  const uint64_t declared = core ? maxEntries : (clrUsed ? clrUsed : maxEntries);
  const uint64_t tableEnd = uint64_t(tableStart) + declared * entrySize;
  // An offset that points into the header or beyond the data is ignored, and the rows are taken to
  // follow the table.
  uint64_t pixelStart = (pixelOffset >= tableStart && pixelOffset < n) ? pixelOffset : tableEnd;
  if (pixelStart >= n) return false;
  uint64_t entries = indexed ? (declared < maxEntries ? declared : maxEntries) : 0;
  uint64_t room = (pixelStart - tableStart) / entrySize;
  // The pixel start may cut the table short: table at 40 and pixels at 400 leave room for 90
  // four-byte entries, whatever the header declares. This also keeps the palette reads inside the
  // data.
  if (entries > room) entries = room;
  if (indexed && entries == 0) return false;

  const uint64_t stride = StrideFor(int32_t(width), bpp);
  const uint64_t avail = n - pixelStart;
  if (stride * uint64_t(height) > kMaxPixelBytes) return false;
  if (compression == kBiRgb || compression == kBiBitfields) {
    // The last row may lack its padding: 11 x 5 at 24 bits needs 4 * 36 + 33 = 177 bytes, not 180.
    const uint64_t lastRow = (uint64_t(width) * bpp + 7) / 8;
    if ((uint64_t(height) - 1) * stride + lastRow > avail) return false;
  } else if (stride * uint64_t(height) > avail * kRleRatio + kRleSlack) {
    return false;
  }

  Image img;
  if (!Allocate(img, int32_t(width), int32_t(height), bpp)) return false;
  img.xPelsPerMeter = xppm;
  img.yPelsPerMeter = yppm;
  if (haveMasks) std::memcpy(img.masks, masks, sizeof masks);
  img.palette.resize(size_t(entries));
  for (uint64_t i = 0; i < entries; ++i) {
    const uint8_t* e = d + tableStart + i * entrySize;
    img.palette[size_t(i)] = Rgb(e[2], e[1], e[0]);
  }

  const uint8_t* px = d + pixelStart;
  if (compression == kBiRle8 || compression == kBiRle4) {
    DecodeRle(px, px + avail, bpp, img);
  } else {
    for (int64_t r = 0; r < height; ++r) {
      uint64_t left = avail - uint64_t(r) * stride;
      size_t len = size_t(left < stride ? left : stride);
      // Rows are kept bottom-up in memory, while row() counts from the top; a top-down file is
      // turned over here.
      uint8_t* dst = topDown ? img.row(int32_t(r)) : img.bits.data() + size_t(r) * stride;
      std::memcpy(dst, px + size_t(r) * stride, len);
    }
  }
  if (indexed) ClampIndices(img);
  // out is assigned only on success, so a failed read leaves the caller's image untouched.
  out = std::move(img);
  return true;
}

size_t TableBytes(const Image& img) {
  if (img.indexed()) return img.palette.size() * 4;
  return img.needsBitfields() ? 12 : 0;
}

}  // namespace

bool ParseDib(const uint8_t* data, size_t size, Image& out) {
  if (!data) return false;
  return Decode(data, size, 0, out);
}

bool ParseBmpFile(const uint8_t* data, size_t size, Image& out) {
  if (!data || size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
  uint32_t off = U32(data + 10);
  // The file header counts from the start of the file, Decode from the info header: 54 becomes 40.
  // Values below 14 are passed on as unknown.
  return Decode(data + 14, size - 14, off >= 14 ? uint64_t(off) - 14 : 0, out);
}

size_t PackedDibSize(const Image& img) {
  return 40 + TableBytes(img) + img.stride() * size_t(img.height);
}

// o must have room for PackedDibSize(img) bytes. The positive height marks the rows as bottom-up,
// which matches memory, so they are copied in one block.
void WritePackedDib(const Image& img, uint8_t* o) {
  std::memset(o, 0, 40);
  const bool bf = !img.indexed() && img.needsBitfields();
  Put32(o, 40);
  Put32(o + 4, uint32_t(img.width));
  Put32(o + 8, uint32_t(img.height));
  Put16(o + 12, 1);
  Put16(o + 14, uint32_t(img.bpp));
  Put32(o + 16, bf ? kBiBitfields : kBiRgb);
  Put32(o + 20, uint32_t(img.stride() * size_t(img.height)));
  Put32(o + 24, uint32_t(img.xPelsPerMeter));
  Put32(o + 28, uint32_t(img.yPelsPerMeter));
  // The real count is written, so a palette shorter than the depth allows reads back at the same
  // length.
  Put32(o + 32, img.indexed() ? uint32_t(img.palette.size()) : 0);
  uint8_t* p = o + 40;
  if (img.indexed()) {
    for (uint32_t c : img.palette) {
      p[0] = BlueOf(c); p[1] = GreenOf(c); p[2] = RedOf(c); p[3] = 0;
      p += 4;
    }
  } else if (bf) {
    for (int i = 0; i < 3; ++i, p += 4) Put32(p, img.masks[i]);
  }
  if (!img.bits.empty()) std::memcpy(p, img.bits.data(), img.bits.size());
}

std::vector<uint8_t> ToPackedDib(const Image& img) {
  std::vector<uint8_t> v(PackedDibSize(img));
  WritePackedDib(img, v.data());
  return v;
}

std::vector<uint8_t> ToBmpFile(const Image& img) {
  const size_t dib = PackedDibSize(img);
  std::vector<uint8_t> v(14 + dib);
  v[0] = 'B';
  v[1] = 'M';
  Put32(&v[2], uint32_t(v.size()));
  // Where the pixels start: 54 for plain 24-bit, 1078 with 256 palette entries.
  Put32(&v[10], uint32_t(14 + 40 + TableBytes(img)));
  WritePackedDib(img, &v[14]);
  return v;
}

}  // namespace imgkit

// Builds BMP files of every layout the kit reads, for tests and the fuzz corpus.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace bmpbuild {

struct Layout {
  int width = 4;
  int height = 3;
  int bpp = 24;
  uint32_t compression = 0;  // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields
  bool topDown = false;
  bool core = false;         // OS/2 12-byte core header, RGBTRIPLE colour table
  int infoSize = 40;         // 40, 108, 124 or 64 (OS/2 2.x)
  uint32_t masks[3] = {0, 0, 0};
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  uint32_t clrUsed = 0;
};

inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

// One row of indices, run-length encoded as RLE8 or RLE4.
inline void EncodeRleRow(std::vector<uint8_t>& o, const std::vector<int>& row, bool four) {
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && row[i + run] == row[i] && run < 255) ++run;
    if (run >= 3 || row.size() - i < 3) {
      o.push_back(uint8_t(run));
      o.push_back(uint8_t(four ? (row[i] << 4) | row[i] : row[i]));
      i += run;
      continue;
    }
    size_t lit = 0;  // literal stretch until the next run of three
    while (i + lit < row.size() && lit < 255) {
      if (i + lit + 2 < row.size() && row[i + lit] == row[i + lit + 1] && row[i + lit] == row[i + lit + 2]) break;
      ++lit;
    }
    if (lit < 3) {
      o.push_back(uint8_t(lit));
      o.push_back(uint8_t(four ? (row[i] << 4) | (lit > 1 ? row[i + 1] : 0) : row[i]));
      if (!four) {  // RLE8 runs hold one value: emit them one by one
        o.pop_back();
        o.pop_back();
        for (size_t k = 0; k < lit; ++k) { o.push_back(1); o.push_back(uint8_t(row[i + k])); }
      }
      i += lit;
      continue;
    }
    o.push_back(0);
    o.push_back(uint8_t(lit));
    size_t start = o.size();
    for (size_t k = 0; k < lit; ++k) {
      if (four) {
        if (k % 2 == 0) o.push_back(uint8_t(row[i + k] << 4));
        else o.back() |= uint8_t(row[i + k]);
      } else {
        o.push_back(uint8_t(row[i + k]));
      }
    }
    if ((o.size() - start) & 1) o.push_back(0);
    i += lit;
  }
  o.push_back(0);
  o.push_back(0);
}

// pixel(x, y) with y from the top: a palette index for 1-8 bits, a raw pixel
// value (already packed with the masks) for 16 and 32 bits, 0xRRGGBB for 24.
inline std::vector<uint8_t> Build(const Layout& s, const std::function<uint32_t(int, int)>& pixel) {
  std::vector<uint8_t> pixels;
  const size_t stride = ((size_t(s.width) * s.bpp + 31) / 32) * 4;
  for (int r = 0; r < s.height; ++r) {
    const int y = s.topDown ? r : s.height - 1 - r;
    if (s.compression == 1 || s.compression == 2) {
      std::vector<int> row;
      for (int x = 0; x < s.width; ++x) row.push_back(int(pixel(x, y)));
      EncodeRleRow(pixels, row, s.compression == 2);
      continue;
    }
    std::vector<uint8_t> line(stride, 0);
    for (int x = 0; x < s.width; ++x) {
      uint32_t v = pixel(x, y);
      switch (s.bpp) {
        case 1: line[x / 8] |= uint8_t((v & 1) << (7 - x % 8)); break;
        case 4: line[x / 2] |= uint8_t((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: line[x] = uint8_t(v); break;
        case 16: line[2 * x] = uint8_t(v); line[2 * x + 1] = uint8_t(v >> 8); break;
        case 24: line[3 * x] = uint8_t(v); line[3 * x + 1] = uint8_t(v >> 8); line[3 * x + 2] = uint8_t(v >> 16); break;
        case 32: for (int k = 0; k < 4; ++k) line[4 * x + k] = uint8_t(v >> (8 * k)); break;
      }
    }
    pixels.insert(pixels.end(), line.begin(), line.end());
  }
  if (s.compression == 1 || s.compression == 2) {
    pixels.push_back(0);
    pixels.push_back(1);
  }

  std::vector<uint8_t> info;
  if (s.core) {
    Put32(info, 12);
    Put16(info, uint32_t(s.width));
    Put16(info, uint32_t(s.height));
    Put16(info, 1);
    Put16(info, uint32_t(s.bpp));
  } else {
    Put32(info, uint32_t(s.infoSize));
    Put32(info, uint32_t(s.width));
    Put32(info, uint32_t(s.topDown ? -s.height : s.height));
    Put16(info, 1);
    Put16(info, uint32_t(s.bpp));
    Put32(info, s.compression);
    Put32(info, uint32_t(pixels.size()));
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, s.clrUsed);
    Put32(info, 0);
    if (s.infoSize > 40 && s.infoSize != 64) for (uint32_t m : s.masks) Put32(info, m);
    while (info.size() < size_t(s.infoSize)) info.push_back(0);
    if (s.infoSize == 40 && s.compression == 3) for (uint32_t m : s.masks) Put32(info, m);
  }
  for (uint32_t c : s.palette) {
    info.push_back(uint8_t(c));
    info.push_back(uint8_t(c >> 8));
    info.push_back(uint8_t(c >> 16));
    if (!s.core) info.push_back(0);
  }
  std::vector<uint8_t> file = {'B', 'M'};
  Put32(file, uint32_t(14 + info.size() + pixels.size()));
  Put32(file, 0);
  Put32(file, uint32_t(14 + info.size()));
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

}  // namespace bmpbuild

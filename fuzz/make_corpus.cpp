// Writes the seed corpus: one small BMP of each layout the reader knows.
#include <cstdio>
#include <string>

#include "bmp_builder.h"

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  auto write = [&](const std::string& name, const bmpbuild::Layout& s) {
    std::vector<uint8_t> f = bmpbuild::Build(s, [&](int x, int y) {
      switch (s.bpp) {
        case 1: return uint32_t((x + y) & 1);
        case 4: return uint32_t(x < 3 ? 2 : (x * 3 + y) % 16);
        case 8: return uint32_t(x < 4 ? 9 : (x * 29 + y * 7) % 256);
        default: return uint32_t(x * 0x1F3B7 + y * 0x3A9) | (s.bpp == 32 ? 0x80000000u : 0);
      }
    });
    FILE* fp = std::fopen((dir + "/" + name + ".bmp").c_str(), "wb");
    if (!fp) return;
    std::fwrite(f.data(), 1, f.size(), fp);
    std::fclose(fp);
  };
  auto pal = [](int n) {
    std::vector<uint32_t> p;
    for (int i = 0; i < n; ++i) p.push_back(uint32_t(i * 0x10101 * (255 / (n - 1))));
    return p;
  };
  bmpbuild::Layout s;
  s.width = 11;
  s.height = 5;
  for (int bpp : {1, 4, 8}) {
    s.bpp = bpp;
    s.palette = pal(1 << bpp);
    write("rgb" + std::to_string(bpp), s);
    s.topDown = true;
    write("topdown" + std::to_string(bpp), s);
    s.topDown = false;
    s.core = true;
    write("os2core" + std::to_string(bpp), s);
    s.core = false;
    s.infoSize = 64;
    write("os2v2_" + std::to_string(bpp), s);
    s.infoSize = 40;
  }
  s.bpp = 8;
  s.palette = pal(256);
  s.compression = 1;
  write("rle8", s);
  s.bpp = 4;
  s.palette = pal(16);
  s.compression = 2;
  write("rle4", s);
  s.compression = 0;
  s.palette.clear();
  for (int bpp : {16, 24, 32}) {
    s.bpp = bpp;
    write("rgb" + std::to_string(bpp), s);
    s.topDown = true;
    write("topdown" + std::to_string(bpp), s);
    s.topDown = false;
  }
  s.bpp = 24;
  s.core = true;
  write("os2core24", s);
  s.core = false;
  s.compression = 3;
  s.bpp = 16;
  s.masks[0] = 0xF800; s.masks[1] = 0x07E0; s.masks[2] = 0x001F;
  write("bitfields565", s);
  s.bpp = 32;
  s.masks[0] = 0xFF; s.masks[1] = 0xFF00; s.masks[2] = 0xFF0000;
  write("bitfields32", s);
  s.infoSize = 124;
  write("v5bitfields32", s);
  return 0;
}

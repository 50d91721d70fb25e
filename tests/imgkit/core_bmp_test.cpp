// BMP and DIB reading and writing of the portable core.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "bmp_builder.h"
#include "imgkit/image.h"

using imgkit::Image;

namespace {

std::vector<uint32_t> GreyRamp(int n) {
  std::vector<uint32_t> p;
  for (int i = 0; i < n; ++i) {
    uint8_t l = uint8_t(i * 255 / (n - 1));
    p.push_back(imgkit::Rgb(l, l, l));
  }
  return p;
}

std::vector<uint32_t> ColourTable(int n) {
  std::vector<uint32_t> p;
  for (int i = 0; i < n; ++i) p.push_back(imgkit::Rgb(uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 97)));
  return p;
}

uint32_t PixelRgb(const Image& img, int x, int y) {
  std::vector<uint8_t> bgr(size_t(img.width) * 3);
  imgkit::RowToBgr(img, y, bgr.data());
  return imgkit::Rgb(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]);
}

uint8_t Scale(uint32_t v, int bits) { return uint8_t((v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1)); }

struct FormatCase {
  std::string name;
  bmpbuild::Layout layout;
  std::function<uint32_t(int, int)> pixel;     // raw value written
  std::function<uint32_t(int, int)> expected;  // 0xRRGGBB read back
  int bpp;
  int colorType;
};

std::vector<FormatCase> FormatCases() {
  std::vector<FormatCase> v;
  auto indexed = [](const std::string& name, int bpp, std::vector<uint32_t> pal, uint32_t comp, bool core,
                    int infoSize, int type, int w, int h, std::function<uint32_t(int, int)> px) {
    FormatCase c;
    c.name = name;
    c.layout.width = w;
    c.layout.height = h;
    c.layout.bpp = bpp;
    c.layout.compression = comp;
    c.layout.core = core;
    c.layout.infoSize = infoSize;
    c.layout.palette = pal;
    c.pixel = px;
    c.expected = [pal, px](int x, int y) { return pal[px(x, y) % pal.size()]; };
    c.bpp = bpp;
    c.colorType = type;
    return c;
  };
  auto checker = [](int x, int y) { return uint32_t((x + y) & 1); };
  auto stripes16 = [](int x, int y) { return uint32_t((x / 3 + y * 5) % 16); };
  auto runs256 = [](int x, int y) { return uint32_t(x < 6 ? 7 : (x * 31 + y * 17) % 256); };
  auto runs16 = [](int x, int y) { return uint32_t(x < 5 ? 3 : (x * 7 + y) % 16); };
  v.push_back(indexed("mono", 1, {0x000000, 0xFFFFFF}, 0, false, 40, 0, 13, 5, checker));
  v.push_back(indexed("mono_red_blue", 1, {0xFF0000, 0x0000FF}, 0, false, 40, 0, 9, 3, checker));
  v.push_back(indexed("4bit_grey", 4, GreyRamp(16), 0, false, 40, 1, 11, 4, stripes16));
  v.push_back(indexed("4bit_colour", 4, ColourTable(16), 0, false, 40, 2, 11, 4, stripes16));
  v.push_back(indexed("8bit_colour", 8, ColourTable(256), 0, false, 40, 3, 17, 6, runs256));
  v.push_back(indexed("8bit_grey", 8, GreyRamp(256), 0, false, 40, 4, 17, 6, runs256));
  v.push_back(indexed("rle8", 8, ColourTable(256), 1, false, 40, 3, 23, 7, runs256));
  v.push_back(indexed("rle4", 4, ColourTable(16), 2, false, 40, 2, 21, 7, runs16));
  v.push_back(indexed("rle4_grey", 4, GreyRamp(16), 2, false, 40, 1, 20, 3, stripes16));
  v.push_back(indexed("os2_core_mono", 1, {0x102030, 0xF0E0D0}, 0, true, 12, 0, 10, 4, checker));
  v.push_back(indexed("os2_core_8bit", 8, ColourTable(256), 0, true, 12, 3, 9, 5, runs256));
  v.push_back(indexed("os2_v2_8bit", 8, ColourTable(256), 0, false, 64, 3, 9, 5, runs256));
  v.push_back(indexed("v5_header_4bit", 4, ColourTable(16), 0, false, 124, 2, 7, 3, stripes16));
  {
    FormatCase c = indexed("short_colour_table", 8, ColourTable(5), 0, false, 40, 3, 8, 2,
                           [](int x, int y) { return uint32_t((x + y) % 5); });
    c.layout.clrUsed = 5;
    v.push_back(c);
  }
  {
    FormatCase c = indexed("top_down_8bit", 8, ColourTable(256), 0, false, 40, 3, 6, 5, runs256);
    c.layout.topDown = true;
    v.push_back(c);
  }
  auto rgb = [](int x, int y) { return imgkit::Rgb(uint8_t(x * 40), uint8_t(y * 50), uint8_t(x * y * 9 + 3)); };
  for (bool top : {false, true}) {
    FormatCase c;
    c.name = top ? "24bit_top_down" : "24bit";
    c.layout.width = 6;
    c.layout.height = 5;
    c.layout.topDown = top;
    c.pixel = rgb;
    c.expected = rgb;
    c.bpp = 24;
    c.colorType = 5;
    v.push_back(c);
  }
  {
    FormatCase c;
    c.name = "24bit_os2_core";
    c.layout.width = 5;
    c.layout.height = 3;
    c.layout.core = true;
    c.layout.infoSize = 12;
    c.pixel = rgb;
    c.expected = rgb;
    c.bpp = 24;
    c.colorType = 5;
    v.push_back(c);
  }
  auto five = [](int x, int y) { return uint32_t((x * 3) & 31) << 10 | uint32_t((y * 7) & 31) << 5 | uint32_t((x + y) & 31); };
  {
    FormatCase c;
    c.name = "16bit_555";
    c.layout.width = 7;
    c.layout.height = 4;
    c.layout.bpp = 16;
    c.pixel = five;
    c.expected = [five](int x, int y) {
      uint32_t p = five(x, y);
      return imgkit::Rgb(Scale(p >> 10 & 31, 5), Scale(p >> 5 & 31, 5), Scale(p & 31, 5));
    };
    c.bpp = 16;
    c.colorType = 6;
    v.push_back(c);
  }
  auto six = [](int x, int y) { return uint32_t((x * 3) & 31) << 11 | uint32_t((y * 9 + x) & 63) << 5 | uint32_t((x + y) & 31); };
  {
    FormatCase c;
    c.name = "16bit_565_bitfields";
    c.layout.width = 7;
    c.layout.height = 4;
    c.layout.bpp = 16;
    c.layout.compression = 3;
    c.layout.masks[0] = 0xF800; c.layout.masks[1] = 0x07E0; c.layout.masks[2] = 0x001F;
    c.pixel = six;
    c.expected = [six](int x, int y) {
      uint32_t p = six(x, y);
      return imgkit::Rgb(Scale(p >> 11 & 31, 5), Scale(p >> 5 & 63, 6), Scale(p & 31, 5));
    };
    c.bpp = 16;
    c.colorType = 6;
    v.push_back(c);
  }
  {
    FormatCase c;
    c.name = "32bit";
    c.layout.width = 5;
    c.layout.height = 4;
    c.layout.bpp = 32;
    c.pixel = [rgb](int x, int y) { return rgb(x, y) | 0xAB000000u; };
    c.expected = rgb;
    c.bpp = 32;
    c.colorType = 7;
    v.push_back(c);
  }
  for (int info : {40, 124}) {
    FormatCase c;
    c.name = info == 40 ? "32bit_bitfields_swapped" : "32bit_v5_bitfields_swapped";
    c.layout.width = 5;
    c.layout.height = 4;
    c.layout.bpp = 32;
    c.layout.compression = 3;
    c.layout.infoSize = info;
    c.layout.masks[0] = 0x000000FF; c.layout.masks[1] = 0x0000FF00; c.layout.masks[2] = 0x00FF0000;
    c.pixel = [rgb](int x, int y) {
      uint32_t p = rgb(x, y);
      return uint32_t(imgkit::RedOf(p)) | uint32_t(imgkit::GreenOf(p)) << 8 | uint32_t(imgkit::BlueOf(p)) << 16;
    };
    c.expected = rgb;
    c.bpp = 32;
    c.colorType = 7;
    v.push_back(c);
  }
  return v;
}

}  // namespace

TEST(BmpRead, EveryFormatGivesItsPixelsAndColourType) {
  for (const FormatCase& c : FormatCases()) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file = bmpbuild::Build(c.layout, c.pixel);
    Image img;
    ASSERT_TRUE(imgkit::ParseBmpFile(file.data(), file.size(), img));
    EXPECT_EQ(c.layout.width, img.width);
    EXPECT_EQ(c.layout.height, img.height);
    EXPECT_EQ(c.bpp, img.bpp);
    EXPECT_EQ(c.colorType, imgkit::ColorTypeOf(img));
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        ASSERT_EQ(c.expected(x, y), PixelRgb(img, x, y)) << "at " << x << "," << y;

    // The canonical DIB reads back the same and has the kit's layout.
    std::vector<uint8_t> dib = imgkit::ToPackedDib(img);
    uint32_t hs, sizeImage, clrUsed, compression;
    int32_t height;
    std::memcpy(&hs, &dib[0], 4);
    std::memcpy(&height, &dib[8], 4);
    std::memcpy(&compression, &dib[16], 4);
    std::memcpy(&sizeImage, &dib[20], 4);
    std::memcpy(&clrUsed, &dib[32], 4);
    EXPECT_EQ(40u, hs);
    EXPECT_EQ(img.height, height);
    EXPECT_EQ(img.stride() * size_t(img.height), sizeImage);
    EXPECT_EQ(img.indexed() ? img.palette.size() : 0u, clrUsed);
    size_t table = img.indexed() ? clrUsed * 4 : (compression == 3 ? 12 : 0);
    EXPECT_EQ(40 + table + sizeImage, dib.size());
    Image again;
    ASSERT_TRUE(imgkit::ParseDib(dib.data(), dib.size(), again));
    EXPECT_EQ(img.bits, again.bits);
    EXPECT_EQ(img.palette, again.palette);
    std::vector<uint8_t> bmp = imgkit::ToBmpFile(img);
    ASSERT_TRUE(imgkit::ParseBmpFile(bmp.data(), bmp.size(), again));
    EXPECT_EQ(img.bits, again.bits);
    EXPECT_EQ(0, std::memcmp(bmp.data() + 14, dib.data(), dib.size()));
  }
}

TEST(BmpRead, RleEscapesAndIndicesOutsideTheTable) {
  // 4 x 3 RLE8: delta over pixels, a run past the row's end, an early end of bitmap.
  bmpbuild::Layout s;
  s.width = 4;
  s.height = 3;
  s.bpp = 8;
  s.compression = 1;
  s.palette = {0x000000, 0x111111, 0x222222};
  s.clrUsed = 3;
  std::vector<uint8_t> file = bmpbuild::Build(s, [](int, int) { return 0u; });
  size_t px = 14 + 40 + 12;
  file.resize(px);
  const uint8_t rle[] = {2, 1,  0, 2, 1, 0,   // two of 1, then one right
                         1, 2,                 // x = 3: a 2
                         9, 2,                 // row full: ignored past the end
                         0, 0,                 // next row
                         0, 3, 1, 2, 7, 0,     // literal 1 2 7 (7 is outside the table)
                         0, 1};                // end: the top row stays 0
  file.insert(file.end(), rle, rle + sizeof rle);
  Image img;
  ASSERT_TRUE(imgkit::ParseBmpFile(file.data(), file.size(), img));
  const int bottom[4] = {1, 1, 0, 2}, middle[4] = {1, 2, 0, 0};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(bottom[x], img.row(2)[x]) << x;
    EXPECT_EQ(middle[x], img.row(1)[x]) << x;
    EXPECT_EQ(0, img.row(0)[x]) << x;
  }
}

TEST(BmpRead, ToleratesAMissingLastRowPadding) {
  bmpbuild::Layout s;
  s.width = 3;
  s.height = 2;
  std::vector<uint8_t> file = bmpbuild::Build(s, [](int x, int y) { return uint32_t(x * 100 + y); });
  file.resize(file.size() - 3);  // 9 bytes of pixels, 3 of padding dropped
  Image img;
  EXPECT_TRUE(imgkit::ParseBmpFile(file.data(), file.size(), img));
  file.pop_back();  // now a pixel is missing
  EXPECT_FALSE(imgkit::ParseBmpFile(file.data(), file.size(), img));
}

namespace {

void Set32(std::vector<uint8_t>& f, size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); }
void Set16(std::vector<uint8_t>& f, size_t at, uint16_t v) { std::memcpy(&f[at], &v, 2); }

}  // namespace

TEST(BmpRead, BadInputIsRefused) {
  bmpbuild::Layout s8;
  s8.width = 8;
  s8.height = 4;
  s8.bpp = 8;
  s8.palette = ColourTable(256);
  const std::vector<uint8_t> good = bmpbuild::Build(s8, [](int x, int y) { return uint32_t(x + y); });
  bmpbuild::Layout rle = s8;
  rle.compression = 1;
  const std::vector<uint8_t> goodRle = bmpbuild::Build(rle, [](int x, int) { return uint32_t(x); });
  struct Bad {
    const char* name;
    std::vector<uint8_t> file;
  };
  std::vector<Bad> cases;
  auto mutate = [&](const char* name, const std::vector<uint8_t>& base, std::function<void(std::vector<uint8_t>&)> f) {
    std::vector<uint8_t> v = base;
    f(v);
    cases.push_back({name, v});
  };
  mutate("not_bm", good, [](auto& f) { f[0] = 'X'; });
  mutate("empty", good, [](auto& f) { f.clear(); });
  mutate("file_header_only", good, [](auto& f) { f.resize(14); });
  mutate("half_info_header", good, [](auto& f) { f.resize(30); });
  mutate("colour_table_cut", good, [](auto& f) { f.resize(14 + 40 + 100); });
  mutate("rows_cut", good, [](auto& f) { f.resize(f.size() - 9); });
  mutate("header_size_0", good, [](auto& f) { Set32(f, 14, 0); });
  mutate("header_size_13", good, [](auto& f) { Set32(f, 14, 13); });
  mutate("header_size_huge", good, [](auto& f) { Set32(f, 14, 0x7FFFFFFF); });
  mutate("width_0", good, [](auto& f) { Set32(f, 18, 0); });
  mutate("width_negative", good, [](auto& f) { Set32(f, 18, uint32_t(-8)); });
  mutate("height_0", good, [](auto& f) { Set32(f, 22, 0); });
  mutate("height_int_min", good, [](auto& f) { Set32(f, 22, 0x80000000u); });
  mutate("huge_width", good, [](auto& f) { Set32(f, 18, 1000000000); });
  mutate("huge_area", good, [](auto& f) { Set32(f, 18, 30000); Set32(f, 22, 30000); });
  mutate("lying_height", good, [](auto& f) { Set32(f, 22, 5000); });
  mutate("bit_count_7", good, [](auto& f) { Set16(f, 28, 7); });
  mutate("bit_count_0", good, [](auto& f) { Set16(f, 28, 0); });
  mutate("jpeg_compression", good, [](auto& f) { Set32(f, 30, 4); });
  mutate("rle8_at_24_bits", good, [](auto& f) { Set16(f, 28, 24); Set32(f, 30, 1); });
  mutate("bitfields_at_8_bits", good, [](auto& f) { Set32(f, 30, 3); });
  mutate("huge_clr_used", good, [](auto& f) { Set32(f, 46, 0xFFFFFFF0u); Set32(f, 10, 0); });
  mutate("offset_beyond_file", good, [](auto& f) { Set32(f, 10, 0x7FFFFFFF); Set32(f, 46, 0xFFFFFF); });
  mutate("top_down_rle", goodRle, [](auto& f) { Set32(f, 22, uint32_t(-4)); });
  mutate("rle_lying_area", goodRle, [](auto& f) { Set32(f, 18, 32000); Set32(f, 22, 32000); });
  mutate("rle_area_far_beyond_its_data", goodRle, [](auto& f) { Set32(f, 18, 8000); Set32(f, 22, 8000); });
  for (const Bad& c : cases) {
    Image img;
    EXPECT_FALSE(imgkit::ParseBmpFile(c.file.data(), c.file.size(), img)) << c.name;
  }
  // Every prefix of a valid file is either refused or read within bounds.
  for (const auto* base : {&good, &goodRle}) {
    for (size_t n = 0; n < base->size(); ++n) {
      std::vector<uint8_t> cut(base->begin(), base->begin() + long(n));
      Image img;
      if (imgkit::ParseBmpFile(cut.data(), cut.size(), img)) EXPECT_EQ(8, img.width);
    }
  }
}

TEST(ColorType, CodesFollowBitCountAndPalette) {
  struct Case {
    int bpp;
    std::vector<uint32_t> palette;
    int code;
  } cases[] = {
      {1, {0x000000, 0xFFFFFF}, 0}, {1, {0xFF0000, 0x00FF00}, 0}, {4, GreyRamp(16), 1}, {4, {0x000000, 0x808080}, 1},
      {4, ColourTable(16), 2},      {8, ColourTable(256), 3},     {8, {0x000000, 0x010000}, 3},
      {8, GreyRamp(256), 4},        {8, {0x303030}, 4},           {24, {}, 5},
      {16, {}, 6},                  {32, {}, 7},
  };
  for (const Case& c : cases) {
    Image img;
    ASSERT_TRUE(imgkit::Allocate(img, 2, 2, c.bpp));
    img.palette = c.palette;
    EXPECT_EQ(c.code, imgkit::ColorTypeOf(img)) << c.bpp << " bits, " << c.palette.size() << " entries";
  }
}

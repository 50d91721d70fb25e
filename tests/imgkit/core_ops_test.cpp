// Colour conversion, resampling and cutting of the portable core.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "imgkit/image.h"

using imgkit::Image;

namespace {

// f gives each pixel's colour as 0xRRGGBB, while the row stores blue first. It is a plain function
// pointer, so only lambdas without captures can be passed.
Image Make24(int w, int h, uint32_t (*f)(int, int)) {
  Image img;
  imgkit::Allocate(img, w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = f(x, y);
      uint8_t* p = img.row(y) + 3 * x;
      p[0] = imgkit::BlueOf(c); p[1] = imgkit::GreenOf(c); p[2] = imgkit::RedOf(c);
    }
  return img;
}

// Reads through RowToBgr, so palette and 16-bit images give the same 0xRRGGBB values as 24-bit
// ones. The whole row is converted for each pixel, which is acceptable only at the small sizes
// used here.
uint32_t At(const Image& img, int x, int y) {
  std::vector<uint8_t> bgr(size_t(img.width) * 3);
  imgkit::RowToBgr(img, y, bgr.data());
  return imgkit::Rgb(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]);
}

// Counts colours that pixels really show; palette entries no pixel uses don't appear.
std::set<uint32_t> ColoursUsed(const Image& img) {
  std::set<uint32_t> s;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) s.insert(At(img, x, y));
  return s;
}

// Mean of each channel over the image.
void Mean(const Image& img, double m[3]) {
  // Cleared here, so callers may pass an uninitialised array. The order is red, green, blue.
  m[0] = m[1] = m[2] = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      uint32_t c = At(img, x, y);
      m[0] += imgkit::RedOf(c); m[1] += imgkit::GreenOf(c); m[2] += imgkit::BlueOf(c);
    }
  for (int i = 0; i < 3; ++i) m[i] /= double(img.width) * img.height;
}

// Differences are taken per pixel and without sign, so they can't cancel out: the result is
// exactly 0.0 only when every pixel matches. b must be at least as large as a.
double MeanError(const Image& a, const Image& b) {
  double e = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      uint32_t p = At(a, x, y), q = At(b, x, y);
      e += std::abs(imgkit::RedOf(p) - imgkit::RedOf(q)) + std::abs(imgkit::GreenOf(p) - imgkit::GreenOf(q)) +
           std::abs(imgkit::BlueOf(p) - imgkit::BlueOf(q));
    }
  return e / (3.0 * a.width * a.height);
}

// Error of the means of 4 x 4 blocks: what the eye sees of a dithered image.
double BlockError(const Image& a, const Image& b) {
  double e = 0;
  int n = 0;
  // Only whole blocks count; up to three rows or columns left over at the edges are ignored.
  for (int by = 0; by + 4 <= a.height; by += 4)
    for (int bx = 0; bx + 4 <= a.width; bx += 4) {
      double s[3] = {0, 0, 0};
      for (int y = by; y < by + 4; ++y)
        for (int x = bx; x < bx + 4; ++x) {
          uint32_t p = At(a, x, y), q = At(b, x, y);
          // Signed sums, so errors of opposite sign cancel within a block. Take flat grey 100
          // shown as 6 white and 10 black pixels: the sum is 1600 - 1530 = 70, a block error of
          // about 4.4, while the per-pixel error would be about 121.
          s[0] += imgkit::RedOf(p) - imgkit::RedOf(q);
          s[1] += imgkit::GreenOf(p) - imgkit::GreenOf(q);
          s[2] += imgkit::BlueOf(p) - imgkit::BlueOf(q);
        }
      for (double v : s) e += std::abs(v / 16);
      n += 3;
    }
  return e / n;
}

// The divisors fit an image of 96 x 64: x ends at 95, y at 63 and their sum at 158, so each
// channel just reaches 255. Larger images would wrap.
uint32_t Smooth(int x, int y) {
  return imgkit::Rgb(uint8_t(x * 255 / 95), uint8_t(y * 255 / 63), uint8_t((x + y) * 255 / 158));
}
// The mask lets blue wrap round, which gives sharp jumps that Smooth doesn't have.
uint32_t Photo(int x, int y) {
  return imgkit::Rgb(uint8_t(x * 255 / 95), uint8_t(y * 255 / 63), uint8_t((x * y / 7 + x * 3) & 255));
}
// For widths up to 128 the levels are the even numbers 0 to 254, one distinct grey per column.
uint32_t GreyRampPx(int x, int) { return imgkit::Rgb(uint8_t(x * 2), uint8_t(x * 2), uint8_t(x * 2)); }
uint32_t FewColours(int x, int y) {
  static const uint32_t c[5] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFEDCBA};
  return c[(x / 3 + y) % 5];
}
uint32_t FlatGrey(int, int) { return 0x646464; }
uint32_t FlatTeal(int, int) { return 0x3C8CAA; }

}  // namespace

TEST(ConvertColor, OptimisedPaletteUsesTheImagesOwnColoursWhenTheyFit) {
  Image src = Make24(30, 20, FewColours), out;
  for (int bpp : {8, 4}) {
    for (bool dither : {false, true}) {
      ASSERT_TRUE(imgkit::ConvertColor(src, bpp, false, dither, out));
      EXPECT_EQ(bpp, out.bpp);
      // The palette holds just the colours found, not padded to 256 or 16 entries.
      EXPECT_EQ(5u, out.palette.size());
      // Holds with dithering too: every pixel has an exact match, so there is no error to pass on
      // to its neighbours.
      EXPECT_EQ(0.0, MeanError(src, out));
    }
  }
  // Two colours fit one bit.
  Image two = Make24(9, 9, [](int x, int y) { return (x + y) % 2 ? 0xFF0000u : 0x00FFFFu; });
  ASSERT_TRUE(imgkit::ConvertColor(two, 1, false, true, out));
  EXPECT_EQ(0.0, MeanError(two, out));
  EXPECT_EQ(0, imgkit::ColorTypeOf(out));
}

TEST(ConvertColor, QuantisesManyColoursWellIntoTheGivenPaletteSize) {
  Image src = Make24(96, 64, Smooth), out;
  // Makes sure the picture can't fit any palette, so that real quantising is tested.
  ASSERT_GT(ColoursUsed(src).size(), 4000u);
  struct Case {
    int bpp;
    bool fixed;
    double maxError;       // mean per-channel error of nearest colour
    double maxBlockError;  // error of 4 x 4 block means with error diffusion
  } cases[] = {{8, false, 5, 1}, {4, false, 20, 8}, {8, true, 15, 3}, {4, true, 45, 8}};
  // Indexed by [is 8 bits][is fixed]. The pass without dithering fills an entry and the dithered
  // pass reads it, so false must come before true in the loop below.
  double nearestError[2][2] = {};
  for (const Case& c : cases) {
    for (bool dither : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.bpp << " bits fixed " << c.fixed << " dither " << dither);
      ASSERT_TRUE(imgkit::ConvertColor(src, c.bpp, c.fixed, dither, out));
      EXPECT_EQ(c.bpp, out.bpp);
      const size_t room = size_t(1) << c.bpp;
      EXPECT_LE(out.palette.size(), room);
      if (c.fixed)
        EXPECT_EQ(c.bpp == 8 ? imgkit::WindowsPalette256() : imgkit::WindowsPalette16(), out.palette);
      else
        EXPECT_GT(out.palette.size(), room * 3 / 4);  // a fitted palette uses its room
      const double error = MeanError(src, out), block = BlockError(src, out);
      // Dithering makes single pixels worse on purpose, so it is judged by block averages: these
      // must be under half the error of the nearest-colour result.
      if (dither) {
        EXPECT_LT(block, c.maxBlockError);
        EXPECT_LT(block, nearestError[c.bpp == 8][c.fixed] / 2);  // diffusion keeps local averages
      } else {
        EXPECT_LT(error, c.maxError);
        nearestError[c.bpp == 8][c.fixed] = BlockError(src, out);
      }
      // Pixels may show only colours that the returned palette contains.
      std::set<uint32_t> pal(out.palette.begin(), out.palette.end());
      for (uint32_t u : ColoursUsed(out)) EXPECT_TRUE(pal.count(u));
    }
  }
  // A fitted palette beats the fixed one.
  Image fitted, fixed;
  for (int bpp : {8, 4}) {
    ASSERT_TRUE(imgkit::ConvertColor(src, bpp, false, false, fitted));
    ASSERT_TRUE(imgkit::ConvertColor(src, bpp, true, false, fixed));
    // The fitted palette must at least halve the error of the fixed one.
    EXPECT_LT(MeanError(src, fitted) * 2, MeanError(src, fixed)) << bpp;
  }
}

TEST(ConvertColor, ErrorDiffusionKeepsTheAverageThatNearestColourLoses) {
  // Each source is one flat colour that the fixed palette lacks: the nearest match can give only a
  // single wrong colour, whereas diffusion has to mix several.
  struct Case {
    const char* name;
    uint32_t (*px)(int, int);
    int bpp;
  } cases[] = {{"grey to 16", FlatGrey, 4}, {"teal to 16", FlatTeal, 4}, {"teal to 256", FlatTeal, 8},
               {"grey to black and white", FlatGrey, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image src = Make24(64, 64, c.px), nearest, diffused;
    ASSERT_TRUE(imgkit::ConvertColor(src, c.bpp, true, false, nearest));
    ASSERT_TRUE(imgkit::ConvertColor(src, c.bpp, true, true, diffused));
    EXPECT_EQ(1u, ColoursUsed(nearest).size());
    EXPECT_GE(ColoursUsed(diffused).size(), 2u);
    double want[3], near[3], diff[3];
    Mean(src, want);
    Mean(nearest, near);
    Mean(diffused, diff);
    // Errors are summed over the three channels. Grey 100 in black and white goes to black, an
    // error of 300; diffusion must stay below 6, about 2 levels per channel.
    double nearErr = 0, diffErr = 0;
    for (int i = 0; i < 3; ++i) {
      nearErr += std::abs(near[i] - want[i]);
      diffErr += std::abs(diff[i] - want[i]);
    }
    EXPECT_LT(diffErr, 6.0);
    EXPECT_GT(nearErr, diffErr * 3);
  }
}

TEST(ConvertColor, GreyImagesStayGrey) {
  Image src = Make24(128, 16, GreyRampPx), out;
  for (int bpp : {8, 4, 1})
    for (bool fixed : {false, true})
      for (bool dither : {false, true}) {
        SCOPED_TRACE(testing::Message() << bpp << " bits fixed " << fixed << " dither " << dither);
        ASSERT_TRUE(imgkit::ConvertColor(src, bpp, fixed, dither, out));
        // Checked on the pixels, so a coloured entry in a fixed palette is fine as long as no grey
        // pixel lands on it, even with diffused error added.
        for (uint32_t c : ColoursUsed(out)) EXPECT_TRUE(imgkit::IsGreyColor(c)) << std::hex << c;
        // A fitted palette for a grey picture must itself be all grey for the image to be classed
        // as grey: type 4 at 8 bits, type 1 at 4 bits.
        if (!fixed && bpp > 1) EXPECT_EQ(bpp == 8 ? 4 : 1, imgkit::ColorTypeOf(out));
        if (bpp == 8 && !fixed) EXPECT_EQ(0.0, MeanError(src, out));  // 128 greys fit exactly
      }
}

TEST(ConvertColor, ExpandsEveryFormatTo24BitsAndRefusesOtherCounts) {
  Image src = Make24(10, 6, Photo), eight, back, out;
  ASSERT_TRUE(imgkit::ConvertColor(src, 8, false, false, eight));
  ASSERT_TRUE(imgkit::ConvertColor(eight, 24, false, false, back));
  EXPECT_EQ(24, back.bpp);
  // Compared with the 8-bit image, not with src: expanding must add no error of its own.
  EXPECT_EQ(0.0, MeanError(eight, back));
  Image s16;
  imgkit::Allocate(s16, 3, 1, 16);
  // Sets the low byte of the first pixel, whose lower five bits are blue. The high byte is
  // expected to be zero from Allocate.
  s16.row(0)[0] = 0x1F;  // pure blue in 5-5-5
  ASSERT_TRUE(imgkit::ConvertColor(s16, 24, false, false, out));
  // Full scale must map to full scale: 31 becomes 255, where a plain shift by three bits would
  // give 248.
  EXPECT_EQ(0x0000FFu, At(out, 0, 0));
  // 16 and 32 are valid depths for an image but not for the result of a conversion.
  for (int bad : {0, 2, 16, 32, 25}) EXPECT_FALSE(imgkit::ConvertColor(src, bad, false, false, out)) << bad;
}

TEST(Resize, AnySizeToAnySize) {
  Image src = Make24(10, 8, Photo), out;
  // Covers shrinking, enlarging, the unchanged size and sizes that grow along one axis while
  // shrinking along the other.
  const int sizes[][2] = {{5, 4}, {3, 3}, {20, 16}, {7, 13}, {1, 1}, {10, 8}, {31, 2}, {1, 40}};
  for (auto& s : sizes) {
    ASSERT_TRUE(imgkit::Resize(src, s[0], s[1], out));
    EXPECT_EQ(s[0], out.width);
    EXPECT_EQ(s[1], out.height);
    EXPECT_EQ(24, out.bpp);
  }
  // Zero, negative and overly large sizes must be refused.
  for (auto& s : {std::pair<int, int>{0, 5}, {5, 0}, {-3, 4}, {40000, 2}})
    EXPECT_FALSE(imgkit::Resize(src, s.first, s.second, out));
}

TEST(Resize, ShrinkingAveragesAreasAndAFlatImageStaysFlat) {
  Image checker = Make24(8, 8, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; }), out;
  ASSERT_TRUE(imgkit::Resize(checker, 4, 4, out));
  // Each result pixel covers two black and two white ones, 510 / 4 = 127.5, so either rounding is
  // accepted.
  for (uint32_t c : ColoursUsed(out)) EXPECT_NEAR(128, imgkit::RedOf(c), 1);
  // 3 -> 2: the middle source pixel is shared half and half.
  Image row = Make24(3, 1, [](int x, int) { return x == 0 ? 0u : (x == 1 ? 0x909090u : 0xFFFFFFu); });
  ASSERT_TRUE(imgkit::Resize(row, 2, 1, out));
  // Each result pixel covers 1.5 source pixels: the left one is (0 + 0x90 / 2) / 1.5 = 48, the
  // right one (255 + 72) / 1.5 = 218.
  EXPECT_NEAR((0 * 2 + 0x90) / 3.0, imgkit::RedOf(At(out, 0, 0)), 1);
  EXPECT_NEAR((255 * 2 + 0x90) / 3.0, imgkit::RedOf(At(out, 1, 0)), 1);
  Image flat = Make24(17, 9, FlatTeal);
  for (auto s : {std::pair<int, int>{5, 3}, {40, 31}, {17, 2}}) {
    ASSERT_TRUE(imgkit::Resize(flat, s.first, s.second, out));
    // The ratios aren't whole numbers, so the weights are fractions. If they didn't add up to one,
    // or rounding drifted, a channel would be off by a level and fail this exact comparison.
    EXPECT_EQ(std::set<uint32_t>{0x3C8CAA}, ColoursUsed(out));
  }
}

TEST(Resize, EnlargingInterpolates) {
  Image two = Make24(2, 1, [](int x, int) { return x ? 0xFFFFFFu : 0u; }), out;
  ASSERT_TRUE(imgkit::Resize(two, 4, 1, out));
  // Pixel centres are mapped: result pixels 0 to 3 fall at source positions -0.25, 0.25, 0.75 and
  // 1.25. The outer two are held at the edge, the inner two blend to 255 / 4 = 64 and 255 * 3 / 4
  // = 191.
  const int want[4] = {0, 64, 191, 255};
  for (int x = 0; x < 4; ++x) EXPECT_NEAR(want[x], imgkit::RedOf(At(out, x, 0)), 1) << x;
}

TEST(Resize, IndexedImagesKeepTheirPaletteAndFullColourBecomes24Bits) {
  Image src = Make24(12, 12, [](int x, int) { return x < 6 ? 0u : 0xFFFFFFu; }), mono, out;
  ASSERT_TRUE(imgkit::ConvertColor(src, 1, true, false, mono));
  ASSERT_TRUE(imgkit::Resize(mono, 5, 7, out));
  EXPECT_EQ(1, out.bpp);
  // An unchanged palette means that no blended greys may appear: each result pixel takes an
  // existing index.
  EXPECT_EQ(mono.palette, out.palette);
  // Both samples lie well away from the black and white border in the middle, where either colour
  // could be right.
  EXPECT_EQ(0u, At(out, 0, 3));
  EXPECT_EQ(0xFFFFFFu, At(out, 4, 3));
  Image s32;
  imgkit::Allocate(s32, 4, 4, 32);
  ASSERT_TRUE(imgkit::Resize(s32, 2, 2, out));
  // Only the depth is checked here; the pixels of s32 were never set.
  EXPECT_EQ(24, out.bpp);
}

TEST(RectCut, InclusiveCoordinatesClippedToTheImage) {
  // x goes into the upper and y into the lower half of one byte, so every pixel is unique and a
  // cut shifted by one in any direction is noticed.
  Image src = Make24(6, 5, [](int x, int y) { return uint32_t(x * 16 + y); });
  Image four;
  imgkit::Allocate(four, 6, 5, 4);
  four.palette = imgkit::WindowsPalette16();
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) imgkit::SetIndexAt(four.row(y), 4, x, (x + y) % 16);
  struct Case {
    // l, t, r and b are the corners passed in, both ends included; x0, y0, w and h are the clipped
    // area expected. In a 6 x 5 image, 4,3 to 100,100 leaves columns 4 to 5 and rows 3 to 4, so 2
    // x 2. A left edge of 6 is already outside.
    int l, t, r, b;
    bool ok;
    int x0, y0, w, h;
  } cases[] = {
      {1, 1, 3, 2, true, 1, 1, 3, 2},    {3, 2, 1, 1, true, 1, 1, 3, 2},  // swapped corners
      {0, 0, 0, 0, true, 0, 0, 1, 1},    {-4, -2, 2, 1, true, 0, 0, 3, 2},
      {4, 3, 100, 100, true, 4, 3, 2, 2}, {6, 0, 9, 4, false, 0, 0, 0, 0},
      {-5, -5, -1, -1, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b);
    for (const Image* img : {&src, &four}) {
      Image out;
      ASSERT_EQ(c.ok, imgkit::RectCut(*img, c.l, c.t, c.r, c.b, out));
      if (!c.ok) continue;
      EXPECT_EQ(c.w, out.width);
      EXPECT_EQ(c.h, out.height);
      EXPECT_EQ(img->bpp, out.bpp);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) EXPECT_EQ(At(*img, c.x0 + x, c.y0 + y), At(out, x, y));
    }
  }
  // Odd left edges of 4- and 1-bit rows.
  for (int bpp : {4, 1}) {
    Image wide, out;
    imgkit::Allocate(wide, 21, 2, bpp);
    wide.palette = bpp == 4 ? imgkit::WindowsPalette16() : std::vector<uint32_t>{0, 0xFFFFFF};
    // Neither pattern repeats in step with the bytes of its row, so pixels taken from the wrong
    // position inside a byte differ.
    for (int x = 0; x < 21; ++x) imgkit::SetIndexAt(wide.row(1), bpp, x, bpp == 4 ? x % 16 : x % 3 == 0);
    // Column 3 starts in the middle of a byte at both depths, so whole bytes can't simply be
    // copied. Columns 3 to 19 inclusive are 17 pixels, which also leaves the last byte of the
    // result partly used.
    ASSERT_TRUE(imgkit::RectCut(wide, 3, 1, 19, 1, out));
    ASSERT_EQ(17, out.width);
    for (int x = 0; x < 17; ++x)
      EXPECT_EQ(imgkit::IndexAt(wide.row(1), bpp, 3 + x), imgkit::IndexAt(out.row(0), bpp, x)) << bpp << " " << x;
  }
}

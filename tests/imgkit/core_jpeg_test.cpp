// JPEG reading and writing of the portable core. Fixtures in the less common
// layouts (progressive, restart markers, CMYK, ...) are written here with
// libjpeg itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imgkit/image.h"

extern "C" {
#include <jpeglib.h>
}

namespace {

using imgkit::Image;

// Each channel gets its own smooth pattern, so swapped channels or shifted rows show up as a large
// error. Values stay between 38 and 220: blue runs from 40 to below 190, green is 128 plus or
// minus 90, red falls from 220 to above 50. The uint8_t casts therefore never wrap.
Image Colour(int w, int h) {
  Image img;
  imgkit::Allocate(img, w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.row(y) + 3 * x;
      p[0] = uint8_t(40 + 150 * x / w);                                  // blue
      p[1] = uint8_t(128 + 90 * std::sin(x * 0.15) * std::cos(y * 0.1));  // green
      p[2] = uint8_t(220 - 170 * y / h);                                 // red
    }
  return img;
}

Image GreyImage(int w, int h) {
  Image img;
  imgkit::Allocate(img, w, h, 8);
  // The palette maps each index to the grey of the same level, so the bytes written below are both
  // index and brightness. Tests rely on this when they reorder or recolour entries.
  img.palette.resize(256);
  for (int i = 0; i < 256; ++i) img.palette[size_t(i)] = imgkit::Rgb(uint8_t(i), uint8_t(i), uint8_t(i));
  // The modulus keeps levels within 30 to 229. Where x * 180 / w + y reaches 200 the ramp
  // restarts, which puts a hard edge into larger pictures.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.row(y)[x] = uint8_t(30 + (x * 180 / w + y) % 200);
  return img;
}

// Both rows go through RowToBgr first, so images of different depth can be compared. The two must
// have the same size: rb is sized from a, and the loops run over a's rows. The result is in levels
// of 0 to 255 per channel.
double MeanError(const Image& a, const Image& b) {
  std::vector<uint8_t> ra(size_t(a.width) * 3), rb(ra.size());
  double sum = 0;
  for (int y = 0; y < a.height; ++y) {
    imgkit::RowToBgr(a, y, ra.data());
    imgkit::RowToBgr(b, y, rb.data());
    for (size_t i = 0; i < ra.size(); ++i) sum += std::abs(int(ra[i]) - int(rb[i]));
  }
  return sum / (double(a.width) * a.height * 3);
}

// Offset of the first marker m (0xFF m), 0 when there is none.
size_t FindMarker(const std::vector<uint8_t>& f, uint8_t m) {
  // Starts at 2 to step over the two-byte start-of-image marker. This is a plain byte search that
  // doesn't follow segment lengths. Inside scan data a real 0xFF byte is followed by 0x00, so it
  // can't be taken for a marker there.
  for (size_t i = 2; i + 1 < f.size(); ++i)
    if (f[i] == 0xFF && f[i + 1] == m) return i;
  return 0;
}

// A file written by libjpeg from the BGR picture of img, in a chosen layout.
struct Layout {
  J_COLOR_SPACE space = JCS_YCbCr;  // colour space in the file
  bool progressive = false;
  // Counted in rows of MCUs, not pixel rows; 0 writes no restart markers.
  int restartRows = 0;
  int lumaSampling = 2;  // 2: 4:2:0, 1: 4:4:4
  bool adobe = true;     // Adobe marker on CMYK/YCCK files
};

// pub must stay the first member: libjpeg only knows the jpeg_error_mgr pointer, and the error
// handler casts it back to reach jump.
struct TestError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// Every row is turned to BGR and then rearranged into the component order libjpeg expects for the
// chosen space. If libjpeg fails, the test is marked as failed and an empty vector comes back.
std::vector<uint8_t> Write(const Image& img, const Layout& l) {
  jpeg_compress_struct c;
  TestError err;
  c.err = jpeg_std_error(&err.pub);
  // The standard handler ends the process, so it is replaced before jpeg_create_compress, the
  // first call that can fail.
  err.pub.error_exit = [](j_common_ptr ci) { std::longjmp(reinterpret_cast<TestError*>(ci->err)->jump, 1); };
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // Declared before setjmp, so a longjmp lands where both vectors are still alive and are
  // destroyed normally on return. Four bytes per pixel is the widest case, CMYK.
  std::vector<uint8_t> line(size_t(img.width) * 4), bgr(size_t(img.width) * 3);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    ADD_FAILURE() << "libjpeg could not write the fixture";
    return {};
  }
  jpeg_create_compress(&c);
  // libjpeg allocates and grows this buffer itself; mem and size are final only after
  // jpeg_finish_compress, and the caller has to free mem.
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = JDIMENSION(img.width);
  c.image_height = JDIMENSION(img.height);
  const bool ink = l.space == JCS_CMYK || l.space == JCS_YCCK;
  c.input_components = l.space == JCS_GRAYSCALE ? 1 : ink ? 4 : 3;
  // YCCK files are fed CMYK as well; libjpeg converts to YCCK while compressing.
  c.in_color_space = l.space == JCS_GRAYSCALE ? JCS_GRAYSCALE : ink ? JCS_CMYK : JCS_RGB;
  // The order matters: jpeg_set_defaults needs in_color_space, and jpeg_set_colorspace then resets
  // the sampling factors and the Adobe flag, so both are adjusted only afterwards.
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, l.space);
  jpeg_set_quality(&c, 95, TRUE);
  // Other spaces keep libjpeg's own choice. For RGB that is to write the marker, which tells a
  // reader that the components aren't YCbCr.
  c.write_Adobe_marker = ink ? boolean(l.adobe) : c.write_Adobe_marker;
  if (l.space == JCS_YCbCr || l.space == JCS_YCCK) {
    // Chroma stays at 1 x 1, so luma at 2 x 2 halves the chroma resolution both ways, while 1 x 1
    // keeps it full.
    c.comp_info[0].h_samp_factor = l.lumaSampling;
    c.comp_info[0].v_samp_factor = l.lumaSampling;
  }
  // The scan script is built from the component count and file colour space, so it has to come
  // after jpeg_set_colorspace.
  if (l.progressive) jpeg_simple_progression(&c);
  c.restart_in_rows = l.restartRows;
  jpeg_start_compress(&c, TRUE);
  for (int y = 0; y < img.height; ++y) {
    imgkit::RowToBgr(img, y, bgr.data());
    for (int x = 0; x < img.width; ++x) {
      const uint8_t b = bgr[3 * x], g = bgr[3 * x + 1], r = bgr[3 * x + 2];
      if (l.space == JCS_GRAYSCALE) {
        // Grey pictures have equal channels, so any of the three would do.
        line[x] = r;
      } else if (ink) {
        // No black ink: C, M, Y are 255 - R, G, B. Adobe files store ink inverted.
        uint8_t* p = &line[4 * x];
        // For red 200 the cyan ink is 55; the Adobe form stores 255 - 55 = 200, the red value
        // itself, and the plain form stores 55.
        p[0] = l.adobe ? r : uint8_t(255 - r);
        p[1] = l.adobe ? g : uint8_t(255 - g);
        p[2] = l.adobe ? b : uint8_t(255 - b);
        p[3] = l.adobe ? 255 : 0;
      } else {
        line[3 * x] = r; line[3 * x + 1] = g; line[3 * x + 2] = b;
      }
    }
    JSAMPROW row = line.data();
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // Copied before the free, as the vector can't take over a malloc buffer.
  std::vector<uint8_t> out(mem, mem + size);
  std::free(mem);
  return out;
}

TEST(Jpeg, ReadsEveryLayoutWithItsColourType) {
  // 50 x 37 is no multiple of the 16-pixel MCU, so the right and bottom edges hold partly filled
  // blocks that the reader must crop.
  const Image colour = Colour(50, 37), grey = GreyImage(50, 37);
  auto ycc = [](bool progressive, int restart, int sampling) {
    Layout l;
    l.progressive = progressive;
    l.restartRows = restart;
    l.lumaSampling = sampling;
    return l;
  };
  auto space = [](J_COLOR_SPACE s, bool adobe = true) {
    Layout l;
    l.space = s;
    l.adobe = adobe;
    return l;
  };
  const struct {
    const char* name;
    const Image* img;
    Layout layout;
    int type;
  } cases[] = {
      {"baseline 4:2:0", &colour, ycc(false, 0, 2), imgkit::kColor24},
      {"baseline 4:4:4", &colour, ycc(false, 0, 1), imgkit::kColor24},
      {"progressive", &colour, ycc(true, 0, 2), imgkit::kColor24},
      {"restart markers", &colour, ycc(false, 1, 2), imgkit::kColor24},
      {"progressive with restart markers", &colour, ycc(true, 2, 2), imgkit::kColor24},
      {"RGB components", &colour, space(JCS_RGB), imgkit::kColor24},
      {"CMYK, Adobe", &colour, space(JCS_CMYK), imgkit::kColor24},
      {"CMYK, plain", &colour, space(JCS_CMYK, false), imgkit::kColor24},
      {"YCCK", &colour, space(JCS_YCCK), imgkit::kColor24},
      {"grey", &grey, space(JCS_GRAYSCALE), imgkit::kColor256Grey},
      {"grey progressive", &grey, [] { Layout l; l.space = JCS_GRAYSCALE; l.progressive = true; return l; }(),
       imgkit::kColor256Grey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = Write(*c.img, c.layout);
    if (c.layout.progressive) {
      // 0xC2 is the progressive frame header; this makes sure the fixture really has the layout
      // its name claims.
      EXPECT_NE(0u, FindMarker(file, 0xC2));
    }
    if (c.layout.restartRows) {
      // 0xD0 is the first restart marker. At 4:2:0, 37 rows make three MCU rows, so an interval of
      // one or two rows both produce it.
      EXPECT_NE(0u, FindMarker(file, 0xD0));
    }
    Image back;
    ASSERT_TRUE(imgkit::DecodeJpeg(file.data(), file.size(), back));
    EXPECT_EQ(c.img->width, back.width);
    EXPECT_EQ(c.img->height, back.height);
    EXPECT_EQ(c.type, imgkit::ColorTypeOf(back));
    // Allows for compression loss only. Ink read with the wrong polarity would turn a red of 220
    // into 35 and fail by far.
    EXPECT_LT(MeanError(*c.img, back), 3.0);
  }
}

TEST(Jpeg, RefusesComponentsOfUnknownMeaning) {
  // Two components: no colour space fits them.
  Image img = Colour(16, 16);
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = c.image_height = 16;
  c.input_components = 2;
  c.in_color_space = JCS_UNKNOWN;
  jpeg_set_defaults(&c);
  // With an unknown space libjpeg stores the components unconverted, as many as the input has.
  jpeg_set_colorspace(&c, JCS_UNKNOWN);
  jpeg_start_compress(&c, TRUE);
  // 16 pixels of two components each; the same row is written 16 times.
  std::vector<uint8_t> line(32, 100);
  JSAMPROW row = line.data();
  for (int y = 0; y < 16; ++y) jpeg_write_scanlines(&c, &row, 1);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> file(mem, mem + size);
  std::free(mem);
  // Starts out as a filled image, so a refused file that still touched the output would be noticed
  // below.
  Image out = img;
  EXPECT_FALSE(imgkit::DecodeJpeg(file.data(), file.size(), out));
  EXPECT_EQ(img.bits, out.bits);  // left alone
}

TEST(Jpeg, WritesBaselineWithOneGreyComponentOr420Colour) {
  const struct {
    const char* name;
    Image img;
    int components;
    uint8_t lumaSampling;
  } cases[] = {{"colour", Colour(40, 30), 3, 0x22}, {"grey", GreyImage(40, 30), 1, 0x11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> f;
    ASSERT_TRUE(imgkit::EncodeJpeg(c.img, 80, f));
    // Offsets from the 0xFF of the frame header: 4 is the sample precision, 5 and 6 the height, 7
    // and 8 the width, high byte first, 9 the component count. Three bytes per component follow
    // from 10: id, sampling, quantisation table.
    const size_t sof = FindMarker(f, 0xC0);
    ASSERT_NE(0u, sof);
    EXPECT_EQ(0u, FindMarker(f, 0xC2));
    EXPECT_EQ(8, f[sof + 4]);
    EXPECT_EQ(30, f[sof + 5] << 8 | f[sof + 6]);
    EXPECT_EQ(40, f[sof + 7] << 8 | f[sof + 8]);
    ASSERT_EQ(c.components, f[sof + 9]);
    // The high half is horizontal and the low half vertical sampling, so 0x22 is luma at twice the
    // chroma resolution each way. The chroma bytes follow at offsets 14 and 17.
    EXPECT_EQ(c.lumaSampling, f[sof + 11]);
    for (int i = 1; i < c.components; ++i) EXPECT_EQ(0x11, f[sof + 11 + 3 * i]) << i;
    // Second byte of the end-of-image marker: nothing may follow it.
    EXPECT_EQ(0xD9, f.back());
  }
}

TEST(Jpeg, RoundTripsKeepSizeTypeAndPicture) {
  // Every type the writer takes: 24 bits, 16 and 32 bits, grey with its levels in any order.
  const Image colour = Colour(64, 48);
  // The odd width of 33 makes the row stride differ from the pixel count.
  Image c32, c16, shuffled = GreyImage(33, 21);
  imgkit::Allocate(c32, 64, 48, 32);
  imgkit::Allocate(c16, 64, 48, 16);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint8_t* p = colour.row(y) + 3 * x;
      std::memcpy(c32.row(y) + 4 * x, p, 3);
      // 5-5-5 keeps the top five bits of each channel: red 220, green 128, blue 40 become 27, 16,
      // 5, packed as 0x6E05.
      const uint16_t v = uint16_t((p[2] >> 3) << 10 | (p[1] >> 3) << 5 | (p[0] >> 3));
      std::memcpy(c16.row(y) + 2 * x, &v, 2);
    }
  // Reversed levels: index 30 now means grey 225. A writer that stored indexes instead of palette
  // levels would give a negative picture.
  for (int i = 0; i < 256; ++i) shuffled.palette[size_t(i)] = imgkit::Rgb(uint8_t(255 - i), uint8_t(255 - i), uint8_t(255 - i));
  const struct {
    const char* name;
    const Image* img;
    int type;
  } cases[] = {{"24 bits", &colour, 5}, {"32 bits", &c32, 5}, {"16 bits", &c16, 5},
               {"grey", &shuffled, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> f;
    ASSERT_TRUE(imgkit::EncodeJpeg(*c.img, 90, f));
    Image back;
    ASSERT_TRUE(imgkit::DecodeJpeg(f.data(), f.size(), back));
    EXPECT_EQ(c.img->width, back.width);
    EXPECT_EQ(c.img->height, back.height);
    EXPECT_EQ(c.type, imgkit::ColorTypeOf(back));
    EXPECT_LT(MeanError(*c.img, back), 3.0);
  }
  // Rows handed over in the caller's memory give the same file as the image.
  std::vector<uint8_t> a, b;
  ASSERT_TRUE(imgkit::EncodeJpeg(colour, 80, a));
  ASSERT_TRUE(imgkit::EncodeJpegRows(64, 48, false, colour.bits.data(), colour.stride(), 80, b));
  EXPECT_EQ(a, b);
}

TEST(Jpeg, QualityOrdersFileSizeAndError) {
  const Image img = Colour(120, 90);
  const Image grey = GreyImage(120, 90);
  for (const Image* src : {&img, &grey}) {
    std::vector<uint8_t> low, high;
    ASSERT_TRUE(imgkit::EncodeJpeg(*src, 30, low));
    ASSERT_TRUE(imgkit::EncodeJpeg(*src, 90, high));
    Image lowBack, highBack;
    ASSERT_TRUE(imgkit::DecodeJpeg(low.data(), low.size(), lowBack));
    ASSERT_TRUE(imgkit::DecodeJpeg(high.data(), high.size(), highBack));
    // Quality 90 must give a file at least half as large again as quality 30, with clearly less
    // error, for colour and grey alike.
    EXPECT_LT(low.size() * 3 / 2, high.size());
    EXPECT_GT(MeanError(*src, lowBack), MeanError(*src, highBack) * 1.5);
  }
  // Out-of-range qualities are clamped, not refused.
  std::vector<uint8_t> zero, one, big, hundred;
  ASSERT_TRUE(imgkit::EncodeJpeg(img, 0, zero));
  ASSERT_TRUE(imgkit::EncodeJpeg(img, 1, one));
  ASSERT_TRUE(imgkit::EncodeJpeg(img, 1000, big));
  ASSERT_TRUE(imgkit::EncodeJpeg(img, 100, hundred));
  // 0 must act as 1 and 1000 as 100, down to identical bytes.
  EXPECT_EQ(one, zero);
  EXPECT_EQ(hundred, big);
}

// Private bytes of this process, to see memory that a failed decoding keeps.
size_t PrivateBytes() {
  // Mirrors the extended process memory counters of Windows, so the order and types of the fields
  // are fixed; cb tells the system which size was passed.
  struct Counters {
    DWORD cb, faults;
    SIZE_T peakWorking, working, peakPagedPool, pagedPool, peakNonPaged, nonPaged, pagefile, peakPagefile, priv;
  } c = {};
  c.cb = sizeof c;
  using Fn = BOOL(WINAPI*)(HANDLE, Counters*, DWORD);
  auto fn = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "K32GetProcessMemoryInfo")));
  // 0 stands for "could not be measured", and the caller asserts against it.
  if (!fn || !fn(GetCurrentProcess(), &c, c.cb)) return 0;
  return c.priv ? c.priv : c.pagefile;
}

TEST(Jpeg, CorruptOrCutFilesAreRefusedAndLeaveNothingBehind) {
  // Progressive, so that libjpeg holds every coefficient (some megabytes) when it fails.
  Layout l;
  l.progressive = true;
  l.lumaSampling = 1;
  // At 4:4:4 this is 700 * 500 * 3 coefficients of two bytes, about 2.1 MB per decoding.
  const Image img = Colour(700, 500);
  const std::vector<uint8_t> good = Write(img, l);
  const size_t sos = FindMarker(good, 0xDA);
  ASSERT_NE(0u, sos);
  std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() * 2 / 3));
  std::vector<uint8_t> marker = good;  // a stray marker inside the first scan's data
  // The header of a three-component scan takes 14 bytes, so offset 40 lies in the compressed data.
  marker[sos + 40] = 0xFF;
  marker[sos + 41] = 0xD3;
  std::vector<uint8_t> table = good;  // a scan that uses a Huffman table nobody defined
  // This byte holds the table numbers of the scan's first component: DC table 3 and AC table 3.
  table[sos + 6] = 0x33;
  std::vector<uint8_t> noScan(good.begin(), good.begin() + long(sos));
  const struct {
    const char* name;
    const std::vector<uint8_t>* bytes;
  } cases[] = {{"cut", &cut}, {"stray marker", &marker}, {"undefined table", &table}, {"no scan", &noScan}};
  const Image before = Colour(3, 3);
  for (const auto& c : cases) {
    Image out = before;
    EXPECT_FALSE(imgkit::DecodeJpeg(c.bytes->data(), c.bytes->size(), out)) << c.name;
    EXPECT_EQ(before.bits, out.bits) << c.name;
  }
  Image ok;
  // The undamaged file must decode, so the refusals above come from the damage and not from the
  // layout.
  ASSERT_TRUE(imgkit::DecodeJpeg(good.data(), good.size(), ok));

  // A leak of one failed decoding would be megabytes; forty of them do not add up.
  for (const auto& c : cases) {
    Image out;
    imgkit::DecodeJpeg(c.bytes->data(), c.bytes->size(), out);
  }
  const size_t start = PrivateBytes();
  ASSERT_NE(0u, start);
  for (int i = 0; i < 10; ++i)
    for (const auto& c : cases) {
      Image out;
      imgkit::DecodeJpeg(c.bytes->data(), c.bytes->size(), out);
    }
  // If just one of the cases kept its 2.1 MB, ten rounds would add about 21 MB, well over the 8 MB
  // allowed for heap noise.
  EXPECT_LT(PrivateBytes(), start + (8u << 20));
}

TEST(Jpeg, HarmlessWarningsStillDecode) {
  // Stray bytes between two segments: libjpeg warns and reads on; the picture is whole.
  const Image img = Colour(40, 30);
  std::vector<uint8_t> good;
  ASSERT_TRUE(imgkit::EncodeJpeg(img, 85, good));
  const size_t sos = FindMarker(good, 0xDA);
  std::vector<uint8_t> padded = good;
  // None of the three bytes is 0xFF, so the search for the next marker skips them and still finds
  // the scan header intact.
  padded.insert(padded.begin() + long(sos), {0x00, 0x42, 0x17});
  Image a, b;
  ASSERT_TRUE(imgkit::DecodeJpeg(good.data(), good.size(), a));
  ASSERT_TRUE(imgkit::DecodeJpeg(padded.data(), padded.size(), b));
  // The compressed data is the same in both files, so the pixels must match exactly, not just
  // closely.
  EXPECT_EQ(a.bits, b.bits);
}

TEST(Jpeg, WriterRefusesWhatItCannotWrite) {
  Image mono;
  imgkit::Allocate(mono, 8, 8, 1);
  mono.palette = {0, 0xFFFFFF};
  Image colour8 = GreyImage(8, 8);
  // No pixel uses index 7, as GreyImage starts at level 30. One coloured palette entry is enough
  // for a refusal.
  colour8.palette[7] = 0xFF0000;
  std::vector<uint8_t> f;
  EXPECT_FALSE(imgkit::EncodeJpeg(mono, 80, f));
  EXPECT_FALSE(imgkit::EncodeJpeg(colour8, 80, f));
  EXPECT_FALSE(imgkit::EncodeJpeg(Image(), 80, f));
  EXPECT_FALSE(imgkit::EncodeJpegRows(8, 8, false, nullptr, 24, 80, f));
  // Eight pixels of three bytes need 24 bytes per row, and the stride offers 8.
  EXPECT_FALSE(imgkit::EncodeJpegRows(8, 8, false, colour8.bits.data(), 8, 80, f));  // rows too short
  // Checked once at the end: none of the five refusals may have left bytes in f.
  EXPECT_TRUE(f.empty());
}

}  // namespace

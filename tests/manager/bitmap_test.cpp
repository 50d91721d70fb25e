// Bitmap seals: the DIB view, showing, opening and saving images in seal windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ChildWin.h"
#include "FileNames.h"
#include "Dib.h"
#include "ImgKit.h"
#include "bitmap_fixture.h"
#include "cl/application.h"
#include "cl/form.h"
#include "scripted_dialogs.h"

using namespace bitmap_test;

namespace {

// The dialog scripts expect these texts and this caption exactly as written, half-width kana
// included, so a wording change in the program has to be repeated here.
const char kCaption[] = "霧音印影ＭＧＲ";
const char kReadError[] = "ﾌｧｲﾙ読込時にｴﾗｰが発生しました";
const char kSaveError[] = "ﾌｧｲﾙ保存時にｴﾗｰが発生しました";
const char kUnsupported[] = "ｻﾎﾟｰﾄされていないﾌｧｲﾙの種類です";
const char kWrongFormat[] = "保存形式が違います";
const char kJpegColours[] = "JPEG保存は24ﾋﾞｯﾄｶﾗｰまたは8ﾋﾞｯﾄｸﾞﾚｰ画像のみ可能です";

// Every pixel of a bitmap as 0x00BBGGRR, row by row from the top.
std::vector<COLORREF> Pixels(const cl::Bitmap& b) {
  // The source is copied into a 32-bit DIB section of the same size, whatever its own format. The
  // negative height makes that section top-down, so index y * width + x is pixel (x, y), and
  // 32-bit rows need no padding. An empty bitmap gives an empty list before any GDI object is
  // made.
  std::vector<COLORREF> out;
  if (b.Empty()) return out;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = b.Width();
  bi.bmiHeader.biHeight = -b.Height();
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, dib);
  ::BitBlt(dc, 0, 0, b.Width(), b.Height(), b.DC(), 0, 0, SRCCOPY);
  ::GdiFlush();
  // GDI may still hold the copy in its batch, hence the flush before the memory is read. A pixel
  // in memory reads as 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so the channels are swapped:
  // 0x00102030 becomes RGB(0x10, 0x20, 0x30), which is 0x00302010.
  const auto* p = static_cast<const std::uint32_t*>(bits);
  for (int i = 0; i < b.Width() * b.Height(); ++i) out.push_back(RGB(p[i] >> 16 & 255, p[i] >> 8 & 255, p[i] & 255));
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(dib);
  return out;
}

// For a palette handle GetObject fills in a single WORD, the number of entries. A null handle
// gives 0, so a bitmap without a palette can be compared with 0 directly.
int PaletteSize(HPALETTE p) {
  WORD n = 0;
  if (p) ::GetObjectA(p, sizeof n, &n);
  return n;
}

std::vector<PALETTEENTRY> Entries(HPALETTE p) {
  std::vector<PALETTEENTRY> e(std::size_t(PaletteSize(p)));
  if (!e.empty()) ::GetPaletteEntries(p, 0, UINT(e.size()), e.data());
  return e;
}

// An MDI frame for the seal windows, a folder of the test's own, the kit bound and its live
// images counted: every test ends with no kit image left over.
class BitmapSeal : public ::testing::Test {
 protected:
  // The live count is taken once the kit is bound and before a window exists, so it is the
  // baseline for the whole test. The folder carries the test's name to keep tests apart, and is
  // removed first because CreateDirectory fails on one left behind by an aborted run.
  void SetUp() override {
    ASSERT_EQ("", LoadImageKit());
    live_ = ImageKitLiveImages();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string("bitmapseal_") + info->name();
    RemoveFolder();
    ASSERT_TRUE(::CreateDirectoryA(dir_.c_str(), nullptr));
    frame_ = &app_.CreateForm<cl::MDIFrame>();
    frame_->SetClientSize(1000, 800);
    frame_->Show();
    // The hook captures this fixture, so it has to be cleared before the fixture goes away. It
    // records the kind of the window at the moment of the call, which lets a test check both how
    // often the hook ran and with what.
    TMDIChild::ControlPanelHook = [this](TMDIChild& child) { panelKinds_.push_back(child.Kind); };
  }
  // The order matters: the hook is cleared before the forms go, the forms are destroyed before the
  // images are counted because the windows own them, and the kit is released after that count.
  // Resetting the palette override keeps a display chosen by one test from reaching the next.
  void TearDown() override {
    TMDIChild::ControlPanelHook = nullptr;
    app_.DestroyForms();
    EXPECT_EQ(live_, ImageKitLiveImages()) << "kit images left over";
    ImageKitOverrideSystemPalette(-1);
    FreeImageKit();
    RemoveFolder();
  }

  TMDIChild& NewChild(const std::string& caption) {
    TMDIChild& child = app_.CreateForm<TMDIChild>();
    child.SetCaption(caption);
    return child;
  }
  std::string Path(const std::string& name) const { return dir_ + "\\" + name; }

  // A well-formed BMP file; its pixels are the four coloured quarters (or indices 0..3).
  std::string Bmp(const std::string& name, DibSpec spec) {
    const std::string path = Path(name);
    const int w = spec.width, h = spec.height;
    const bool indexed = spec.bpp <= 8;
    // For indexed images the index is the number of the quarter, 0 and 1 on top and 2 and 3 below.
    // In a 40 by 20 image, (35, 15) gives 70 / 40 + 2 * (30 / 20) = 3. The remainder keeps it
    // inside small tables: with 1 bit, 3 becomes 1, so the lower half repeats the upper one.
    EXPECT_TRUE(WriteBmp(path, MakeDib(spec, [&](int x, int y) {
      return indexed ? std::uint32_t((x * 2 / w) + 2 * (y * 2 / h)) % (1u << spec.bpp) : QuarterColour(x, y, w, h);
    })));
    return path;
  }
  DibSpec Spec(int w, int h, int bpp, std::vector<std::uint32_t> palette = {}) {
    DibSpec s;
    s.width = w;
    s.height = h;
    s.bpp = bpp;
    // An indexed image without a palette of its own gets a full table of 2^bpp colours. Above 8
    // bits the palette stays as passed, normally empty.
    s.palette = palette.empty() && bpp <= 8 ? ColourTable(1 << bpp) : palette;
    return s;
  }
  // A JPEG file written by the kit from a 24-bit (or 8-bit grey) BMP.
  std::string Jpeg(const std::string& name, DibSpec spec) {
    // The kit encodes from a loaded image, so a BMP is written next to the target first, for
    // example c.jpg.bmp for c.jpg. The loaded image is freed again here, so that the live counts
    // taken later see just the window's own image.
    const std::string bmp = Bmp(name + ".bmp", spec);
    HGLOBAL image = ImgKitFileLoad(bmp.c_str(), "", "");
    EXPECT_NE(nullptr, image);
    const std::string path = Path(name);
    EXPECT_NE(0, ImgKitJpegFileSave(path.c_str(), image, "", "", 95, 0));
    ImgKitMemFree(image);
    return path;
  }
  // A seal window opened from the file; the test fails when it does not open.
  TMDIChild& Open(const std::string& path) {
    // The path also becomes the caption, which the saving test relies on when it checks that
    // saving under another name leaves the caption alone.
    TMDIChild& child = NewChild(path);
    cl::ScriptedDialogs ui;
    EXPECT_TRUE(child.LoadFromFile(path));
    app_.ProcessMessages();
    return child;
  }
  void Close(TMDIChild& child) {
    // The messages are processed so that the window and its images are gone on return, since tests
    // read the live count right afterwards. The reference must not be used after this.
    child.Close();
    app_.ProcessMessages();
  }

  cl::Application app_;
  cl::MDIFrame* frame_ = nullptr;
  std::vector<int> panelKinds_;
  int live_ = 0;

 private:
  void RemoveFolder() { test_files::RemoveFolder(dir_); }
  std::string dir_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The view

TEST(DibView, ColorCountFromTheHeader) {
  // With a 40-byte header a nonzero biClrUsed wins over the bit depth, even at 24 bits, and is not
  // limited by it: 1 bit with 300 gives 300. Just its low 16 bits count, so 0x10003 gives 3. With
  // biClrUsed 0 the count is 2, 16 or 256 for 1, 4 and 8 bits and 0 for the other depths. A
  // 12-byte header has no such field, so the 7 stored there is ignored and 8 bits still give 256.
  const struct { std::uint32_t size; int bits; std::uint32_t used; int count; } cases[] = {
      {40, 1, 0, 2},     {40, 4, 0, 16},  {40, 8, 0, 256},       {40, 24, 0, 0},
      {40, 16, 0, 0},    {40, 32, 0, 0},  {40, 8, 5, 5},         {40, 24, 5, 5},
      {40, 1, 300, 300}, {40, 4, 0x10003, 3}, {108, 8, 0, 256},  {40, 2, 0, 0},
      {12, 8, 7, 256},   {12, 4, 0, 16},  {12, 24, 9, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + "/" + std::to_string(c.bits) + "/" + std::to_string(c.used));
    // The buffer is 40 bytes even when the size field says 108, so ColorCount must manage with the
    // fields of the first 40 bytes.
    std::uint8_t header[40] = {};
    std::memcpy(header, &c.size, 4);
    const std::uint16_t bits = std::uint16_t(c.bits);
    if (c.size == 12) {
      std::memcpy(header + 10, &bits, 2);  // bcBitCount; biClrUsed's place holds garbage
      std::memcpy(header + 32, &c.used, 4);
    } else {
      std::memcpy(header + 14, &bits, 2);
      std::memcpy(header + 32, &c.used, 4);
    }
    EXPECT_EQ(c.count, TMDIB::ColorCount(header));
  }
}

TEST(DibView, PaletteFromTheColourTable) {
  DibSpec s;
  s.bpp = 8;
  s.clrUsed = 5;
  s.palette = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0};
  std::vector<std::uint8_t> dib = MakeDib(s, [](int, int) { return 0u; });
  HPALETTE p = TMDIB::CreateDibPalette(dib.data(), dib.size());
  std::vector<PALETTEENTRY> e = Entries(p);
  ASSERT_EQ(5u, e.size());
  for (int i = 0; i < 5; ++i) {
    // Palette values in a DibSpec are 0xRRGGBB: for 0x102030 the BYTE casts pick out red 0x10,
    // green 0x20 and blue 0x30.
    EXPECT_EQ(BYTE(s.palette[i] >> 16), e[i].peRed);
    EXPECT_EQ(BYTE(s.palette[i] >> 8), e[i].peGreen);
    EXPECT_EQ(BYTE(s.palette[i]), e[i].peBlue);
    EXPECT_EQ(0, e[i].peFlags);
  }
  ::DeleteObject(p);

  // A table that does not fit into what can be read gives no palette.
  EXPECT_EQ(nullptr, TMDIB::CreateDibPalette(dib.data(), 40 + 4 * 4));
  // No palette without a 40-byte header, or for 16 and 32 bits without a table.
  std::vector<std::uint8_t> other = dib;
  // Overwriting the first four bytes changes the header size and nothing else. The table that gave
  // a palette above is still there, so the null result comes from the header size alone.
  const std::uint32_t sizes[] = {12, 108, 124};
  for (std::uint32_t size : sizes) {
    std::memcpy(other.data(), &size, 4);
    EXPECT_EQ(nullptr, TMDIB::CreateDibPalette(other.data(), other.size())) << size;
  }
  for (int bits : {16, 32}) {
    DibSpec t;
    t.bpp = bits;
    std::vector<std::uint8_t> d = MakeDib(t, [](int, int) { return 0u; });
    EXPECT_EQ(nullptr, TMDIB::CreateDibPalette(d.data(), d.size())) << bits;
  }
  EXPECT_EQ(nullptr, TMDIB::CreateDibPalette(nullptr, 100));
}

TEST(DibView, TwentyFourBitsGetTheColourCube) {
  DibSpec s;
  std::vector<std::uint8_t> dib = MakeDib(s, [](int, int) { return 0u; });
  HPALETTE p = TMDIB::CreateDibPalette(dib.data(), dib.size());
  std::vector<PALETTEENTRY> e = Entries(p);
  ::DeleteObject(p);
  ASSERT_EQ(256u, e.size());
  // The index holds red in bits 0 to 2 and green in bits 3 to 5, both in steps of 32, and blue in
  // bits 6 and 7 in steps of 64. Index 130 is 2 + 0 * 8 + 2 * 64, which gives red 64, green 0 and
  // blue 128. The last entry is therefore 224, 224, 192 and not pure white.
  const struct { int i, r, g, b; } cases[] = {
      {0, 0, 0, 0},     {1, 32, 0, 0},     {7, 224, 0, 0},     {8, 0, 32, 0},     {9, 32, 32, 0},
      {63, 224, 224, 0}, {64, 0, 0, 64},   {130, 64, 0, 128},  {255, 224, 224, 192},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.i);
    EXPECT_EQ(c.r, e[c.i].peRed);
    EXPECT_EQ(c.g, e[c.i].peGreen);
    EXPECT_EQ(c.b, e[c.i].peBlue);
  }
}

TEST(DibView, FieldsDescribeTheBlock) {
  // Stride is the row rounded up to four bytes, (width * bpp + 31) / 32 * 4. Ten pixels of 24 bits
  // are 240 bits, 271 / 32 = 8 and so 32 bytes, while going from 32 to 33 pixels of 1 bit doubles
  // the row from 4 to 8. The table column is in bytes, four per colour, so 4 bits give 64. Depths
  // of 16 and 32 have format 0 and no table.
  const struct { int width, height, bpp, stride, format, table; } cases[] = {
      {10, 3, 24, 32, 6, 0}, {32, 2, 1, 4, 1, 8}, {33, 2, 1, 8, 1, 8}, {3, 4, 4, 4, 2, 64},
      {5, 1, 8, 8, 3, 1024}, {3, 2, 16, 8, 0, 0}, {3, 2, 32, 12, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bpp) + " bits, " + std::to_string(c.width) + " wide");
    DibSpec s;
    s.width = c.width;
    s.height = c.height;
    s.bpp = c.bpp;
    if (c.bpp <= 8) s.palette = GreyTable(1 << c.bpp);
    HGLOBAL h = ToHandle(MakeDib(s, [](int, int) { return 0u; }));
    {
      // The view keeps the block locked as long as it lives, and the inner scope ends it before
      // the lock count is read again. It does not free the block, so the caller still has to do
      // that, and only after the view is gone.
      TMDIB view(h);
      ASSERT_TRUE(view.Valid());
      EXPECT_EQ(h, view.DibHandle);
      EXPECT_EQ(c.width, view.DibWidth);
      EXPECT_EQ(c.height, view.DibHeight);
      EXPECT_EQ(c.width * c.height, view.PixelCount);
      EXPECT_EQ(c.stride, view.Stride);
      EXPECT_EQ(c.format, view.FormatCode);
      EXPECT_EQ(c.table, view.ColorTableSize);
      EXPECT_EQ(c.stride * c.height, view.DibImageSize);
      BYTE* base = reinterpret_cast<BYTE*>(view.DibHeader);
      EXPECT_EQ(base + 40, view.DibColors);
      EXPECT_EQ(base + 40 + c.table, view.DibBits);
      // Rows are stored from the bottom up, so the top row comes last: for the 10 by 3 image at 24
      // bits it starts 32 * 2 = 64 bytes after DibBits.
      EXPECT_EQ(view.DibBits + c.stride * (c.height - 1), view.RowCursor);  // the top row
      EXPECT_EQ(1u, ::GlobalFlags(h) & GMEM_LOCKCOUNT);
    }
    EXPECT_EQ(0u, ::GlobalFlags(h) & GMEM_LOCKCOUNT);  // unlocked again
    ::GlobalFree(h);
  }
}

namespace {

// A form with an image control to copy into.
class DibCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = &app_.CreateForm<cl::Form>();
    image_ = new cl::Image(*form_);
    form_->Show();
  }
  void TearDown() override {
    // The control is created with new on the form and owned by the test, so it is deleted while
    // its form still exists.
    delete image_;
    app_.DestroyForms();
  }
  // Copies the DIB into the control; the control held another picture before.
  bool Show(const std::vector<std::uint8_t>& dib) {
    // A 2 by 2 picture is put in first so that a refused DIB can be told from an untouched
    // control. Without it, the check that a refusal leaves the bitmap empty would pass even if
    // CopyToImage did nothing.
    image_->Bitmap().SetPixelFormat(cl::PixelFormat::pf32bit);
    image_->Bitmap().SetSize(2, 2);
    HGLOBAL h = ToHandle(dib);
    bool shown;
    {
      TMDIB view(h);
      shown = view.CopyToImage(*image_);
    }
    EXPECT_EQ(0u, ::GlobalFlags(h) & GMEM_LOCKCOUNT);
    ::GlobalFree(h);
    return shown;
  }
  cl::Application app_;
  cl::Form* form_ = nullptr;
  cl::Image* image_ = nullptr;
};

}  // namespace

TEST_F(DibCopy, PixelsOfEveryFormat) {
  // Nine columns make the 1-bit and 4-bit rows end in the middle of a byte, and 24-bit rows need
  // padding (27 bytes become 28), so a row length computed without rounding shifts the picture and
  // shows up.
  const int w = 9, h = 5;
  const struct { int bpp; cl::PixelFormat format; int paletteSize; } cases[] = {
      {1, cl::PixelFormat::pf1bit, 2},
      {4, cl::PixelFormat::pf4bit, 16},
      {8, cl::PixelFormat::pf8bit, 256},
      {24, cl::PixelFormat::pf24bit, 256},
      {16, cl::PixelFormat::Device, 0},
      {32, cl::PixelFormat::Device, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bpp) + " bits");
    DibSpec s;
    s.width = w;
    s.height = h;
    s.bpp = c.bpp;
    if (c.bpp <= 8) s.palette = ColourTable(1 << c.bpp);
    // Indexed: a different index per column; otherwise the coloured quarters.
    auto value = [&](int x, int y) -> std::uint32_t {
      // The index changes from one column to the next, so swapped bits or nibbles show. It stays
      // below 4 to use the first table entries: at 8 bits, (5, 2) gives 7 % 256 % 4 = 3, and at 1
      // bit it gives 7 % 2 = 1.
      if (c.bpp <= 8) return std::uint32_t(x + y) % (1u << c.bpp) % 4;
      return QuarterColour(x, y, w, h);
    };
    ASSERT_TRUE(Show(MakeDib(s, value)));
    const cl::Bitmap& b = image_->Bitmap();
    EXPECT_EQ(w, b.Width());
    EXPECT_EQ(h, b.Height());
    EXPECT_EQ(c.format, b.PixelFormat());
    EXPECT_EQ(c.paletteSize, PaletteSize(b.Palette()));
    std::vector<COLORREF> px = Pixels(b);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint32_t v = value(x, y);
        const std::uint32_t rgb = c.bpp <= 8 ? s.palette[v] : v;
        // The comparison is exact at 16 bits too, so the quarter colours have to be ones that such
        // a pixel holds without loss.
        ASSERT_EQ(ToColorRef(rgb), px[std::size_t(y * w + x)]) << x << "," << y;
      }
  }
}

TEST_F(DibCopy, OddHeadersAreShownOrRefusedWithoutReadingOutside) {
  const int w = 6, h = 4;
  auto quarters = [&](int x, int y) { return QuarterColour(x, y, w, h); };
  DibSpec base;
  base.width = w;
  base.height = h;
  const std::vector<std::uint8_t> good = MakeDib(base, quarters);
  // Both helpers take the DIB by value and return the changed copy, so good stays intact for the
  // next case. The offsets are those of BITMAPINFOHEADER: 0 size, 4 width, 8 height, 14 bits per
  // pixel, 16 compression and 32 colours used.
  auto set32 = [](std::vector<std::uint8_t> d, std::size_t offset, std::uint32_t v) {
    std::memcpy(d.data() + offset, &v, 4);
    return d;
  };
  auto set16 = [](std::vector<std::uint8_t> d, std::size_t offset, std::uint16_t v) {
    std::memcpy(d.data() + offset, &v, 2);
    return d;
  };
  DibSpec zero = base, topDown = base, padded = base;
  zero.zeroSizeImage = true;
  topDown.topDown = true;
  padded.extraSizeImage = 64;
  std::vector<std::uint8_t> truncated = good;
  // Six pixels of 24 bits take 18 bytes, padded to 20, so four rows are 80 bytes. Removing 48
  // leaves 32, one whole row and part of the second, while the header still promises four.
  truncated.resize(good.size() - 24 * 2);
  // The first four shapes are legal and must give the same picture; top-down rows in particular
  // must not come out upside down. The others promise more than the block holds, or a form that is
  // not supported. A biClrUsed of 0xFFFF, for instance, asks for 262140 bytes of table and puts
  // the pixels far behind the end of the block.
  const struct { const char* what; std::vector<std::uint8_t> dib; bool shown; } cases[] = {
      {"as made", good, true},
      {"biSizeImage 0", MakeDib(zero, quarters), true},
      {"top-down rows", MakeDib(topDown, quarters), true},
      {"biSizeImage beyond the rows", MakeDib(padded, quarters), true},
      {"rows cut short", truncated, false},
      {"huge biClrUsed", set32(good, 32, 0xFFFF), false},
      {"biSize beyond the block", set32(good, 0, 4096), false},
      {"biSize 20", set32(good, 0, 20), false},
      {"width 0", set32(good, 4, 0), false},
      {"negative width", set32(good, 4, std::uint32_t(-6)), false},
      {"height 0", set32(good, 8, 0), false},
      {"height far beyond the block", set32(good, 8, 30000), false},
      {"width far beyond the block", set32(good, 4, 20000), false},
      {"7 bits per pixel", set16(good, 14, 7), false},
      {"run-length rows", set32(good, 16, BI_RLE8), false},
      {"8 bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 8), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.shown, Show(c.dib));
    const cl::Bitmap& b = image_->Bitmap();
    if (!c.shown) {
      EXPECT_TRUE(b.Empty());  // no picture rather than the previous one
      continue;
    }
    ASSERT_EQ(w, b.Width());
    ASSERT_EQ(h, b.Height());
    std::vector<COLORREF> px = Pixels(b);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(ToColorRef(quarters(x, y)), px[std::size_t(y * w + x)]) << x << "," << y;
  }
  // A null or freed handle is no DIB.
  TMDIB none(nullptr);
  EXPECT_FALSE(none.CopyToImage(*image_));
}

TEST_F(DibCopy, AViewPaintsOnce) {
  DibSpec s;
  s.width = 3;
  s.height = 3;
  HGLOBAL h = ToHandle(MakeDib(s, [](int, int) { return 0x00FF00u; }));
  {
    TMDIB view(h);
    EXPECT_TRUE(view.CopyToImage(*image_));
    // One copy uses the view up. A second call on it returns false but leaves the picture in
    // place, unlike a refused header, which empties the control. Painting again takes a new TMDIB.
    EXPECT_FALSE(view.CopyToImage(*image_));
    EXPECT_EQ(3, image_->Bitmap().Width());  // the picture stays
  }
  ::GlobalFree(h);
}

// ---------------------------------------------------------------------------------------------
// Seal windows holding images

TEST_F(BitmapSeal, SelectionSquareWaitsForTheImage) {
  TMDIChild& child = NewChild("新規ビットマップ印");
  EXPECT_FALSE(child.RectShape.Visible());
  EXPECT_FALSE(child.RectShape.Enabled());
  EXPECT_EQ(&child.Image1, &child.RectShape.Parent());
  // A pen in Xor mode inverts the picture below it, and drawing the same outline again restores
  // it. The clear brush leaves the inside of the square visible.
  EXPECT_EQ(RGB(255, 255, 0), child.RectShape.PenColor());
  EXPECT_EQ(cl::PenMode::Xor, child.RectShape.PenMode());
  EXPECT_EQ(3, child.RectShape.PenWidth());
  EXPECT_EQ(cl::BrushStyle::Clear, child.RectShape.BrushStyle());
  EXPECT_EQ(nullptr, child.ImageHandle);
  EXPECT_EQ(nullptr, child.UndoHandle);
  EXPECT_FALSE(child.HasUndo);
}

TEST_F(BitmapSeal, OpensImagesAtTheirSizeWithTheSquarePlaced) {
  // The square's side is the smallest of width, height and 250, and it is centred with the halves
  // rounded down. 640 by 480 gives side 250, left (640 - 250) / 2 = 195 and top (480 - 250) / 2 =
  // 115. At 250 by 251 the spare row halves to 0, and at 251 by 249 the left edge is 1.
  const struct { const char* name; int w, h; int side, left, top; } cases[] = {
      {"a.bmp", 100, 80, 80, 10, 0},     {"b.BMP", 640, 480, 250, 195, 115}, {"c.jpg", 300, 400, 250, 25, 75},
      {"d.JPG", 200, 180, 180, 10, 0},   {"e.bmp", 80, 60, 60, 10, 0},       {"f.bmp", 250, 251, 250, 0, 0},
      {"g.bmp", 251, 249, 249, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool jpeg = FileExtension(c.name) == ".jpg";
    const std::string path = jpeg ? Jpeg(c.name, Spec(c.w, c.h, 24)) : Bmp(c.name, Spec(c.w, c.h, 24));
    // Clearing the record first makes the later comparison mean that opening this one file called
    // the hook exactly once, with the kind already set.
    panelKinds_.clear();
    TMDIChild& child = Open(path);
    EXPECT_EQ(KindBitmap, child.Kind);
    EXPECT_EQ(path, child.FileName);
    EXPECT_EQ(0, child.BmpResolution);
    EXPECT_EQ(std::vector<int>{KindBitmap}, panelKinds_);
    EXPECT_EQ(c.w, child.ImageInfo.Width);
    EXPECT_EQ(c.h, child.ImageInfo.Height);
    EXPECT_EQ(5, child.ImageInfo.ColorType);
    EXPECT_EQ(c.w, child.ViewWidth);
    EXPECT_EQ(c.h, child.ViewHeight);
    EXPECT_EQ(c.w, child.Image1.Width());
    EXPECT_EQ(c.h, child.Image1.Height());
    EXPECT_EQ(c.w, child.ClientWidth());
    EXPECT_EQ(c.h, child.ClientHeight());
    EXPECT_TRUE(child.RectShape.Visible());
    EXPECT_EQ(c.side, child.RectShape.Width());
    EXPECT_EQ(c.side, child.RectShape.Height());
    EXPECT_EQ(c.left, child.RectShape.Left());
    EXPECT_EQ(c.top, child.RectShape.Top());
    // The picture is the image: the quarters' colours (a JPEG within its loss).
    const cl::Bitmap& b = child.Image1.Bitmap();
    ASSERT_EQ(c.w, b.Width());
    ASSERT_EQ(c.h, b.Height());
    std::vector<COLORREF> px = Pixels(b);
    for (int qy = 0; qy < 2; ++qy)
      for (int qx = 0; qx < 2; ++qx) {
        // One point is taken from the middle of each quarter, for 640 by 480 at x 160 and 480 and
        // y 120 and 360. That keeps clear of the edges between colours, where JPEG loss is
        // greatest.
        const int x = c.w / 4 + qx * c.w / 2, y = c.h / 4 + qy * c.h / 2;
        const COLORREF want = ToColorRef(QuarterColour(x, y, c.w, c.h)), got = px[std::size_t(y * c.w + x)];
        const int tolerance = jpeg ? 24 : 0;
        EXPECT_NEAR(GetRValue(want), GetRValue(got), tolerance) << x << "," << y;
        EXPECT_NEAR(GetGValue(want), GetGValue(got), tolerance) << x << "," << y;
        EXPECT_NEAR(GetBValue(want), GetBValue(got), tolerance) << x << "," << y;
      }
    EXPECT_EQ(live_ + 1, ImageKitLiveImages());  // the window's image only
    Close(child);
    EXPECT_EQ(live_, ImageKitLiveImages());
  }
}

TEST_F(BitmapSeal, FullColourOfSixteenAndThirtyTwoBitsIsConvertedOnOpen) {
  // ColorType is numbered differently from the view's FormatCode: 24 bits is 5 here but 6 there.
  // Grey tables have types of their own, 1 for 4 bits and 4 for 8 bits. Images of 16 and 32 bits,
  // types 6 and 7, are stored with 24 bits.
  const struct { int bpp; bool grey; int type; int storedBits; } cases[] = {
      {1, false, 0, 1},  {4, false, 2, 4}, {4, true, 1, 4},    {8, false, 3, 8},
      {8, true, 4, 8},   {24, false, 5, 24}, {16, false, 6, 24}, {32, false, 7, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bpp) + (c.grey ? " grey" : ""));
    const int w = 40, h = 20;
    DibSpec s = Spec(w, h, c.bpp, c.grey ? GreyTable(1 << c.bpp) : std::vector<std::uint32_t>{});
    const std::string path = Bmp("t" + std::to_string(c.bpp) + (c.grey ? "g" : "") + ".bmp", s);
    TMDIChild& child = Open(path);
    EXPECT_EQ(c.type, child.ImageInfo.ColorType);  // as read before the conversion
    EXPECT_EQ(c.storedBits, BitsOf(child.ImageHandle));
    // The window's ImageInfo keeps the type from the file, so the handle is asked again to learn
    // the type it has now: 6 and 7 have become 5, the others are unchanged.
    TImageInfo now{};
    ImgKitImageInfo(child.ImageHandle, &now);
    EXPECT_EQ(c.type >= 6 ? 5 : c.type, now.ColorType);
    EXPECT_EQ(w, now.Width);
    EXPECT_EQ(h, now.Height);
    if (c.bpp >= 16) {  // the colours survive the conversion
      std::vector<COLORREF> px = Pixels(child.Image1.Bitmap());
      for (int y : {5, 15})
        for (int x : {5, 35}) EXPECT_EQ(ToColorRef(QuarterColour(x, y, w, h)), px[std::size_t(y * w + x)]);
    }
    EXPECT_EQ(live_ + 1, ImageKitLiveImages());
    Close(child);
  }
}

TEST_F(BitmapSeal, DisplayReducesColoursOnPaletteDisplaysOnly) {
  const cl::PixelFormat f1 = cl::PixelFormat::pf1bit, f4 = cl::PixelFormat::pf4bit,
                        f8 = cl::PixelFormat::pf8bit, f24 = cl::PixelFormat::pf24bit;
  // The first column is the number of colours the display is said to have, with 0 for no palette.
  // An image is reduced when it has more colours than that: on 16 colours, 8 and more bits are
  // shown as 4, and on 256 colours, 16 and more bits as 8. Smaller images keep their depth.
  const struct { int display; int bpp; bool grey; cl::PixelFormat shown; } cases[] = {
      {0, 24, false, f24},  {0, 8, false, f8},   {0, 4, false, f4},   {0, 1, false, f1},
      {16, 24, false, f4},  {16, 8, false, f4},  {16, 8, true, f4},   {16, 4, false, f4}, {16, 1, false, f1},
      {256, 24, false, f8}, {256, 8, false, f8}, {256, 8, true, f8},  {256, 4, false, f4},
      {256, 16, false, f8}, {16, 32, false, f4},
  };
  const int w = 32, h = 16;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.display) + " display, " + std::to_string(c.bpp) + (c.grey ? " grey" : ""));
    ImageKitOverrideSystemPalette(c.display);
    std::vector<std::uint32_t> table = c.grey ? GreyTable(1 << c.bpp) : std::vector<std::uint32_t>{};
    const std::string path = Bmp("d.bmp", Spec(w, h, c.bpp, table));
    TMDIChild& child = Open(path);
    const TImageInfo info = child.ImageInfo;
    HGLOBAL image = child.ImageHandle;
    const int storedBits = BitsOf(image);
    const cl::Bitmap& b = child.Image1.Bitmap();
    EXPECT_EQ(c.shown, b.PixelFormat());
    EXPECT_EQ(w, b.Width());
    EXPECT_EQ(h, b.Height());
    // An unreduced indexed image keeps its own colour table as the palette.
    if (c.bpp <= 8 && c.shown == (c.bpp == 1 ? f1 : c.bpp == 4 ? f4 : f8))
      EXPECT_EQ(1 << c.bpp, PaletteSize(b.Palette()));
    if (c.shown == f24) EXPECT_EQ(256, PaletteSize(b.Palette()));  // the colour cube
    // At most four colours: a reduction keeps them exactly, greys within a step of 16 greys.
    const int tolerance = c.grey && c.bpp == 8 && c.display == 16 ? 17 : 0;
    std::vector<COLORREF> px = Pixels(b);
    std::vector<std::uint32_t> colours = c.bpp <= 8 ? (table.empty() ? ColourTable(1 << c.bpp) : table)
                                                    : std::vector<std::uint32_t>{};
    for (int y : {3, 12})
      for (int x : {3, 20}) {
        // This repeats the index rule of Bmp, including its wrap for small tables, and the two
        // have to change together. In the 32 by 16 image, (20, 12) is index 1 + 2 * 1 = 3, or 1
        // with a two-colour table.
        const std::uint32_t rgb = c.bpp <= 8 ? colours[std::size_t((x * 2 / w) + 2 * (y * 2 / h)) % colours.size()]
                                             : QuarterColour(x, y, w, h);
        const COLORREF got = px[std::size_t(y * w + x)];
        EXPECT_NEAR(int(rgb >> 16 & 255), GetRValue(got), tolerance) << x << "," << y;
        EXPECT_NEAR(int(rgb >> 8 & 255), GetGValue(got), tolerance) << x << "," << y;
        EXPECT_NEAR(int(rgb & 255), GetBValue(got), tolerance) << x << "," << y;
      }
    // Showing changes neither the image nor its information.
    child.ShowImage();
    // The handle, its depth and the information must all survive another ShowImage, so a reduction
    // for the display has to work on a copy and free it; the live count below would reveal one
    // left over.
    EXPECT_EQ(image, child.ImageHandle);
    EXPECT_EQ(storedBits, BitsOf(child.ImageHandle));
    EXPECT_EQ(0, std::memcmp(&info, &child.ImageInfo, sizeof info));
    EXPECT_EQ(live_ + 1, ImageKitLiveImages());
    Close(child);
  }
}

TEST_F(BitmapSeal, SaveAsBmpOrJpegWithTheMessagesOfEveryFailure) {
  // JPEG takes 24-bit colour or 8-bit grey. Other depths give two messages in this order, first
  // the reason and then the general save error. An unknown extension, .jpeg among them, gives just
  // the format message, and a folder that does not exist just the save error.
  const struct {
    const char* name;
    int bpp;
    bool grey;
    std::vector<const char*> messages;
    const char* magic;  // first bytes of the written file
  } cases[] = {
      {"full.bmp", 24, false, {}, "BM"},
      {"full.jpg", 24, false, {}, "\xFF\xD8"},
      {"full.JPG", 24, false, {}, "\xFF\xD8"},
      {"grey.jpg", 8, true, {}, "\xFF\xD8"},
      {"sixteen.jpg", 4, false, {kJpegColours, kSaveError}, nullptr},
      {"sixteen.bmp", 4, false, {}, "BM"},
      {"greysixteen.jpg", 4, true, {kJpegColours, kSaveError}, nullptr},
      {"two.jpg", 1, false, {kJpegColours, kSaveError}, nullptr},
      {"colour256.jpg", 8, false, {kJpegColours, kSaveError}, nullptr},
      {"full.png", 24, false, {kWrongFormat}, nullptr},
      {"full.jpeg", 24, false, {kWrongFormat}, nullptr},
      {"full.krn", 24, false, {kWrongFormat}, nullptr},
      {"missing\\full.bmp", 24, false, {kSaveError}, nullptr},
      {"missing\\full.jpg", 24, false, {kSaveError}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> table = c.grey ? GreyTable(1 << c.bpp) : std::vector<std::uint32_t>{};
    const std::string source = Bmp("source.bmp", Spec(30, 20, c.bpp, table));
    TMDIChild& child = Open(source);
    const std::string path = Path(c.name);
    ::DeleteFileA(path.c_str());
    {
      cl::ScriptedDialogs ui;
      for (const char* m : c.messages) ui.ExpectMessage(m, kCaption, MB_OK, IDOK);
      // The list of messages doubles as the expected result: a save succeeds exactly when no
      // message is scripted for it.
      EXPECT_EQ(c.messages.empty(), child.SaveToFile(path));
      ui.Verify();
    }
    if (c.magic) {
      // A successful save moves the window's FileName to the new path, while its caption stays
      // that of the source, as checked at the end of the loop.
      EXPECT_EQ(path, child.FileName);
      HANDLE f = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, f);
      char head[2] = {};
      DWORD got = 0;
      ::ReadFile(f, head, 2, &got, nullptr);
      ::CloseHandle(f);
      EXPECT_EQ(std::string(c.magic), std::string(head, 2));
      // What was written is the whole image at its size.
      HGLOBAL back = ImgKitFileLoad(path.c_str(), "", "");
      ASSERT_NE(nullptr, back);
      TImageInfo info{};
      ImgKitImageInfo(back, &info);
      EXPECT_EQ(30, info.Width);
      EXPECT_EQ(20, info.Height);
      if (std::string(c.magic) == "BM") EXPECT_EQ(child.ImageInfo.ColorType, info.ColorType);
      ImgKitMemFree(back);
    } else {
      EXPECT_EQ(source, child.FileName);  // unchanged
      // The target was deleted before the save, so a file found here could only come from the
      // failed attempt.
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(path.c_str()));  // nothing written
    }
    EXPECT_EQ(source, child.Caption());
    Close(child);
  }
}

TEST_F(BitmapSeal, SavedAfterAReducedDisplayTheImageIsWhole) {
  ImageKitOverrideSystemPalette(16);
  TMDIChild& child = Open(Bmp("full.bmp", Spec(40, 30, 24)));
  // This makes sure that the display really was reduced to 4 bits. Otherwise the 24 bits found in
  // the saved file would not show that saving uses the stored image and not the picture on screen.
  EXPECT_EQ(cl::PixelFormat::pf4bit, child.Image1.Bitmap().PixelFormat());
  const std::string path = Path("saved.bmp");
  cl::ScriptedDialogs ui;
  ASSERT_TRUE(child.SaveToFile(path));
  HGLOBAL back = ImgKitFileLoad(path.c_str(), "", "");
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(24, BitsOf(back));
  ImgKitMemFree(back);
  Close(child);
}

TEST_F(BitmapSeal, UnreadableImagesShowTheReadError) {
  const std::string corrupt = Path("corrupt.bmp"), empty = Path("empty.jpg"), text = Path("text.jpg");
  {
    // The whole file would be 14 + 40 + 20 * 60 = 1254 bytes. Cut at 100, both headers are intact
    // but just 46 bytes of the first row remain, so the damage shows only when the rows are read.
    std::vector<std::uint8_t> dib = MakeDib(Spec(20, 20, 24), [](int, int) { return 0u; });
    ASSERT_TRUE(WriteBmp(corrupt, dib));
    HANDLE f = ::CreateFileA(corrupt.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ::SetFilePointer(f, 100, nullptr, FILE_BEGIN);  // cut into the rows
    ::SetEndOfFile(f);
    ::CloseHandle(f);
    f = ::CreateFileA(empty.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ::CloseHandle(f);
    f = ::CreateFileA(text.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put;
    ::WriteFile(f, "not a picture", 13, &put, nullptr);
    ::CloseHandle(f);
  }
  // Neither missing.bmp nor a.jpeg is ever created. That the second gives the message about the
  // file type shows that the extension is judged before the file is looked for.
  const struct { std::string path; const char* message; } cases[] = {
      {corrupt, kReadError},          {empty, kReadError},    {text, kReadError},
      {Path("missing.bmp"), kReadError}, {Path("a.jpeg"), kUnsupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TMDIChild& child = NewChild(c.path);
    panelKinds_.clear();
    cl::ScriptedDialogs ui;
    ui.ExpectMessage(c.message, kCaption, MB_OK, IDOK);
    EXPECT_FALSE(child.LoadFromFile(c.path));
    ui.Verify();
    EXPECT_EQ(KindEmpty, child.Kind);
    EXPECT_EQ(nullptr, child.ImageHandle);
    EXPECT_FALSE(child.RectShape.Visible());
    // A failed load leaves the window as it was when new: no kind, no image, no square, and no
    // call to the control panel hook.
    EXPECT_TRUE(panelKinds_.empty());
    EXPECT_EQ(live_, ImageKitLiveImages());
    Close(child);
  }
}

TEST_F(BitmapSeal, ClosingFreesTheImageAndTheUndoCopy) {
  TMDIChild& child = Open(Bmp("a.bmp", Spec(50, 50, 24)));
  EXPECT_EQ(live_ + 1, ImageKitLiveImages());
  // The copy is handed to the window by hand, as an undo step would leave it. From then on the
  // window owns it, so the test must not free it; closing has to bring the count down by two.
  child.UndoHandle = ImgKitCopy(child.ImageHandle, "", "");
  child.HasUndo = true;
  EXPECT_EQ(live_ + 2, ImageKitLiveImages());
  Close(child);
  EXPECT_EQ(live_, ImageKitLiveImages());
  EXPECT_EQ(nullptr, frame_->ActiveMDIChild());
}

TEST_F(BitmapSeal, OnlyLoadingShowsTheKitsProgressWindow) {
  ImageKitOverrideSystemPalette(256);  // the display's reduction runs too, and quietly
  const std::string bmp = Bmp("p.bmp", Spec(40, 40, 32));
  std::vector<std::string> shown;
  // The hook procedure writes through this pointer, so it is set before the hook is installed and
  // cleared after it is removed. It points to a local vector and must not outlast this test.
  g_progress = &shown;
  HHOOK hook = ::SetWindowsHookExA(WH_CBT, RecordProgress, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  TMDIChild& child = Open(bmp);  // loads, converts 32 to 24 bits, shows with 256 colours
  // The titles seen while opening are copied out before the list is cleared, so that saving and
  // showing again start from an empty record.
  const std::vector<std::string> load = shown;
  shown.clear();
  {
    cl::ScriptedDialogs ui;
    EXPECT_TRUE(child.SaveToFile(Path("q.bmp")));
    EXPECT_TRUE(child.SaveToFile(Path("q.jpg")));
  }
  child.ShowImage();
  const std::vector<std::string> rest = shown;
  ::UnhookWindowsHookEx(hook);
  g_progress = nullptr;
  // The exact list means a single progress window for the whole opening. The conversion from 32 to
  // 24 bits and the reduction to 256 colours run as well but add nothing to it.
  EXPECT_EQ((std::vector<std::string>{"霧音印影ＭＧＲ", "画像読込中"}), load);
  EXPECT_TRUE(rest.empty());
  Close(child);
}

// The four kit DLLs, loaded and called by name as the manager does.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "bmp_builder.h"
#include "imgkit/image.h"
#include "progressive_jpeg.h"

namespace {

// The kit fills this through a raw pointer, so the five 32-bit fields must keep this order and
// size. In the cases below colorType runs from 0 for 1-bit images through 1 and 2 (16 greys, 16
// colours), 3 and 4 (256 colours, 256 greys) and 5 for 24 bits to 6 and 7 for 16 and 32 bits.
struct Info {
  int32_t width, height, colorType, bits, entries;
};

// Members are initialised in declaration order, so the module handles must stay above the function
// pointers that look names up in them. A DLL that fails to load leaves a null handle, which SetUp
// checks before a test body runs.
struct Kit {
  HMODULE com = LoadLibraryA("ImgCOM3.DLL"), etc = LoadLibraryA("ImgETC3.DLL"), file = LoadLibraryA("ImgFILE3.DLL"),
          cut = LoadLibraryA("ImgCUT3.DLL");
  template <class F>
  F Get(HMODULE m, const char* name) {
    // The step through void* avoids a direct cast between unrelated function pointer types, which
    // compilers warn about. A name that isn't exported gives a null pointer and no error here.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
  }
  // decltype names the member inside its own initialiser, which is legal because only its type is
  // used. WINAPI has to match the DLL: on 32-bit Windows the callee pops the arguments, so another
  // convention or parameter list would unbalance the stack.
  int(WINAPI* MemFree)(HGLOBAL) = Get<decltype(MemFree)>(com, "ImgKitMemFree");
  int(WINAPI* SystemPalette)() = Get<decltype(SystemPalette)>(com, "ImgKitSystemPalette");
  HGLOBAL(WINAPI* ImageSize)(HGLOBAL, const char*, const char*, int, int) = Get<decltype(ImageSize)>(etc, "ImgKitImageSize");
  int(WINAPI* ImageInfo)(HGLOBAL, Info*) = Get<decltype(ImageInfo)>(etc, "ImgKitImageInfo");
  HGLOBAL(WINAPI* Copy)(HGLOBAL, const char*, const char*) = Get<decltype(Copy)>(etc, "ImgKitCopy");
  HGLOBAL(WINAPI* FileLoad)(const char*, const char*, const char*) = Get<decltype(FileLoad)>(file, "ImgKitFileLoad");
  int(WINAPI* BmpFileSave)(const char*, HGLOBAL, const char*, const char*, int) =
      Get<decltype(BmpFileSave)>(file, "ImgKitBmpFileSave");
  int(WINAPI* JpegFileSave)(const char*, HGLOBAL, const char*, const char*, int, int) =
      Get<decltype(JpegFileSave)>(file, "ImgKitJpegFileSave");
  HGLOBAL(WINAPI* RectCut)(HGLOBAL, const char*, const char*, int, int, int, int) =
      Get<decltype(RectCut)>(cut, "ImgKitRectCut");
  HGLOBAL(WINAPI* GetFromClipBrd)(HWND) = Get<decltype(GetFromClipBrd)>(etc, "ImgKitGetFromClipBrd");
  int(WINAPI* SetToClipBrd)(HWND, HGLOBAL) = Get<decltype(SetToClipBrd)>(etc, "ImgKitSetToClipBrd");
  HGLOBAL(WINAPI* ConvertColor)(HGLOBAL, int, int, int, const char*, const char*) =
      Get<decltype(ConvertColor)>(etc, "ImgKitConvertColor");
  // Each LoadLibraryA is paired with one FreeLibrary. As a fixture member, this runs after
  // TearDown, which still needs MemFree from a loaded DLL.
  ~Kit() {
    for (HMODULE m : {com, etc, file, cut})
      if (m) FreeLibrary(m);
  }
};

class KitDll : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kit.com && kit.etc && kit.file && kit.cut);
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    // The process id and the test name keep parallel runs and different tests out of each other's
    // files. The name ends in a backslash, so callers append a file name directly.
    dir = std::string(tmp) + "kitdll_" + std::to_string(GetCurrentProcessId()) + "_" +
          testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
    CreateDirectoryA(dir.c_str(), nullptr);
  }
  // Blocks are freed through the kit while its DLLs are still loaded. The files must go before the
  // folder, because RemoveDirectoryA only removes an empty one; subfolders are not descended into.
  void TearDown() override {
    for (HGLOBAL h : owned) kit.MemFree(h);
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA((dir + "*").c_str(), &fd);
    if (f != INVALID_HANDLE_VALUE) {
      // The search also returns "." and "..", for which DeleteFileA simply fails.
      do DeleteFileA((dir + fd.cFileName).c_str());
      while (FindNextFileA(f, &fd));
      FindClose(f);
    }
    RemoveDirectoryA(dir.c_str());
  }
  // This member hides the Win32 function of the same name, hence the :: on the call inside. An
  // empty vector still creates the file, with zero length, which the empty.bmp case relies on.
  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir + name;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    if (!bytes.empty()) ::WriteFile(f, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(f);
    return path;
  }
  // A file that can't be opened reads as an empty vector, the same as a file of zero length, so
  // callers that care compare the contents or check the size.
  std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> v;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return v;
    v.resize(GetFileSize(f, nullptr));
    DWORD got = 0;
    if (!v.empty()) ::ReadFile(f, v.data(), DWORD(v.size()), &got, nullptr);
    CloseHandle(f);
    return v;
  }
  // Registers a block for release in TearDown and passes it through, null included. The set
  // matters: the kit may hand back the very handle it was given, and a block kept twice must be
  // freed once.
  HGLOBAL Keep(HGLOBAL h) {
    if (h) owned.insert(h);
    return h;
  }
  // A kit image made from a core image, as the kit's own blocks are.
  HGLOBAL FromImage(const imgkit::Image& img) {
    // The block is movable because ExpectKitLayout and the kit's own results use that form. It
    // belongs to the fixture from here on, so tests must not free it themselves.
    std::vector<uint8_t> dib = imgkit::ToPackedDib(img);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    std::memcpy(GlobalLock(h), dib.data(), dib.size());
    GlobalUnlock(h);
    return Keep(h);
  }
  // Copies the block to the length GlobalSize reports, so comparing two results covers the block
  // size as well as header, colour table and rows.
  static std::vector<uint8_t> Bytes(HGLOBAL h) {
    const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(h));
    std::vector<uint8_t> v(p, p + GlobalSize(h));
    GlobalUnlock(h);
    return v;
  }
  // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
  // After a parse failure the test goes on with whatever the image holds.
  static imgkit::Image Read(HGLOBAL h) {
    imgkit::Image img;
    std::vector<uint8_t> b = Bytes(h);
    EXPECT_TRUE(imgkit::ParseDib(b.data(), b.size(), img));
    return img;
  }
  // The call's result is ignored, but the zeroed struct shows a failure through a width of 0. The
  // colour type alone would not, since 0 is also the type of a 1-bit image.
  Info InfoOf(HGLOBAL h) {
    Info i = {};
    kit.ImageInfo(h, &i);
    return i;
  }
  // The block is movable, unlocked, and holds the kit's DIB layout.
  static void ExpectKitLayout(HGLOBAL h) {
    ASSERT_NE(nullptr, h);
    // This has to come before the lock below, which would itself raise the count. A count above 0
    // means the kit returned without unlocking its block.
    EXPECT_EQ(0u, GlobalFlags(h) & GMEM_LOCKCOUNT);
    const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(h));
    ASSERT_NE(nullptr, p);
    EXPECT_NE(static_cast<const void*>(h), static_cast<const void*>(p));  // a movable handle, not a pointer
    BITMAPINFOHEADER bi;
    std::memcpy(&bi, p, sizeof bi);
    GlobalUnlock(h);
    EXPECT_EQ(40u, bi.biSize);
    // Positive height means rows stored bottom-up, and that holds even for images loaded from
    // top-down files.
    EXPECT_GT(bi.biHeight, 0);
    // Rows are padded to a multiple of 4 bytes. For 13 pixels at 24 bits that is (312 + 31) / 32 =
    // 10 words, so 40 bytes for 39 bytes of pixels.
    const size_t stride = ((size_t(bi.biWidth) * bi.biBitCount + 31) / 32) * 4;
    EXPECT_EQ(stride * size_t(bi.biHeight), bi.biSizeImage);
    // Up to 8 bits the table takes 4 bytes per entry. Above that there is none, unless
    // BI_BITFIELDS puts three 4-byte colour masks after the header.
    const size_t table = bi.biBitCount <= 8 ? bi.biClrUsed * 4 : (bi.biCompression == BI_BITFIELDS ? 12 : 0);
    // Not an equality, because GlobalSize may report more than was asked for.
    EXPECT_LE(40 + table + bi.biSizeImage, GlobalSize(h));
  }
  Kit kit;
  std::string dir;
  std::set<HGLOBAL> owned;
};

// Blue rises from 0 to 255 across, green does so downwards, and red falls from 200 towards 100
// across. The slow gradients survive JPEG with little error. Both sides must be at least 2, since
// the code divides by w - 1 and h - 1.
imgkit::Image Smooth(int w, int h) {
  imgkit::Image img;
  imgkit::Allocate(img, w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.row(y) + 3 * x;
      p[0] = uint8_t(x * 255 / (w - 1));
      p[1] = uint8_t(y * 255 / (h - 1));
      p[2] = uint8_t(200 - x * 100 / w);
    }
  return img;
}

// Palette entry i is grey level i, so an index is also its brightness. The blue channel of Smooth
// serves as index, which gives a ramp from black at the left to white at the right.
imgkit::Image Grey(int w, int h) {
  imgkit::Image img = Smooth(w, h), out;
  imgkit::Allocate(out, w, h, 8);
  for (int i = 0; i < 256; ++i) out.palette.push_back(imgkit::Rgb(uint8_t(i), uint8_t(i), uint8_t(i)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.row(y)[x] = img.row(y)[3 * x];
  return out;
}

// Mean absolute difference per colour channel, from 0 for equal pictures up to 255. Both rows are
// expanded to 24-bit BGR first, so images of different depth or palette can be compared. The size
// is taken from a, so b must be at least as large.
double MeanError(const imgkit::Image& a, const imgkit::Image& b) {
  std::vector<uint8_t> p(size_t(a.width) * 3), q(size_t(a.width) * 3);
  double e = 0;
  for (int y = 0; y < a.height; ++y) {
    imgkit::RowToBgr(a, y, p.data());
    imgkit::RowToBgr(b, y, q.data());
    // The bytes are promoted to int before subtracting, so 3 - 5 gives -2 and counts as 2 instead
    // of wrapping.
    for (size_t i = 0; i < p.size(); ++i) e += std::abs(p[i] - q[i]);
  }
  return e / (3.0 * a.width * a.height);
}

}  // namespace

TEST_F(KitDll, EachDllExportsItsEntryPoints) {
  const struct {
    HMODULE module;
    const char* names[6];
  } dlls[] = {
      {kit.com, {"ImgKitMemFree", "ImgKitSystemPalette"}},
      {kit.etc, {"ImgKitImageSize", "ImgKitImageInfo", "ImgKitCopy", "ImgKitGetFromClipBrd", "ImgKitSetToClipBrd",
                 "ImgKitConvertColor"}},
      {kit.file, {"ImgKitFileLoad", "ImgKitBmpFileSave", "ImgKitJpegFileSave"}},
      {kit.cut, {"ImgKitRectCut"}},
  };
  for (const auto& d : dlls)
    for (const char* name : d.names)
      if (name) EXPECT_NE(nullptr, GetProcAddress(d.module, name)) << name;
  // Each function has to come from its own DLL, and under its plain name: "@4" is the suffix
  // 32-bit stdcall adds for 4 bytes of arguments, which a lookup by name would not match.
  EXPECT_EQ(nullptr, GetProcAddress(kit.etc, "ImgKitRectCut"));
  EXPECT_EQ(nullptr, GetProcAddress(kit.com, "ImgKitMemFree@4"));
}

TEST_F(KitDll, LoadsBmpFilesIntoKitImagesWithTheirColourType) {
  struct Case {
    const char* name;
    int bpp;
    // These are the BITMAPINFOHEADER values: 1 is BI_RLE8 and 2 is BI_RLE4. Run-length files must
    // also come back with full-sized rows, because ExpectKitLayout expects biSizeImage to be
    // stride times height.
    uint32_t compression;
    bool grey;
    bool topDown;
    int colorType;
  } cases[] = {{"mono", 1, 0, false, false, 0},   {"grey16", 4, 0, true, false, 1}, {"colour16", 4, 2, false, false, 2},
               {"colour256", 8, 1, false, false, 3}, {"grey256", 8, 0, true, true, 4}, {"rgb", 24, 0, false, true, 5},
               {"hicolour", 16, 0, false, false, 6}, {"true32", 32, 0, false, false, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bmpbuild::Layout s;
    s.width = 13;
    s.height = 7;
    s.bpp = c.bpp;
    s.compression = c.compression;
    s.topDown = c.topDown;
    if (c.bpp <= 8)
      for (int i = 0; i < (1 << c.bpp); ++i) {
        // Spreads the levels over 0 to 255: at 4 bits entry 5 gets 5 * 255 / 15 = 85. Types 1 and
        // 2, like 3 and 4, differ only by whether this table is grey, while the 1-bit case is type
        // 0 although its two entries are coloured.
        uint8_t l = uint8_t(i * 255 / ((1 << c.bpp) - 1));
        s.palette.push_back(c.grey ? imgkit::Rgb(l, l, l) : imgkit::Rgb(l, uint8_t(255 - l), uint8_t(i * 7)));
      }
    std::vector<uint8_t> file = bmpbuild::Build(s, [&](int x, int y) {
      return c.bpp <= 8 ? uint32_t((x + y * 3) % (1 << c.bpp)) : uint32_t(x * 0x10305 + y * 0x20101);
    });
    imgkit::Image want;
    // The core's parse of the same bytes is the reference, and loading loses nothing, so the error
    // must be exactly 0. Comparing by picture row also catches a top-down file loaded upside down.
    ASSERT_TRUE(imgkit::ParseBmpFile(file.data(), file.size(), want));
    HGLOBAL h = Keep(kit.FileLoad(WriteFile(std::string(c.name) + ".bmp", file).c_str(), "", ""));
    ExpectKitLayout(h);
    Info info = InfoOf(h);
    EXPECT_EQ(13, info.width);
    EXPECT_EQ(7, info.height);
    EXPECT_EQ(c.colorType, info.colorType);
    EXPECT_EQ(c.bpp, info.bits);
    imgkit::Image got = Read(h);
    EXPECT_EQ(0.0, MeanError(want, got));
  }
}

TEST_F(KitDll, BmpSaveWritesTheImageAsItIs) {
  imgkit::Image img = Grey(9, 5);
  HGLOBAL h = FromImage(img);
  const std::vector<uint8_t> before = Bytes(h);
  ASSERT_EQ(1, kit.BmpFileSave((dir + "g.bmp").c_str(), h, "", "", 0));
  EXPECT_EQ(before, Bytes(h));
  EXPECT_EQ(imgkit::ToBmpFile(img), ReadFile(dir + "g.bmp"));
  HGLOBAL back = Keep(kit.FileLoad((dir + "g.bmp").c_str(), "", ""));
  EXPECT_EQ(Bytes(h), Bytes(back));
  // A folder that doesn't exist and a null image both give 0, and the null image must not leave an
  // empty file behind.
  EXPECT_EQ(0, kit.BmpFileSave((dir + "no\\such\\folder\\g.bmp").c_str(), h, "", "", 0));
  EXPECT_EQ(0, kit.BmpFileSave((dir + "null.bmp").c_str(), nullptr, "", "", 0));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((dir + "null.bmp").c_str()));
}

TEST_F(KitDll, JpegRoundTripInColourAndGrey) {
  imgkit::Image colour = Smooth(64, 48), grey = Grey(40, 30);
  imgkit::Image c32, c16;
  imgkit::Allocate(c32, 64, 48, 32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) std::memcpy(c32.row(y) + 4 * x, colour.row(y) + 3 * x, 3);
  imgkit::Allocate(c16, 64, 48, 16);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint8_t* p = colour.row(y) + 3 * x;
      // Packs 5 bits per channel with red on top. The pixel at 0,0 has blue 0, green 0 and red
      // 200, so 200 >> 3 = 25 and 25 << 10 = 0x6400.
      uint16_t v = uint16_t((p[2] >> 3) << 10 | (p[1] >> 3) << 5 | (p[0] >> 3));
      std::memcpy(c16.row(y) + 2 * x, &v, 2);
    }
  const struct {
    const char* name;
    const imgkit::Image* img;
    // JPEG holds either grey or full colour, so the 16-bit and 32-bit sources come back as 24-bit
    // images of type 5, while the 256-grey one stays type 4.
    int loadedType;
  } cases[] = {{"colour", &colour, 5}, {"grey", &grey, 4}, {"32bit", &c32, 5}, {"16bit", &c16, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL h = FromImage(*c.img);
    const std::vector<uint8_t> before = Bytes(h);
    const std::string path = dir + c.name + ".jpg";
    ASSERT_EQ(1, kit.JpegFileSave(path.c_str(), h, "", "", 80, 0));
    EXPECT_EQ(before, Bytes(h));
    std::vector<uint8_t> file = ReadFile(path);
    ASSERT_GT(file.size(), 100u);
    // FF D8 is the start-of-image marker that opens a JPEG file.
    EXPECT_EQ(0xFF, file[0]);
    EXPECT_EQ(0xD8, file[1]);
    HGLOBAL back = Keep(kit.FileLoad(path.c_str(), "", ""));
    ExpectKitLayout(back);
    Info info = InfoOf(back);
    EXPECT_EQ(c.img->width, info.width);
    EXPECT_EQ(c.img->height, info.height);
    EXPECT_EQ(c.loadedType, info.colorType);
    EXPECT_LT(MeanError(*c.img, Read(back)), 6.0);
    // The same bytes as the portable core writes and reads.
    std::vector<uint8_t> core;
    // Quality 80 must match the value given to JpegFileSave above, or the two encodings would
    // differ. With equal settings the DLL and the core have to agree byte for byte, both in
    // writing and in reading.
    ASSERT_TRUE(imgkit::EncodeJpeg(*c.img, 80, core));
    EXPECT_EQ(core, file);
    imgkit::Image decoded;
    ASSERT_TRUE(imgkit::DecodeJpeg(file.data(), file.size(), decoded));
    EXPECT_EQ(imgkit::ToPackedDib(decoded), Bytes(back));
  }
}

TEST_F(KitDll, JpegQualityChangesSizeAndError) {
  const imgkit::Image img = Smooth(160, 120);
  HGLOBAL h = FromImage(img);
  struct Saved {
    size_t size;
    double error;
  };
  auto save = [&](int quality) {
    const std::string path = dir + "q" + std::to_string(quality) + ".jpg";
    EXPECT_EQ(1, kit.JpegFileSave(path.c_str(), h, "", "", quality, 0));
    HGLOBAL back = Keep(kit.FileLoad(path.c_str(), "", ""));
    EXPECT_NE(nullptr, back);
    // A failed load is recorded as a huge error instead of passing null to Read. The comparisons
    // below then still have a number to work with.
    return Saved{ReadFile(path).size(), back ? MeanError(img, Read(back)) : 1e9};
  };
  const Saved q30 = save(30), q80 = save(80), q90 = save(90);
  EXPECT_LT(q30.size, q80.size);
  EXPECT_LT(q80.size, q90.size);
  EXPECT_GT(q30.error, q80.error);
  EXPECT_GT(q80.error, q90.error);
}

TEST_F(KitDll, LoadsProgressiveJpegInColourAndGrey) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int type;
    uint32_t top, bottom;
  } cases[] = {
      {"prog.jpg", {k_prog_jpg, k_prog_jpg + sizeof k_prog_jpg}, 5, 0xFF0000, 0x0000FF},
      {"prog_grey.jpg", {k_prog_grey_jpg, k_prog_grey_jpg + sizeof k_prog_grey_jpg}, 4, 0xFFFFFF, 0x000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL h = Keep(kit.FileLoad(WriteFile(c.name, c.bytes).c_str(), "", ""));
    ExpectKitLayout(h);
    Info info = InfoOf(h);
    EXPECT_EQ(24, info.width);
    EXPECT_EQ(16, info.height);
    EXPECT_EQ(c.type, info.colorType);
    imgkit::Image img = Read(h);
    std::vector<uint8_t> bgr(24 * 3);
    // The first and last of the 16 rows are checked at column 12, whose BGR bytes start at offset
    // 36. A picture loaded upside down would swap the two colours and fail; the tolerance of 24
    // allows for JPEG loss.
    for (int y : {0, 15}) {
      imgkit::RowToBgr(img, y, bgr.data());
      const uint32_t want = y ? c.bottom : c.top;
      EXPECT_NEAR(imgkit::RedOf(want), bgr[12 * 3 + 2], 24) << y;
      EXPECT_NEAR(imgkit::GreenOf(want), bgr[12 * 3 + 1], 24) << y;
      EXPECT_NEAR(imgkit::BlueOf(want), bgr[12 * 3], 24) << y;
    }
  }
}

TEST_F(KitDll, JpegSaveRefusesImagesBelow256GreysOrFullColour) {
  imgkit::Image colour = Smooth(16, 16);
  for (int bpp : {8, 4, 1}) {
    imgkit::Image reduced;
    ASSERT_TRUE(imgkit::ConvertColor(colour, bpp, false, true, reduced));
    // Guards the test itself: if a reduction came out as 256 greys, type 4, the save would be
    // allowed and the refusal below would prove nothing.
    ASSERT_LT(imgkit::ColorTypeOf(reduced), 4);
    const std::string path = dir + "r" + std::to_string(bpp) + ".jpg";
    EXPECT_EQ(0, kit.JpegFileSave(path.c_str(), FromImage(reduced), "", "", 80, 0)) << bpp;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << bpp;
  }
}

TEST_F(KitDll, BadFilesLoadAsNoImage) {
  HGLOBAL h = FromImage(Smooth(32, 24));
  ASSERT_EQ(1, kit.JpegFileSave((dir + "ok.jpg").c_str(), h, "", "", 80, 0));
  const std::vector<uint8_t> jpeg = ReadFile(dir + "ok.jpg");
  size_t sof = 0, sos = 0;
  // Finds the first FF C0 (baseline frame header) and FF DA (start of scan), beginning after the
  // two-byte start marker. Offset 0 can therefore mean not found.
  for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0 && !sof) sof = i;
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA && !sos) sos = i;
  }
  ASSERT_TRUE(sof && sos);
  // Patches only the size in the frame header: after marker, length and precision come height and
  // width, high byte first, so 60000 is stored as EA 60. The second size, 20000 by 20000, would
  // need 1.2 billion bytes at 24 bits.
  auto withSize = [&](int w, int hgt) {
    std::vector<uint8_t> v = jpeg;
    v[sof + 5] = uint8_t(hgt >> 8); v[sof + 6] = uint8_t(hgt);
    v[sof + 7] = uint8_t(w >> 8); v[sof + 8] = uint8_t(w);
    return v;
  };
  // The full file is 54 bytes of headers and 8 rows of 24 bytes, 246 in all, so the truncated
  // case, cut at 100, ends inside its rows.
  std::vector<uint8_t> bmp = imgkit::ToBmpFile(Smooth(8, 8));
  std::vector<uint8_t> lying = bmp;
  // Offset 22 is biHeight, 8 bytes into the info header that follows the 14-byte file header. It
  // is stored low byte first, so 30 75 reads as 0x7530.
  lying[22] = 0x30; lying[23] = 0x75;  // height 30000 over 8 rows of data
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty.bmp", {}},
      {"text.bmp", {'h', 'e', 'l', 'l', 'o'}},
      {"truncated.bmp", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 100)},
      {"lying.bmp", lying},
      {"png.jpg", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13}},
      {"soi_only.jpg", {0xFF, 0xD8}},
      {"junk.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 2, 3}},
      {"header_only.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(sos))},
      {"huge_sof.jpg", withSize(60000, 60000)},
      {"huge_area.jpg", withSize(20000, 20000)},
  };
  // The handle goes through Keep even though null is expected, so a file that loads after all is
  // still freed.
  for (const auto& c : cases) EXPECT_EQ(nullptr, Keep(kit.FileLoad(WriteFile(c.name, c.bytes).c_str(), "", ""))) << c.name;
  EXPECT_EQ(nullptr, kit.FileLoad((dir + "missing.bmp").c_str(), "", ""));
  EXPECT_EQ(nullptr, kit.FileLoad("", "", ""));
  EXPECT_EQ(nullptr, kit.FileLoad(nullptr, "", ""));
  // A JPEG cut inside its data would show made-up rows: it is refused too.
  EXPECT_EQ(nullptr, Keep(kit.FileLoad(WriteFile("cut.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 200)).c_str(), "", "")));
}

TEST_F(KitDll, OperationsReturnNewBlocksAndLeaveTheirInputAlone) {
  HGLOBAL src = FromImage(Smooth(40, 30));
  const std::vector<uint8_t> before = Bytes(src);
  // The calls run in table order while the array is initialised, and later code picks up the copy
  // as entry 0 and the 16-colour image as entry 2, so new cases belong at the end. RectCut takes
  // inclusive corners: columns 5 to 14 and rows 6 to 25 give 10 by 20. Corners past the edge are
  // clipped, so 30,20 leaves 10 by 10 of the 40 by 30 image.
  struct Case {
    const char* name;
    HGLOBAL result;
    int w, h, type;
  } cases[] = {
      {"copy", kit.Copy(src, "", ""), 40, 30, 5},
      {"to 8 bits", kit.ConvertColor(src, 8, 0, 1, "", ""), 40, 30, 3},
      {"to 4 bits fixed", kit.ConvertColor(src, 4, 1, 0, "", ""), 40, 30, 2},
      {"to 1 bit", kit.ConvertColor(src, 1, 0, 1, "", ""), 40, 30, 0},
      {"half size", kit.ImageSize(src, "", "", 20, 15), 20, 15, 5},
      {"enlarged", kit.ImageSize(src, "", "", 97, 31), 97, 31, 5},
      {"cut", kit.RectCut(src, "", "", 5, 6, 14, 25), 10, 20, 5},
      {"cut past the edge", kit.RectCut(src, "", "", 30, 20, 300, 200), 10, 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keep(c.result);
    ExpectKitLayout(c.result);
    EXPECT_NE(src, c.result);
    Info info = InfoOf(c.result);
    EXPECT_EQ(c.w, info.width);
    EXPECT_EQ(c.h, info.height);
    EXPECT_EQ(c.type, info.colorType);
  }
  EXPECT_EQ(before, Bytes(src));
  // The copy is independent of its source.
  HGLOBAL copy = cases[0].result;
  EXPECT_EQ(before, Bytes(copy));
  // Byte 60 lies behind the 40-byte header, in the pixels, as a 24-bit image has no colour table.
  // If copy and source shared memory, the source would change with it.
  static_cast<uint8_t*>(GlobalLock(copy))[60] ^= 0xFF;
  GlobalUnlock(copy);
  EXPECT_EQ(before, Bytes(src));
  // Nothing to do: the handle passed comes back.
  EXPECT_EQ(src, kit.ConvertColor(src, 24, 0, 1, "", ""));
  // Callers must compare the result with their input before freeing both, since an image that
  // already has the wanted size comes back as the same handle.
  EXPECT_EQ(src, kit.ImageSize(src, "", "", 40, 30));
  EXPECT_EQ(before, Bytes(src));
  // A 16-colour image to 24 bits is a new full-colour image.
  HGLOBAL sixteen = cases[2].result;
  HGLOBAL full = Keep(kit.ConvertColor(sixteen, 24, 0, 1, "", ""));
  EXPECT_NE(sixteen, full);
  EXPECT_EQ(5, InfoOf(full).colorType);
  // Failures are 0 and leave the input valid.
  EXPECT_EQ(nullptr, kit.ConvertColor(src, 7, 0, 1, "", ""));
  EXPECT_EQ(nullptr, kit.ImageSize(src, "", "", 0, 10));
  // Column 40 is one past the last column of a 40-pixel-wide image, so no pixel is left to cut.
  EXPECT_EQ(nullptr, kit.RectCut(src, "", "", 40, 0, 50, 10));
  EXPECT_EQ(nullptr, kit.Copy(nullptr, "", ""));
  EXPECT_EQ(nullptr, kit.ConvertColor(nullptr, 8, 0, 1, "", ""));
  // Filled with ones so that the width of 0 below must have been written by the failing call.
  Info none = {1, 1, 1, 1, 1};
  EXPECT_EQ(0, kit.ImageInfo(nullptr, &none));
  EXPECT_EQ(0, none.width);
  EXPECT_EQ(before, Bytes(src));
  // MemFree frees what it is given.
  HGLOBAL extra = kit.Copy(src, "", "");
  EXPECT_EQ(1, kit.MemFree(extra));
  EXPECT_EQ(0, kit.MemFree(nullptr));
}

TEST_F(KitDll, ClipboardRoundTrip) {
  HWND wnd = CreateWindowExA(0, "STATIC", "kit clipboard", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, wnd);
  for (const imgkit::Image& img : {Smooth(33, 21), Grey(17, 9)}) {
    HGLOBAL h = FromImage(img);
    const std::vector<uint8_t> before = Bytes(h);
    // The clipboard takes ownership of the block it is given, so the kit has to hand it a separate
    // one. That is why h can still be read here and freed in TearDown.
    ASSERT_EQ(1, kit.SetToClipBrd(wnd, h));
    EXPECT_EQ(before, Bytes(h));  // still the caller's
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    HGLOBAL back = Keep(kit.GetFromClipBrd(wnd));
    ExpectKitLayout(back);
    EXPECT_NE(h, back);
    Info info = InfoOf(back);
    EXPECT_EQ(img.width, info.width);
    EXPECT_EQ(img.height, info.height);
    EXPECT_EQ(imgkit::ColorTypeOf(img), info.colorType);
    EXPECT_EQ(0.0, MeanError(img, Read(back)));
  }
  ASSERT_TRUE(OpenClipboard(wnd));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(nullptr, kit.GetFromClipBrd(wnd));
  EXPECT_EQ(0, kit.SetToClipBrd(wnd, nullptr));
  DestroyWindow(wnd);
}

TEST_F(KitDll, SystemPaletteFollowsTheDisplay) {
  HDC dc = GetDC(nullptr);
  // Colour depth is bits per plane times planes. A palette display reports its palette size;
  // otherwise 8 bits would give 256, and more than 8 bits gives 0.
  const int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  const int want = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) ? GetDeviceCaps(dc, SIZEPALETTE)
                                                                 : (bits <= 8 ? 1 << bits : 0);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(want, kit.SystemPalette());
  if (bits > 8) EXPECT_EQ(0, kit.SystemPalette());  // the test display has full colour
}

namespace {

struct Created {
  HWND wnd;
  std::string cls, text;
};
// A hook procedure gets no user pointer, so the running test passes its list through this global.
// Null switches the recording off.
std::vector<Created>* g_created = nullptr;

// For HCBT_CREATEWND, wp is the new window's handle and lp points to its creation data. The
// strings are copied because those pointers aren't ours to keep after the call.
LRESULT CALLBACK RecordCreation(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_CREATEWND && g_created) {
    const CREATESTRUCTA* cs = reinterpret_cast<CBT_CREATEWNDA*>(lp)->lpcs;
    Created c{reinterpret_cast<HWND>(wp), "", cs->lpszName ? cs->lpszName : ""};
    // A class may be given as an atom, a small number in place of a string pointer, with the high
    // word zero. Reading it as text would crash, so cls stays empty and the filter in the test
    // drops the window.
    if (HIWORD(reinterpret_cast<ULONG_PTR>(cs->lpszClass))) c.cls = cs->lpszClass;
    g_created->push_back(c);
  }
  // The chain's answer has to be returned, because a nonzero result for HCBT_CREATEWND stops the
  // window from being created.
  return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace

TEST_F(KitDll, ProgressWindowShowsWhileWorkingOnlyWithATitleOrMessage) {
  std::vector<uint8_t> bmp = imgkit::ToBmpFile(Smooth(50, 40));
  const std::string path = WriteFile("p.bmp", bmp);
  HGLOBAL src = FromImage(Smooth(50, 40));
  std::vector<Created> created;
  g_created = &created;
  // The hook covers this thread only, so it sees windows the kit creates on the caller's thread.
  HHOOK hook = SetWindowsHookExA(WH_CBT, RecordCreation, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  // Runs one operation and returns the kit's windows in order of creation. Other windows that
  // appear meanwhile are filtered out by class name.
  auto progress = [&](auto call) {
    created.clear();
    Keep(call());
    std::vector<Created> r;
    for (const Created& c : created)
      if (c.cls == "ImgKitProgress" || c.cls == "STATIC") r.push_back(c);
    return r;
  };
  struct Case {
    const char* name;
    std::vector<Created> windows;
    std::string caption, text;
  } cases[] = {
      {"load", progress([&] { return kit.FileLoad(path.c_str(), "霧音印影ＭＧＲ", "画像読込中"); }), "霧音印影ＭＧＲ", "画像読込中"},
      {"reduce", progress([&] { return kit.ConvertColor(src, 8, 0, 1, "霧音印影ＭＧＲ", "減色処理中"); }), "霧音印影ＭＧＲ",
       "減色処理中"},
      {"resize", progress([&] { return kit.ImageSize(src, "QUORIN", "拡大縮小処理中", 20, 20); }), "QUORIN", "拡大縮小処理中"},
      {"message only", progress([&] { return kit.Copy(src, "", "m"); }), "", "m"},
      {"quiet load", progress([&] { return kit.FileLoad(path.c_str(), "", ""); }), "", ""},
      {"quiet cut", progress([&] { return kit.RectCut(src, "", "", 0, 0, 4, 4); }), "", ""},
      {"quiet save", progress([&] { return HGLOBAL(nullptr) + kit.BmpFileSave((dir + "q.bmp").c_str(), src, "", "", 0); }),
       "", ""},
  };
  // The hook and the pointer go before the checks, since a failing ASSERT would leave the function
  // with g_created still pointing at a dead local.
  UnhookWindowsHookEx(hook);
  g_created = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.caption.empty() && c.text.empty()) {
      EXPECT_TRUE(c.windows.empty());
      continue;
    }
    // The frame is created first and the label with the message second. Either text alone is
    // enough to show both, as the "message only" case has an empty caption.
    ASSERT_EQ(2u, c.windows.size());
    EXPECT_EQ("ImgKitProgress", c.windows[0].cls);
    EXPECT_EQ(c.caption, c.windows[0].text);
    EXPECT_EQ("STATIC", c.windows[1].cls);
    EXPECT_EQ(c.text, c.windows[1].text);
    EXPECT_FALSE(IsWindow(c.windows[0].wnd));  // gone after the operation
  }
}

/*
 * Checks bitmaps and the controls that show them by reading back real pixels. The plain tests
 * cover memory layout, palettes, resizing and the saved file. The ClTest ones make an image
 * control on a form and have it paint into a memory bitmap through WM_PRINTCLIENT, so no result
 * depends on what is visible on the screen. Mouse messages are sent straight to the control and
 * its events compared.
 */
#include <cstring>

#include "fixture.h"

namespace {

HPALETTE MakePalette(std::initializer_list<COLORREF> colors) {
  // LOGPALETTE already contains one entry, so the buffer is one entry larger than needed. The
  // vector also zeroes it and frees it on return; the palette made from it is the caller's.
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + colors.size() * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(colors.size());
  int i = 0;
  for (COLORREF c : colors) lp->palPalEntry[i++] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
  return ::CreatePalette(lp);
}

}  // namespace

TEST(BitmapTest, FormatsStridesAndTopDownScanLines) {
  // Rows are padded to a multiple of four bytes: ten pixels of 4 bits take 5 bytes and so 8, ten
  // of 24 bits take 30 and so 32.
  struct Case {
    cl::PixelFormat format;
    int width, stride;
  } cases[] = {{cl::PixelFormat::pf1bit, 32, 4},  {cl::PixelFormat::pf4bit, 10, 8},
               {cl::PixelFormat::pf8bit, 5, 8},   {cl::PixelFormat::pf24bit, 10, 32},
               {cl::PixelFormat::pf32bit, 3, 12}};
  for (const Case& c : cases) {
    cl::Bitmap b(c.width, 4, c.format);
    EXPECT_EQ(c.stride, b.Stride()) << int(c.format);
    EXPECT_EQ(c.format, b.PixelFormat());
    ASSERT_NE(nullptr, b.ScanLine(0));
    // The next row lies at the higher address, so the rows run top-down in memory. Row 4 is the
    // first one past the end of a four-row bitmap and must give null.
    EXPECT_EQ(static_cast<BYTE*>(b.ScanLine(0)) + c.stride, b.ScanLine(1));
    EXPECT_EQ(nullptr, b.ScanLine(4));
  }
  // Without a pixel format there is no directly readable pixel memory, yet the bitmap counts as
  // holding a picture.
  cl::Bitmap device(8, 8);
  EXPECT_EQ(nullptr, device.ScanLine(0));
  EXPECT_FALSE(device.Empty());
}

TEST(BitmapTest, PaletteGivesTheColourTableAndRowZeroIsTheTop) {
  cl::Bitmap b(4, 2, cl::PixelFormat::pf8bit);
  b.SetPalette(MakePalette({RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0)}));
  ASSERT_TRUE(b.Palette());
  // At 8 bits a pixel is an index into the palette, so filling row 0 with 1 makes it blue and row
  // 1 with 2 makes it green.
  std::memset(b.ScanLine(0), 1, size_t(b.Stride()));
  std::memset(b.ScanLine(1), 2, size_t(b.Stride()));
  EXPECT_EQ(RGB(0, 0, 255), b.Canvas().Pixel(0, 0));
  EXPECT_EQ(RGB(0, 255, 0), b.Canvas().Pixel(3, 1));
  cl::Bitmap copy;
  copy.Assign(b);
  EXPECT_EQ(4, copy.Width());
  EXPECT_EQ(cl::PixelFormat::pf8bit, copy.PixelFormat());
  EXPECT_TRUE(copy.Palette());
  EXPECT_NE(b.Palette(), copy.Palette());  // its own copy
  EXPECT_EQ(RGB(0, 0, 255), copy.Canvas().Pixel(1, 0));
}

TEST(BitmapTest, ResizeKeepsThePictureAndCanvasSettings) {
  cl::Bitmap b(10, 10, cl::PixelFormat::pf24bit);
  b.Canvas().SetBrushColor(RGB(255, 0, 0));
  b.Canvas().FillRect(0, 0, 10, 10);
  b.SetSize(20, 15);
  EXPECT_EQ(20, b.Width());
  EXPECT_EQ(15, b.Height());
  EXPECT_EQ(RGB(255, 0, 0), b.Canvas().Pixel(9, 9));
  // The area gained by growing is white, while the old 10 by 10 picture stays at the top left.
  EXPECT_EQ(RGB(255, 255, 255), b.Canvas().Pixel(15, 12));
  b.Canvas().FillRect(12, 0, 14, 2);  // same brush as before
  EXPECT_EQ(RGB(255, 0, 0), b.Canvas().Pixel(13, 1));
  b.Clear();
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(0, b.Width());
}

TEST(BitmapTest, SavesAReadableBmpFile) {
  cl::Bitmap b(7, 5, cl::PixelFormat::pf24bit);
  b.Canvas().SetBrushColor(RGB(0, 0, 255));
  b.Canvas().FillRect(0, 0, 1, 1);  // top left
  char path[MAX_PATH];
  ::GetTempPathA(MAX_PATH, path);
  std::string file = std::string(path) + "cl_bitmap_test.bmp";
  ASSERT_TRUE(b.SaveToFile(file));
  // LR_CREATEDIBSECTION keeps the pixel format of the file instead of converting to that of the
  // screen, so the exact colours can be compared.
  HBITMAP loaded = HBITMAP(::LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  ASSERT_TRUE(loaded);
  BITMAP bm{};
  ::GetObjectA(loaded, sizeof(bm), &bm);
  EXPECT_EQ(7, bm.bmWidth);
  EXPECT_EQ(5, bm.bmHeight);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, loaded);
  // The single blue pixel at the top left would turn up in the bottom row if the file were written
  // upside down. The opposite corner was never painted and shows the white of a new bitmap.
  EXPECT_EQ(RGB(0, 0, 255), ::GetPixel(dc, 0, 0));
  EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(dc, 6, 4));
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(loaded);
  ::DeleteFileA(file.c_str());
}

TEST_F(ClTest, ImageControlPaintsItsBitmapAndReportsMouse) {
  auto& f = app.CreateForm<TestForm>();
  cl::Image img(f);
  img.SetBounds(0, 0, 297, 297);
  cl::Canvas& c = img.Canvas();  // created at the control's size
  EXPECT_EQ(297, img.Bitmap().Width());
  EXPECT_EQ(297, img.Bitmap().Height());
  c.SetBrushColor(RGB(255, 0, 0));
  c.FillRect(0, 0, 297, 297);
  // AutoSize follows an assigned picture.
  img.SetAutoSize(true);
  // The picture is left unpainted, hence the white expected further down outside the blue square.
  cl::Bitmap pic(100, 80, cl::PixelFormat::pf24bit);
  img.Bitmap().Assign(pic);
  EXPECT_EQ(100, img.Width());
  EXPECT_EQ(80, img.Height());
  // What the control paints is its bitmap.
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  // Made from the screen's DC, because a fresh memory DC holds a monochrome bitmap and a target
  // compatible with it would lose the colours.
  HBITMAP target = ::CreateCompatibleBitmap(screen, 100, 80);
  ::ReleaseDC(nullptr, screen);
  // The old bitmap is kept to be selected back, since GDI does not delete a bitmap that is still
  // selected into a DC.
  HGDIOBJ old = ::SelectObject(mem, target);
  img.Bitmap().Canvas().SetBrushColor(RGB(0, 0, 255));
  img.Bitmap().Canvas().FillRect(10, 10, 20, 20);
  ::SendMessageA(img.Handle(), WM_PRINTCLIENT, WPARAM(mem), PRF_CLIENT | PRF_ERASEBKGND);
  EXPECT_EQ(RGB(0, 0, 255), ::GetPixel(mem, 15, 15));
  EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(mem, 50, 50));
  ::SelectObject(mem, old);
  ::DeleteObject(target);
  ::DeleteDC(mem);
  std::vector<std::string> events;
  img.OnMouseDown = [&](cl::Object& s, cl::MouseButton b, unsigned shift, int x, int y) {
    EXPECT_EQ(&img, &s);
    events.push_back("down " + std::to_string(int(b)) + " " + std::to_string(shift) + " " + std::to_string(x) + "," +
                     std::to_string(y));
  };
  img.OnMouseMove = [&](cl::Object&, unsigned shift, int x, int y) {
    events.push_back("move " + std::to_string(shift) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  img.OnMouseUp = [&](cl::Object&, cl::MouseButton b, unsigned, int x, int y) {
    events.push_back("up " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  ::SendMessageA(img.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
  ::SendMessageA(img.Handle(), WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(7, 8));
  ::SendMessageA(img.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(7, 8));
  ::SendMessageA(img.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 2));
  ::SendMessageA(img.Handle(), WM_RBUTTONUP, 0, MAKELPARAM(1, 2));
  // The shift number is a sum of bits: the left button gives 8, the right one 16 and the Shift key
  // adds 1, so a move with left button and Shift reports 9. The release is logged without it.
  EXPECT_EQ((std::vector<std::string>{"down 0 8 5,6", "move 9 7,8", "up 0 7,8", "down 1 16 1,2", "up 1 1,2"}), events);
}

TEST_F(ClTest, SelectionShapeDrawsOverThePictureWithXor) {
  auto& f = app.CreateForm<TestForm>();
  cl::Image img(f);
  img.SetBounds(0, 0, 100, 80);
  img.Canvas().SetBrushColor(RGB(255, 255, 255));
  img.Canvas().FillRect(0, 0, 100, 80);
  cl::Shape square(img);
  square.SetBrushStyle(cl::BrushStyle::Clear);
  square.SetPenColor(RGB(255, 255, 0));
  square.SetPenMode(cl::PenMode::Xor);
  square.SetPenWidth(3);
  square.SetBounds(10, 0, 80, 80);
  // Each call has the image paint itself anew into a fresh target, so a change to the shape shows
  // at the next call. The message goes to the image alone, which therefore has to bring the shape
  // drawn over it.
  auto painted = [&](int x, int y) {
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP target = ::CreateCompatibleBitmap(screen, 100, 80);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(mem, target);
    ::SendMessageA(img.Handle(), WM_PRINTCLIENT, WPARAM(mem), PRF_CLIENT | PRF_ERASEBKGND);
    COLORREF c = ::GetPixel(mem, x, y);
    ::SelectObject(mem, old);
    ::DeleteObject(target);
    ::DeleteDC(mem);
    return c;
  };
  EXPECT_EQ(RGB(0, 0, 255), painted(10, 40));   // white XOR yellow, on the frame
  // The bounds start at column 10 and the pen is three wide, so the frame covers columns 10 to 12;
  // columns 9 and 13 must keep the white of the picture.
  EXPECT_EQ(RGB(0, 0, 255), painted(12, 40));   // three pixels wide, inside the bounds
  EXPECT_EQ(RGB(255, 255, 255), painted(13, 40));
  EXPECT_EQ(RGB(255, 255, 255), painted(50, 40));  // clear inside
  EXPECT_EQ(RGB(255, 255, 255), painted(9, 40));
  square.Hide();
  EXPECT_EQ(RGB(255, 255, 255), painted(10, 40));
  // Mouse input goes to the image beneath.
  int downs = 0;
  img.OnMouseDown = [&](cl::Object&, cl::MouseButton, unsigned, int, int) { ++downs; };
  ::SendMessageA(img.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(11, 40));
  ::SendMessageA(img.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(11, 40));
  EXPECT_EQ(1, downs);
}

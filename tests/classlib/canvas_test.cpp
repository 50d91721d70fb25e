/*
 * Draws on off-screen bitmaps through the GDI canvas and checks the outcome pixel by pixel, so no
 * window is needed. The first tests cover shapes, font sizes, text placement and the mapping of
 * font names. The last two collect the handles of GDI objects while canvases and bitmaps are in
 * use and then ask the system whether they still exist, which shows leaks that the pixels cannot.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cl/bitmap.h"
#include "cl/gdicanvas.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

DWORD GdiCount() { return ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS); }

// Rows of the bitmap that hold at least one pixel of the colour.
std::pair<int, int> RowsWith(cl::Bitmap& b, COLORREF c) {
  // Both stay -1 when the colour does not occur. Only exact matches count, so blended pixels at
  // the edge of a glyph are passed over.
  int first = -1, last = -1;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Canvas().Pixel(x, y) == c) {
        if (first < 0) first = y;
        last = y;
        // One hit settles the row; this leaves the inner loop only, and the search goes on with
        // the next row.
        break;
      }
  return {first, last};
}

}  // namespace

TEST(GdiCanvasTest, FillEllipseLinesWithPenAndBrush) {
  cl::Bitmap bmp(297, 297, cl::PixelFormat::pf24bit);
  cl::GdiCanvas& c = bmp.Canvas();
  c.SetBrushColor(kWhite);
  c.FillRect(0, 0, 297, 297);
  c.SetPenColor(kRed);
  c.SetPenWidth(4);
  EXPECT_EQ(4, c.PenWidth());
  c.SetBrushStyle(cl::BrushStyle::Clear);
  c.Ellipse(31, 31, 265, 265);
  // The ellipse's top edge is at 31 and the pen is four wide, so row 32 lies within the stroke.
  EXPECT_EQ(kRed, c.Pixel(148, 32));    // on the frame
  EXPECT_EQ(kWhite, c.Pixel(148, 148));  // clear brush: the inside stays
  EXPECT_EQ(kWhite, c.Pixel(10, 10));
  c.SetBrushStyle(cl::BrushStyle::Solid);
  c.SetBrushColor(kBlue);
  c.RoundRect(100, 100, 140, 140, 10, 10);
  EXPECT_EQ(kBlue, c.Pixel(120, 120));
  EXPECT_EQ(kRed, c.Pixel(100, 120));
  c.SetPenWidth(1);
  c.MoveTo(66, 139);
  c.LineTo(283, 139);
  EXPECT_EQ(kRed, c.Pixel(200, 139));
  EXPECT_EQ(kRed, c.Pixel(66, 139));
  EXPECT_EQ(kWhite, c.Pixel(283, 139));  // LineTo leaves out the end point
  c.SetBrushStyle(cl::BrushStyle::Clear);
  c.FillRect(0, 0, 10, 10);  // a clear brush fills nothing
  EXPECT_EQ(kWhite, c.Pixel(5, 5));
}

TEST(GdiCanvasTest, FontSizeInPointsReadsBackFromTheHeight) {
  cl::Bitmap bmp(10, 10, cl::PixelFormat::pf24bit);
  cl::GdiCanvas& c = bmp.Canvas();
  int dpi = ::GetDeviceCaps(c.Handle(), LOGPIXELSY);
  // The expected values repeat both roundings, from points to pixels and back. At 96 dpi 9 points
  // give a height of 12, and -5 gives -7, which reads back as -5. Zero and negative sizes must
  // pass through the same formula.
  for (int points : {76, 46, 36, 9, 1, 0, -5}) {
    c.SetFontSize(points);
    EXPECT_EQ(::MulDiv(points, dpi, 72), c.FontHeight()) << points;
    EXPECT_EQ(::MulDiv(::MulDiv(points, dpi, 72), 72, dpi), c.FontSize()) << points;
  }
}

TEST(GdiCanvasTest, JapaneseTextExtentsAndPixelsInMincho) {
  cl::Bitmap bmp(297, 297, cl::PixelFormat::pf24bit);
  cl::GdiCanvas& c = bmp.Canvas();
  c.SetBrushColor(kWhite);
  c.FillRect(0, 0, 297, 297);
  c.SetFontName("ＭＳ 明朝");
  c.SetFontCharset(DEFAULT_CHARSET);
  c.SetFontStyle(cl::FontBold);
  c.SetFontSize(76);
  c.SetFontColor(kRed);
  c.SetBrushStyle(cl::BrushStyle::Clear);
  // At 96 dpi 76 points are about 101 pixels, and the loose limits allow for other resolutions and
  // faces. The doubled width has a tolerance of 2 because bold text may add a pixel or so per
  // call.
  int w1 = c.TextWidth("名"), w2 = c.TextWidth("名字"), h = c.TextHeight("名");
  EXPECT_GT(w1, 60);
  EXPECT_LT(w1, 140);
  EXPECT_NEAR(2 * w1, w2, 2);  // a full-width face: two characters, twice the width
  EXPECT_GE(h, c.FontHeight());
  c.TextOut(100, 40, "名");
  auto rows = RowsWith(bmp, kRed);
  EXPECT_GE(rows.first, 40);
  EXPECT_LE(rows.second, 40 + h);
  // Guards against a match on a few stray pixels: the strokes must span more than half of the text
  // height.
  EXPECT_GT(rows.second - rows.first, h / 2);
  EXPECT_EQ(kWhite, c.Pixel(99, 40 + h / 2));  // transparent background, nothing left of it
  // With a solid brush the text box is filled with the brush colour.
  c.SetBrushStyle(cl::BrushStyle::Solid);
  c.SetBrushColor(kBlue);
  c.TextOut(0, 200, "字");
  EXPECT_EQ(kBlue, c.Pixel(1, 201));
}

namespace {
// Returns the pixels row by row, so two equal results mean identical pictures. Everything but face
// and text is fixed.
std::vector<COLORREF> Render(const std::string& face, const std::string& text) {
  cl::Bitmap b(60, 60, cl::PixelFormat::pf24bit);
  cl::GdiCanvas& c = b.Canvas();
  c.SetBrushColor(kWhite);
  c.FillRect(0, 0, 60, 60);
  c.SetFontName(face);
  c.SetFontSize(36);
  c.SetBrushStyle(cl::BrushStyle::Clear);
  c.TextOut(0, 0, text);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) pixels.push_back(c.Pixel(x, y));
  return pixels;
}
}  // namespace

TEST(GdiCanvasTest, MsFontNamesDrawTheMappedIpaFaces) {
  EXPECT_EQ(Render("IPAMincho", "名"), Render("ＭＳ 明朝", "名"));
  EXPECT_EQ(Render("IPAGothic", "名"), Render("ＭＳ ゴシック", "名"));
  // Without this check the two above would also pass if all the names fell back to one and the
  // same font.
  EXPECT_NE(Render("ＭＳ 明朝", "名"), Render("ＭＳ ゴシック", "名"));
}

// Every pen, brush and font the canvas made is gone once it is replaced and when the canvas
// goes. (GetGuiResources counts nothing under Wine, so the objects themselves are checked.)
TEST(GdiCanvasTest, ReplacedAndFinalObjectsAreDeleted) {
  std::vector<HGDIOBJ> made;
  DWORD before = GdiCount();
  {
    cl::Bitmap bmp(50, 50, cl::PixelFormat::pf24bit);
    cl::GdiCanvas& c = bmp.Canvas();
    // Taken before any setting is changed, as these are the objects that ReleaseObjects has to
    // select back.
    HGDIOBJ stockPen = ::GetCurrentObject(c.Handle(), OBJ_PEN);
    HGDIOBJ stockBrush = ::GetCurrentObject(c.Handle(), OBJ_BRUSH);
    HGDIOBJ stockFont = ::GetCurrentObject(c.Handle(), OBJ_FONT);
    for (int i = 0; i < 20; ++i) {
      c.SetPenColor(RGB(i, 0, 0));
      c.SetPenWidth(1 + i % 5);
      c.SetBrushColor(RGB(0, i, 0));
      c.SetBrushStyle(i % 3 ? cl::BrushStyle::Solid : cl::BrushStyle::Clear);
      c.SetFontSize(8 + i);
      c.SetFontStyle(unsigned(i % 4));
      c.Ellipse(0, 0, 40, 40);
      c.RoundRect(1, 1, 30, 30, 5, 5);
      c.FillRect(0, 0, 5, 5);
      c.LineTo(i, 10);
      c.TextOut(2, 2, "名字");
      c.TextWidth("名");
      for (UINT type : {OBJ_PEN, OBJ_BRUSH, OBJ_FONT}) {
        HGDIOBJ h = ::GetCurrentObject(c.Handle(), type);
        // The null brush is a stock object that outlives the canvas, so recording it would spoil
        // the checks for deleted handles.
        if (h != ::GetStockObject(NULL_BRUSH) && (made.empty() || made.back() != h)) made.push_back(h);
      }
    }
    int live = 0;
    for (HGDIOBJ h : made) live += ::GetObjectType(h) != 0;
    // The last round has i = 19, and 19 % 3 is 1, so the brush is a solid one and counts as the
    // third live object.
    EXPECT_EQ(3, live);  // only the current pen, brush and font
    c.ReleaseObjects();
    EXPECT_EQ(stockPen, ::GetCurrentObject(c.Handle(), OBJ_PEN));
    EXPECT_EQ(stockBrush, ::GetCurrentObject(c.Handle(), OBJ_BRUSH));
    EXPECT_EQ(stockFont, ::GetCurrentObject(c.Handle(), OBJ_FONT));
    // Drawing after the release has to work again. The pen in use then is recorded too, so that
    // the check behind the block covers objects made late.
    c.Ellipse(0, 0, 10, 10);
    made.push_back(::GetCurrentObject(c.Handle(), OBJ_PEN));
  }
  // The block has ended, so canvas and bitmap are gone; GetObjectType gives 0 for a handle that no
  // longer names an object.
  for (HGDIOBJ h : made) EXPECT_EQ(0u, DWORD(::GetObjectType(h)));
  if (before > 0) {  // where the system counts them
    EXPECT_LE(GdiCount(), before);
  }
}

TEST(GdiCanvasTest, BitmapsFreeTheirObjects) {
  std::vector<HGDIOBJ> made;
  for (int i = 0; i < 10; ++i) {
    cl::Bitmap b(20, 20, cl::PixelFormat::pf8bit);
    b.Canvas().SetFontSize(12);
    b.Canvas().TextOut(0, 0, "x");
    // Recorded before the resize and again after it, so that both the replaced bitmap and the
    // final one are checked.
    made.push_back(b.Handle());
    b.SetSize(30, 30);
    b.SetPalette(::CreateHalftonePalette(b.DC()));
    made.push_back(b.Handle());
    made.push_back(b.Palette());
    made.push_back(b.DC());
  }
  for (HGDIOBJ h : made) EXPECT_EQ(0u, DWORD(::GetObjectType(h)));
}

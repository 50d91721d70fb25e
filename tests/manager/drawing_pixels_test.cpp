// Frames with wide pens: the document may hand GDI cheaper calls than the record's own, but every
// pixel of the view must come out as GDI draws the record's frame as it is.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "SealFiles.h"
#include "cl/bitmap.h"

namespace {

class BitmapDocument : public TSealDocument {
 public:
  BitmapDocument(int w, int h) : Bitmap(w, h, cl::PixelFormat::pf32bit) {}
  cl::Bitmap Bitmap;

 protected:
  cl::Canvas* ImageCanvas() override { return &Bitmap.Canvas(); }
  int ImageWidth() const override { return Bitmap.Width(); }
  int ImageHeight() const override { return Bitmap.Height(); }
};

// The first pixel that differs, as "x,y", or "" when both are the same.
std::string FirstDifference(const cl::Bitmap& a, const cl::Bitmap& b) {
  for (int y = 0; y < a.Height(); ++y) {
    const auto* p = static_cast<const std::uint32_t*>(a.ScanLine(y));
    const auto* q = static_cast<const std::uint32_t*>(b.ScanLine(y));
    for (int x = 0; x < a.Width(); ++x)
      if ((p[x] & 0xFFFFFF) != (q[x] & 0xFFFFFF)) return std::to_string(x) + "," + std::to_string(y);
  }
  return "";
}

int Painted(const cl::Bitmap& a) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y) {
    const auto* p = static_cast<const std::uint32_t*>(a.ScanLine(y));
    for (int x = 0; x < a.Width(); ++x) n += (p[x] & 0xFFFFFF) != 0xFFFFFF;
  }
  return n;
}

struct FrameCase {
  const char* what;
  int circleParameter, stampSize, lineWidth;
  int width, height;  // of the view
};

// Small views keep GDI's own drawing of the huge pens quick enough for a test.
const FrameCase kFrames[] = {
    {"square, inner corners in the view", 0, 1500, 2980, 41, 33},
    {"square, widest pen, inner corners in the view", 0, 16400, 32700, 121, 101},
    {"square, inner edge across the view", 0, 600, 1180, 41, 33},
    {"square, pen just wider than the corners", 0, 40, 100, 61, 47},
    {"square, outer corners in the view", 0, 25, 60, 61, 47},
    {"square, whole view covered", 0, 3000, 6100, 41, 33},
    {"circle, outer edge across the view", 100, 20, 30, 61, 47},
    {"circle, pen wider than the circle", 100, 10, 300, 41, 33},
    {"ellipse, hole in the view", 60, 1500, 2980, 41, 33},
    {"ellipse, hole across the view", 60, 400, 740, 41, 33},
    {"ellipse, outer edge across the view", 60, 30, 40, 61, 47},
    {"ellipse, narrow, pen across the view", 5, 800, 1500, 41, 33},
};

// Circles whose ring is cut by a smaller box and pen: GDI puts the pen's shapes on the points of
// the box's own digital circle, and a smaller circle's points lie differently, so the edge of the
// hole may move by one pixel here and there, never more.
const FrameCase kCutRings[] = {
    {"circle, hole in the view", 100, 1500, 2980, 41, 33},
    {"circle, hole across the view", 100, 400, 760, 41, 33},
};

// Draws the case's frame through the document into doc, and straight to GDI into expected.
void DrawBoth(const FrameCase& f, BitmapDocument& doc, cl::Bitmap& expected) {
  doc.Kind = KindName;
  SetNewNameStamp(doc.NameStamp, doc.NameStampEx);
  SetFieldText(doc.NameStamp.Text1, "");
  SetFieldText(doc.NameStamp.Text2, "");
  doc.NameStamp.CircleParameter = f.circleParameter;
  doc.NameStamp.StampSize = f.stampSize;
  doc.NameStamp.LineWidth = f.lineWidth;
  doc.DrawNameStamp();

  // The frame as the record gives it, straight to GDI.
  cl::Canvas& c = expected.Canvas();
  c.SetBrushColor(RGB(255, 255, 255));
  c.SetBrushStyle(cl::BrushStyle::Solid);
  c.FillRect(0, 0, f.width, f.height);
  c.SetPenColor(doc.NameStamp.StampColor);
  c.SetPenWidth(f.lineWidth);
  c.SetBrushStyle(cl::BrushStyle::Clear);
  const int cx = f.width / 2, cy = f.height / 2, r = f.stampSize;
  if (f.circleParameter > 0) {
    const int d = (((100 - f.circleParameter) * r) / 100) / 2;
    c.Ellipse(cx - r + d, cy - r, cx + r - d, cy + r);
  } else {
    c.RoundRect(cx - r, cy - r, cx + r, cy + r, 20, 20);
  }
}

std::uint32_t Pixel(const cl::Bitmap& b, int x, int y) {
  return static_cast<const std::uint32_t*>(b.ScanLine(y))[x] & 0xFFFFFF;
}

// Pixels that differ and have no neighbour of the other colour in the expected picture: a
// difference away from an edge of the frame.
int DifferencesOffTheEdge(const cl::Bitmap& expected, const cl::Bitmap& actual, int& differences) {
  int off = 0;
  differences = 0;
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x) {
      const std::uint32_t e = Pixel(expected, x, y);
      if (e == Pixel(actual, x, y)) continue;
      ++differences;
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy)
        for (int dx = -1; dx <= 1 && !edge; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < expected.Width() && ny < expected.Height())
            edge = Pixel(expected, nx, ny) != e;
        }
      off += !edge;
    }
  return off;
}

class FramePixels : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FramePixels, SameAsTheFrameDrawnAsItIs) {
  const FrameCase& f = GetParam();
  BitmapDocument doc(f.width, f.height);
  cl::Bitmap expected(f.width, f.height, cl::PixelFormat::pf32bit);
  DrawBoth(f, doc, expected);
  EXPECT_EQ("", FirstDifference(expected, doc.Bitmap)) << f.what;
  EXPECT_GT(Painted(expected), 0) << f.what;  // the case shows some of the frame
}

class CutRingPixels : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CutRingPixels, DifferOnlyOnTheEdgeOfTheHole) {
  const FrameCase& f = GetParam();
  BitmapDocument doc(f.width, f.height);
  cl::Bitmap expected(f.width, f.height, cl::PixelFormat::pf32bit);
  DrawBoth(f, doc, expected);
  int differences = 0;
  EXPECT_EQ(0, DifferencesOffTheEdge(expected, doc.Bitmap, differences)) << f.what;
  EXPECT_LT(differences, f.width * f.height / 10) << f.what;  // a few pixels, not a band
  EXPECT_GT(Painted(expected), 0) << f.what;
}

// Date seals whose band lines have a pen so wide that each line covers the view: the document
// fills the view instead of drawing them. The lines as they are paint every pixel whatever lies
// under them (and the texts come in the same colour), so GDI's two lines are the whole picture.
struct BandCase {
  const char* what;
  int twinRing, stampSize, lineWidth;
};
const BandCase kBands[] = {
    {"one ring, widest pen", 0, 16400, 32700},
    {"thin twin rings, widest pen", 1, 16400, 32700},
    {"twin rings, widest pen", 2, 16400, 32700},
    {"one ring, pen of twice the size", 0, 3100, 6100},
};

class BandPixels : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandPixels, SameAsTheLinesDrawnAsTheyAre) {
  const BandCase& b = GetParam();
  const int w = 41, h = 33;
  BitmapDocument doc(w, h);
  doc.Kind = KindDate;
  SetNewDateStamp(doc.DateStamp, doc.DateStampEx);
  doc.DateStamp.TwinRing = b.twinRing;
  doc.DateStamp.StampSize = b.stampSize;
  doc.DateStamp.LineWidth = b.lineWidth;
  doc.DrawDateStamp();

  cl::Bitmap expected(w, h, cl::PixelFormat::pf32bit);
  cl::Canvas& c = expected.Canvas();
  c.SetBrushColor(RGB(255, 255, 255));
  c.SetBrushStyle(cl::BrushStyle::Solid);
  c.FillRect(0, 0, w, h);
  c.SetPenColor(doc.DateStamp.StampColor);
  c.SetPenWidth(b.lineWidth);
  const double theta = (doc.DateStamp.SpaceM + 18) * 6.28 / 360;
  const double dx = std::cos(theta) * b.stampSize, dy = std::sin(theta) * b.stampSize;
  const double cx = w / 2, cy = h / 2;
  for (double y : {cy - dy, cy + dy}) {
    c.MoveTo(int(cx - dx + 1), int(y));
    c.LineTo(int(cx + dx - 1), int(y));
  }
  EXPECT_EQ("", FirstDifference(expected, doc.Bitmap)) << b.what;
  EXPECT_EQ(w * h, Painted(expected)) << b.what;  // the lines do cover the view
}

INSTANTIATE_TEST_SUITE_P(WidePens, BandPixels, ::testing::ValuesIn(kBands));
INSTANTIATE_TEST_SUITE_P(WidePens, FramePixels, ::testing::ValuesIn(kFrames));
INSTANTIATE_TEST_SUITE_P(WidePens, CutRingPixels, ::testing::ValuesIn(kCutRings));

}  // namespace

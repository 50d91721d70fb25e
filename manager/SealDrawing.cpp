#include "SealDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Pyk_date.h"
#include "SealFiles.h"

namespace {

// Coordinates and sizes from a record may be anything; GDI gets them within the 16-bit range
// that every Windows version draws, far outside any view.
const std::int64_t kCoordLimit = 32767;
const std::int64_t kPenLimit = 32767;
// Font sizes in points beyond this are not handed to the font engine (a view is 350 pixels).
const std::int64_t kFontLimit = 1000;

int Clamp(std::int64_t v, std::int64_t low, std::int64_t high) {
  return static_cast<int>(v < low ? low : v > high ? high : v);
}
int Coord(std::int64_t v) { return Clamp(v, -kCoordLimit - 1, kCoordLimit); }
// trunc of a double, kept where the integer arithmetic that follows cannot overflow.
std::int64_t Trunc(double v) {
  if (std::isnan(v)) return 0;
  if (v > 1e15) return static_cast<std::int64_t>(1e15);
  if (v < -1e15) return static_cast<std::int64_t>(-1e15);
  return static_cast<std::int64_t>(std::trunc(v));
}
int Pen(std::int64_t width) { return Clamp(width, 0, kPenLimit); }
int Points(std::int64_t size) { return Clamp(size, -kFontLimit, kFontLimit); }
unsigned Style(std::uint8_t set) { return set & (cl::FontBold | cl::FontItalic); }

// How far the point (x, y) lies at most from the outline of the ellipse (or, with round, the
// square with corners rounded by 10 pixels) around (mx, my) with the half axes a and e: the
// distance to the nearest of a few points that lie on the outline.
double OutlineDistance(bool round, double mx, double my, double a, double e, double x, double y) {
  const double u = x - mx, v = y - my;
  double best = std::hypot(std::fabs(u) - a, v);  // the ends of the axes (for the square, the
  best = std::min(best, std::hypot(u, std::fabs(v) - e));  // middles of its sides)
  if (round) {
    // The straight parts of the sides.
    if (std::fabs(u) <= a - 10) best = std::min(best, std::fabs(std::fabs(v) - e));
    if (std::fabs(v) <= e - 10) best = std::min(best, std::fabs(std::fabs(u) - a));
  } else if (a == e) {
    best = std::min(best, std::fabs(std::hypot(u, v) - a));  // a circle: the distance itself
  } else {
    if (a > 0 && std::fabs(u) <= a) best = std::min(best, std::fabs(std::fabs(v) - e * std::sqrt(1 - (u / a) * (u / a))));
    if (e > 0 && std::fabs(v) <= e) best = std::min(best, std::fabs(std::fabs(u) - a * std::sqrt(1 - (v / e) * (v / e))));
  }
  return best;
}

// How far the point (x, y) lies outside the box with corners rounded by 10 pixels.
double OutsideRound(double l, double t, double r, double b, double x, double y) {
  const double qx = std::max(l + 10, std::min(x, r - 10)), qy = std::max(t + 10, std::min(y, b - 10));
  return std::max(0.0, std::hypot(x - qx, y - qy) - 10);
}

// A box with corners rounded by 10 pixels, drawn with the canvas's pen in a view of w x h. The
// pen paints the band from half its width inside the outline to half its width outside. Taking
// k pixels off each side of the box and 2k off the pen keeps the band's inner edge where it is
// (GDI puts a side's pen rectangle at x - pen / 2 and the corners move by whole pixels) and pulls
// the outer one in; k is chosen so that the view still lies inside the outer edge. Half the pen
// stays far above the corner's radius, so the corners' pen shapes reach neither the inner edge
// nor the view's pixels in any other way than before.
void RoundOutline(cl::Canvas& c, int left, int top, int right, int bottom, int w, int h) {
  const int l = std::min(left, right), r = std::max(left, right);
  const int t = std::min(top, bottom), b = std::max(top, bottom);
  const int pen = c.PenWidth();
  const int minPen = 96;  // (10 * sqrt(2) + 2) / (sqrt(2) - 1) = 39 would do; with a margin
  auto fits = [&](int k) {
    const double half = (pen - 2 * k) / 2 - 3;  // GDI's pen shapes are within a pixel or two
    const double L = l + k, T = t + k, R = r - k, B = b - k;
    if (R - L < 40 || B - T < 40) return false;
    for (double x : {0.0, double(w)})
      for (double y : {0.0, double(h)})
        if (OutsideRound(L, T, R, B, x, y) > half) return false;
    return true;
  };
  int k = 0;
  if (pen > minPen && fits(0)) {
    int low = 0, high = (pen - minPen) / 2;  // fits(low) holds
    while (low < high) {
      const int mid = low + (high - low + 1) / 2;
      if (fits(mid))
        low = mid;
      else
        high = mid - 1;
    }
    k = low;
  }
  if (k == 0) {
    c.RoundRect(left, top, right, bottom, 20, 20);
    return;
  }
  c.SetPenWidth(pen - 2 * k);
  c.RoundRect(l + k, t + k, r - k, b - k, 20, 20);
  c.SetPenWidth(pen);
}

// Paints the whole view in the pen's colour, for a pen that would cover it, and leaves the
// brush as the drawing expects it (white, clear).
void FillView(cl::Canvas& c, int w, int h, COLORREF color) {
  c.SetBrushColor(color);
  c.SetBrushStyle(cl::BrushStyle::Solid);
  c.FillRect(0, 0, w, h);
  c.SetBrushColor(RGB(255, 255, 255));
  c.SetBrushStyle(cl::BrushStyle::Clear);
}

// Draws an ellipse (or, with round, a square with rounded corners) in the box with the canvas's
// pen, as far as it can show in a view of w x h pixels. GDI's time grows with the pen's width
// and the shape's size, so what cannot change a pixel is left to cheaper calls: an outline
// whose pen cannot reach the view is not drawn, and a pen so wide that it covers every pixel of
// the view is a fill of the view in the pen's colour. Everything else is drawn as it is.
void Outline(cl::Canvas& c, bool round, int left, int top, int right, int bottom, int w, int h,
             COLORREF color) {
  const double l = std::min(left, right), r = std::max(left, right);
  const double t = std::min(top, bottom), b = std::max(top, bottom);
  const double half = c.PenWidth() / 2.0;
  const double margin = 2;  // GDI's outline is a polygon on the curve, within a pixel of it
  const double reach = half + margin;
  if (r + reach < 0 || l - reach > w || b + reach < 0 || t - reach > h) return;
  const double mx = (l + r) / 2, my = (t + b) / 2, a = (r - l) / 2, e = (b - t) / 2;
  // The view lies in the hole: every point of the outline is at least min(a, e) from the centre.
  const double dMax = std::hypot(std::max(mx, w - mx), std::max(my, h - my));
  if (dMax + reach < std::min(a, e)) return;
  // The whole view is painted when every point of a grid over it is near enough to the outline
  // (any point of the view is within step / sqrt(2) of the grid).
  const double step = 5;
  if (half > margin + step) {
    bool covered = true;
    for (double y = 0; covered && y <= h + step - 1; y += step)
      for (double x = 0; covered && x <= w + step - 1; x += step)
        covered = OutlineDistance(round, mx, my, a, e, std::min(x, double(w)), std::min(y, double(h))) + step <=
                  half - margin;
    if (covered) {
      FillView(c, w, h, color);
      return;
    }
  }
  if (round) {
    RoundOutline(c, left, top, right, bottom, w, h);
    return;
  }
  // A circle's pen paints the ring between the radii a - pen / 2 and a + pen / 2. The part of
  // the ring beyond the view's farthest point (or within its nearest) shows nothing: taking k
  // pixels off each side of the box and 2k off the pen keeps the inner radius and pulls the
  // outer one in by 2k; adding k to each side keeps the outer radius and moves the inner out.
  const int pen = c.PenWidth();
  if (a == e && pen > 8) {
    const double dMin = std::hypot(std::max(0.0, std::max(-mx, mx - w)), std::max(0.0, std::max(-my, my - h)));
    const double outer = a + half, inner = a - half;
    const double farthest = dMax + 2 * margin, nearest = dMin - 2 * margin;
    const int shrink = outer > farthest ? int((outer - farthest) / 2) : 0;
    const int grow = inner < nearest ? int((nearest - inner) / 2) : 0;
    const int L = int(l), T = int(t), R = int(r), B = int(b);
    const int room = std::max(0, std::min(std::min(L + 32768, 32767 - R), std::min(T + 32768, 32767 - B)));
    const int k = std::min(std::min(grow, room) + shrink, (pen - 2) / 2);
    const int out = std::min(std::min(grow, room), k), in = k - out;  // within the pen that is left
    if (k > 0) {
      const int d = out - in;  // the box grows by d on each side
      c.SetPenWidth(pen - 2 * k);
      c.Ellipse(L - d, T - d, R + d, B + d);
      c.SetPenWidth(pen);
      return;
    }
  }
  c.Ellipse(left, top, right, bottom);
}

// A horizontal line from (x0, y) to (x1, y) with the canvas's pen, in a view of w x h pixels.
// A pen so wide that the band between the ends (caps aside) covers every pixel of the view is a
// fill of the view in the pen's colour (GDI's time for a line grows with its pen). The current
// position ends at (x1, y) as after the line itself.
void BandLine(cl::Canvas& c, int x0, int x1, int y, int w, int h, COLORREF color) {
  const double half = c.PenWidth() / 2.0;
  const double margin = 2;
  const double lo = std::min(x0, x1), hi = std::max(x0, x1);
  c.MoveTo(x0, y);
  if (half > margin && lo + margin <= 0 && hi - margin >= w && y - (half - margin) <= 0 &&
      y + (half - margin) >= h) {
    FillView(c, w, h, color);
    c.MoveTo(x1, y);
    return;
  }
  c.LineTo(x1, y);
}

COLORREF Color(std::int32_t value) { return static_cast<COLORREF>(value); }

}  // namespace

// ----- drawing

void TSealDocument::PaintWhite(cl::Canvas& canvas) {
  canvas.SetBrushColor(RGB(255, 255, 255));
  canvas.SetBrushStyle(cl::BrushStyle::Solid);
  canvas.FillRect(0, 0, ImageWidth(), ImageHeight());
}

void TSealDocument::ClearImage() {
  cl::Canvas* canvas = ImageCanvas();
  if (!canvas) return;
  PaintWhite(*canvas);
  ImageChanged();
}

void TSealDocument::DrawTextBlock(cl::Canvas& canvas, const std::string (&rows)[4],
                                  std::int64_t spacing, std::int64_t offsetX, std::int64_t offsetY) {
  int n = 0;
  while (n < 4 && !rows[n].empty()) ++n;
  if (n == 0) return;
  std::int64_t widths[4], heights[4], tops[4];
  for (int i = 0; i < n; ++i) {
    heights[i] = canvas.TextHeight(rows[i]);
    widths[i] = canvas.TextWidth(rows[i]);
  }
  std::int64_t total = 0;
  for (int i = 0; i < n; ++i) {
    tops[i] = i == 0 ? 0 : tops[i - 1] + heights[i - 1] + spacing;
    total += heights[i];
  }
  total += (n - 1) * spacing;
  const std::int64_t W = ImageWidth(), H = ImageHeight();
  const std::int64_t y0 = (H - total) / 2;
  for (int i = 0; i < n; ++i)
    canvas.TextOut(Coord((W - widths[i]) / 2 + offsetX), Coord(tops[i] + y0 - offsetY), rows[i]);
}

void TSealDocument::DrawNameStamp() {
  if (Updating) return;
  cl::Canvas* canvas = ImageCanvas();
  if (!canvas) return;
  cl::Canvas& c = *canvas;
  PaintWhite(c);
  if (Kind == KindName) {
    const TNameStamp& s = NameStamp;
    const int W = ImageWidth(), H = ImageHeight();
    const std::int64_t cx = W / 2, cy = H / 2;
    const std::int64_t r = s.StampSize;
    const COLORREF color = Color(s.StampColor);
    c.SetPenColor(color);
    c.SetPenWidth(Pen(s.LineWidth));
    c.SetBrushStyle(cl::BrushStyle::Clear);
    c.SetFontCharset(DEFAULT_CHARSET);
    c.SetFontName(FieldText(s.FontName));
    c.SetFontSize(Points(s.FontSize));

    const std::int64_t cp = s.CircleParameter;
    if (cp > 0) {
      const std::int64_t d = (((100 - cp) * r) / 100) / 2;
      Outline(c, false, Coord(cx - r + d), Coord(cy - r), Coord(cx + r - d), Coord(cy + r), W, H, color);
    } else {
      Outline(c, true, Coord(cx - r), Coord(cy - r), Coord(cx + r), Coord(cy + r), W, H, color);
    }

    c.SetFontColor(Color(s.StampColor));
    c.SetFontStyle(Style(s.FontStyle));
    const std::string rows[4] = {FieldText(s.Text1), FieldText(s.Text2), FieldText(s.Text3),
                                 FieldText(s.Text4)};
    DrawTextBlock(c, rows, s.TextSpace, s.OffsetX, s.OffsetY);

    const TNameStampEx& e = NameStampEx;
    if (e.UseNameEX != 0) {
      c.SetFontCharset(DEFAULT_CHARSET);
      c.SetFontName(FieldText(e.ExFontName));
      c.SetFontSize(Points(e.ExFontSize));
      c.SetFontColor(Color(s.StampColor));
      c.SetFontStyle(Style(e.ExFontStyle));
      const std::string exRows[4] = {FieldText(e.ExText1), FieldText(e.ExText2),
                                     FieldText(e.ExText3), FieldText(e.ExText4)};
      DrawTextBlock(c, exRows, e.ExTextSpace, e.ExOffsetX, e.ExOffsetY);
    }
  }
  ImageChanged();
}

void TSealDocument::DrawDateStamp() {
  if (Updating) return;
  cl::Canvas* canvas = ImageCanvas();
  if (!canvas) return;
  cl::Canvas& c = *canvas;
  PaintWhite(c);
  if (Kind == KindDate) {
    const TDateStamp& s = DateStamp;
    const TDateStampEx& e = DateStampEx;
    const int W = ImageWidth(), H = ImageHeight();
    const std::int64_t cx = W / 2, cy = H / 2;
    const std::int64_t r = s.StampSize;
    const std::int64_t lw = s.LineWidth;
    const COLORREF color = Color(s.StampColor);

    c.SetPenColor(color);
    c.SetPenWidth(Pen(lw));
    c.SetBrushStyle(cl::BrushStyle::Clear);

    // Band angle: (SpaceM + 18) * 6.28 * (1/360) in extended precision, kept as a double. The
    // factor is the double 6.28, widened (not the nearer extended value).
    const long double factor = 6.28;
    const long double perDegree = 1.0L / 360.0L;
    const double theta =
        static_cast<double>(static_cast<long double>(std::int64_t{s.SpaceM} + 18) * factor * perDegree);
    const double dx = static_cast<double>(std::cos(static_cast<long double>(theta)) * r);
    const double dy = static_cast<double>(std::sin(static_cast<long double>(theta)) * r);

    bool ring = true;
    switch (s.TwinRing) {
      case 0:
        Outline(c, false, Coord(cx - r), Coord(cy - r), Coord(cx + r), Coord(cy + r), W, H, color);
        break;
      case 1: {
        const std::int64_t p = (2 * lw) / 3;
        c.SetPenWidth(Pen(p));
        Outline(c, false, Coord(cx - r), Coord(cy - r), Coord(cx + r), Coord(cy + r), W, H, color);
        const std::int64_t g = 2 * p;
        Outline(c, false, Coord(cx - r - g), Coord(cy - r - g), Coord(cx + r + g), Coord(cy + r + g), W, H, color);
        c.SetPenWidth(Pen(lw));
        break;
      }
      case 2: {
        Outline(c, false, Coord(cx - r), Coord(cy - r), Coord(cx + r), Coord(cy + r), W, H, color);
        const std::int64_t g = 2 * lw;
        Outline(c, false, Coord(cx - r - g), Coord(cy - r - g), Coord(cx + r + g), Coord(cy + r + g), W, H, color);
        break;
      }
      case 3:
        c.SetPenWidth(Pen(3 * lw));
        Outline(c, false, Coord(cx - r - lw), Coord(cy - r - lw), Coord(cx + r), Coord(cy + r), W, H, color);
        c.SetPenWidth(Pen(lw));
        break;
      default:
        ring = false;
        break;
    }
    const double fcx = static_cast<double>(cx), fcy = static_cast<double>(cy);
    if (ring) {
      const int left = Coord(Trunc(fcx - dx + 1)), right = Coord(Trunc(fcx + dx - 1));
      BandLine(c, left, right, Coord(Trunc(fcy - dy)), W, H, color);
      BandLine(c, left, right, Coord(Trunc(fcy + dy)), W, H, color);
    }

    // Upper texts.
    c.SetFontCharset(DEFAULT_CHARSET);
    c.SetFontName(FieldText(s.FontNameU));
    c.SetFontSize(Points(s.FontSizeU));
    c.SetFontColor(color);
    c.SetFontStyle(Style(s.FontStyleU));
    const std::string text1 = FieldText(s.Text1);
    const std::string text3 = FieldText(e.Text3);
    const std::int64_t positionU = s.PositionU;
    if (text3.empty()) {
      const std::int64_t w1 = c.TextWidth(text1), h1 = c.TextHeight(text1);
      c.TextOut(Coord(cx - w1 / 2), Coord(Trunc(static_cast<double>(cy - h1) - dy) - positionU), text1);
    } else {
      const std::int64_t w1 = c.TextWidth(text1), h1 = c.TextHeight(text1);
      const std::int64_t h3 = c.TextHeight(text3);
      c.TextOut(Coord(cx - w1 / 2),
                Coord(Trunc(static_cast<double>(cy - h1 - h3 - e.U_T2Space) - dy) - positionU), text1);
      const std::int64_t w3 = c.TextWidth(text3);
      c.TextOut(Coord(cx - w3 / 2), Coord(Trunc(static_cast<double>(cy - h3) - dy) - positionU), text3);
    }

    // Lower texts.
    c.SetFontCharset(DEFAULT_CHARSET);
    c.SetFontName(FieldText(s.FontNameL));
    c.SetFontSize(Points(s.FontSizeL));
    c.SetFontColor(color);
    c.SetFontStyle(Style(s.FontStyleL));
    const std::string text2 = FieldText(s.Text2);
    const std::string text4 = FieldText(e.Text4);
    const std::int64_t positionL = s.PositionL;
    const std::int64_t y = Trunc(fcy + dy) - positionL;
    if (text4.empty()) {
      const std::int64_t w2 = c.TextWidth(text2);
      c.TextOut(Coord(cx - w2 / 2), Coord(y), text2);
    } else {
      const std::int64_t w2 = c.TextWidth(text2), h2 = c.TextHeight(text2);
      const std::int64_t size = c.FontSize();
      const int reduced = Points((size * (100 - std::int64_t{e.L_T2FontSize})) / 100);
      c.SetFontSize(reduced);
      const std::int64_t w4 = c.TextWidth(text4), h4 = c.TextHeight(text4);
      c.SetFontSize(Points(s.FontSizeL));
      const std::int64_t gap = e.L_T2Space;
      c.TextOut(Coord(cx - w2 / 2 - w4 / 2 - gap / 2), Coord(y), text2);
      c.SetFontSize(reduced);
      c.TextOut(Coord(cx + w2 / 2 - w4 / 2 + gap / 2), Coord(y + (h2 - h4) / 2), text4);
    }

    // Second lower row.
    const std::string text5 = FieldText(e.Text5);
    if (!text5.empty()) {
      c.SetFontSize(Points(s.FontSizeL));
      const std::int64_t w5 = c.TextWidth(text5), h5 = c.TextHeight(text5);
      c.TextOut(Coord(cx - w5 / 2),
                Coord(Trunc(static_cast<double>(h5 + cy + e.L_T3Space) + dy) - positionL), text5);
    }

    // Date line: the prefix (at most 6 bytes of Header) and today's date.
    std::string line = FieldText(s.Header).substr(0, 6);
    {
      TPyk_Date date;
      if (s.Years == 1)
        date.HeiseiMode = 1;
      else if (s.Years == 0 || s.Years == 2)
        date.HeiseiMode = 0;
      if (e.DateNZ == 0 || e.DateNZ == 1) date.NoZeroPad = e.DateNZ;
      date.SetToday();
      const std::string text = FieldText(date.DateText);
      if (s.Years == 0)
        line += text.size() > 2 ? text.substr(2) : std::string();
      else if (s.Years == 1 || s.Years == 2)
        line += text;
    }
    c.SetFontCharset(DEFAULT_CHARSET);
    c.SetFontName(FieldText(s.FontNameM));
    c.SetFontSize(Points(s.FontSizeM));
    c.SetFontColor(color);
    c.SetFontStyle(Style(s.FontStyleM));
    const std::int64_t wl = c.TextWidth(line), hl = c.TextHeight(line);
    c.TextOut(Coord(cx - wl / 2), Coord(cy - hl / 2), line);
  }
  ImageChanged();
}

// ----- frame cache

bool TFrameCacheCanvas::Shape::operator==(const Shape& o) const {
  return op == o.op && std::memcmp(a, o.a, sizeof a) == 0 && penColor == o.penColor &&
         brushColor == o.brushColor && penWidth == o.penWidth && brushStyle == o.brushStyle;
}

void TFrameCacheCanvas::Begin(cl::Bitmap& bitmap) {
  bitmap_ = &bitmap;
  opening_ = true;
  shapes_.clear();
  cl::GdiCanvas& c = bitmap.Canvas();
  penColor_ = c.PenColor();
  penWidth_ = c.PenWidth();
  brushColor_ = c.BrushColor();
  brushStyle_ = c.BrushStyle();
}

void TFrameCacheCanvas::End() {
  if (bitmap_) Flush();
  bitmap_ = nullptr;
}

void TFrameCacheCanvas::Add(int op, int a0, int a1, int a2, int a3, int a4, int a5) {
  if (!bitmap_) return;
  if (!opening_) {
    cl::GdiCanvas& c = bitmap_->Canvas();
    if (op == 0) c.FillRect(a0, a1, a2, a3);
    if (op == 1) c.Ellipse(a0, a1, a2, a3);
    if (op == 2) c.RoundRect(a0, a1, a2, a3, a4, a5);
    return;
  }
  // Only what the operation uses tells one opening from another: a fill has no pen, and a
  // clear brush no colour.
  Shape s{op, {a0, a1, a2, a3, a4, a5}, penColor_, brushColor_, penWidth_, brushStyle_};
  if (op == 0) {
    s.penColor = 0;
    s.penWidth = 0;
  }
  if (s.brushStyle == cl::BrushStyle::Clear) s.brushColor = 0;
  shapes_.push_back(s);
}

// Ends the opening: copies it from the kept result or draws it, then hands the pen and brush
// of the drawing to the GDI canvas.
void TFrameCacheCanvas::Flush() {
  if (!opening_ || !bitmap_) return;
  opening_ = false;
  cl::Bitmap& target = *bitmap_;
  cl::GdiCanvas& c = target.Canvas();
  const int w = target.Width(), h = target.Height();
  // Only an opening that paints the whole bitmap first is independent of what was there.
  const bool whole = !shapes_.empty() && shapes_[0].op == 0 && shapes_[0].brushStyle == cl::BrushStyle::Solid &&
                     shapes_[0].a[0] <= 0 && shapes_[0].a[1] <= 0 && shapes_[0].a[2] >= w && shapes_[0].a[3] >= h;
  if (whole && shapes_ == keptShapes_ && kept_.Width() == w && kept_.Height() == h &&
      kept_.PixelFormat() == target.PixelFormat()) {
    ::BitBlt(target.DC(), 0, 0, w, h, kept_.DC(), 0, 0, SRCCOPY);
    ++Reused;
  } else {
    for (const Shape& s : shapes_) {
      if (s.op != 0) {
        c.SetPenColor(s.penColor);
        c.SetPenWidth(s.penWidth);
      }
      if (s.brushStyle == cl::BrushStyle::Solid) c.SetBrushColor(s.brushColor);
      c.SetBrushStyle(s.brushStyle);
      if (s.op == 0) c.FillRect(s.a[0], s.a[1], s.a[2], s.a[3]);
      if (s.op == 1) c.Ellipse(s.a[0], s.a[1], s.a[2], s.a[3]);
      if (s.op == 2) c.RoundRect(s.a[0], s.a[1], s.a[2], s.a[3], s.a[4], s.a[5]);
    }
    if (whole) {
      if (kept_.Width() != w || kept_.Height() != h || kept_.PixelFormat() != target.PixelFormat()) {
        kept_.Clear();
        kept_.SetPixelFormat(target.PixelFormat());
        kept_.SetSize(w, h);
      }
      ::GdiFlush();
      ::BitBlt(kept_.DC(), 0, 0, w, h, target.DC(), 0, 0, SRCCOPY);
      keptShapes_ = shapes_;
    } else {
      keptShapes_.clear();
    }
  }
  c.SetPenColor(penColor_);
  c.SetPenWidth(penWidth_);
  c.SetBrushColor(brushColor_);
  c.SetBrushStyle(brushStyle_);
  shapes_.clear();
}

void TFrameCacheCanvas::SetPenColor(COLORREF color) {
  if (opening_) penColor_ = color;
  else if (bitmap_) bitmap_->Canvas().SetPenColor(color);
}
void TFrameCacheCanvas::SetPenWidth(int width) {
  if (opening_) penWidth_ = width < 1 ? 1 : width;  // as the GDI canvas keeps it
  else if (bitmap_) bitmap_->Canvas().SetPenWidth(width);
}
int TFrameCacheCanvas::PenWidth() const {
  if (opening_) return penWidth_;
  return bitmap_ ? bitmap_->Canvas().PenWidth() : 0;
}
void TFrameCacheCanvas::SetBrushColor(COLORREF color) {
  if (opening_) brushColor_ = color;
  else if (bitmap_) bitmap_->Canvas().SetBrushColor(color);
}
void TFrameCacheCanvas::SetBrushStyle(cl::BrushStyle style) {
  if (opening_) brushStyle_ = style;
  else if (bitmap_) bitmap_->Canvas().SetBrushStyle(style);
}
// Fonts do not touch the opening: they go to the GDI canvas at once.
void TFrameCacheCanvas::SetFontName(const std::string& face) { if (bitmap_) bitmap_->Canvas().SetFontName(face); }
void TFrameCacheCanvas::SetFontSize(int points) { if (bitmap_) bitmap_->Canvas().SetFontSize(points); }
int TFrameCacheCanvas::FontSize() const { return bitmap_ ? bitmap_->Canvas().FontSize() : 0; }
void TFrameCacheCanvas::SetFontStyle(unsigned styleBits) { if (bitmap_) bitmap_->Canvas().SetFontStyle(styleBits); }
void TFrameCacheCanvas::SetFontCharset(int charset) { if (bitmap_) bitmap_->Canvas().SetFontCharset(charset); }
void TFrameCacheCanvas::SetFontColor(COLORREF color) { if (bitmap_) bitmap_->Canvas().SetFontColor(color); }
int TFrameCacheCanvas::TextWidth(const std::string& text) { return bitmap_ ? bitmap_->Canvas().TextWidth(text) : 0; }
int TFrameCacheCanvas::TextHeight(const std::string& text) { return bitmap_ ? bitmap_->Canvas().TextHeight(text) : 0; }

void TFrameCacheCanvas::FillRect(int left, int top, int right, int bottom) { Add(0, left, top, right, bottom); }
void TFrameCacheCanvas::Ellipse(int left, int top, int right, int bottom) { Add(1, left, top, right, bottom); }
void TFrameCacheCanvas::RoundRect(int left, int top, int right, int bottom, int w, int h) {
  Add(2, left, top, right, bottom, w, h);
}
void TFrameCacheCanvas::MoveTo(int x, int y) {
  Flush();
  if (bitmap_) bitmap_->Canvas().MoveTo(x, y);
}
void TFrameCacheCanvas::LineTo(int x, int y) {
  Flush();
  if (bitmap_) bitmap_->Canvas().LineTo(x, y);
}
void TFrameCacheCanvas::TextOut(int x, int y, const std::string& text) {
  Flush();
  if (bitmap_) bitmap_->Canvas().TextOut(x, y, text);
}

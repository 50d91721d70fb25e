#include "ChildWin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "BitmapSave.h"
#include "Control.h"
#include "Dib.h"
#include "Main.h"
#include "Pyk_date.h"
#include "cl/dialogs.h"

namespace {

const char kFileCaption[] = "霧音印影ＭＧＲ";
const char kReadError[] = "ﾌｧｲﾙ読込時にｴﾗｰが発生しました";

const char kMincho[] = "ＭＳ 明朝";
const char kGothic[] = "ＭＳ ゴシック";

// ----- files

// Reads exactly size bytes; false when fewer arrive or the read fails.
bool ReadExactly(HANDLE file, void* buffer, DWORD size) {
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    DWORD got = 0;
    if (!::ReadFile(file, p, size, &got, nullptr) || got == 0) return false;
    p += got;
    size -= got;
  }
  return true;
}

bool WriteExactly(HANDLE file, const void* buffer, DWORD size) {
  auto* p = static_cast<const char*>(buffer);
  while (size > 0) {
    DWORD put = 0;
    if (!::WriteFile(file, p, size, &put, nullptr) || put == 0) return false;
    p += put;
    size -= put;
  }
  return true;
}

HANDLE OpenForReading(const std::string& path) {
  return ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The folder part of a path ("." when it names none), stepping over double-byte characters.
std::string FolderOf(const std::string& path) {
  std::size_t sep = std::string::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (::IsDBCSLeadByte(c) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') sep = i;
  }
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     !::IsDBCSLeadByte(static_cast<unsigned char>(path[0]));
  if (sep == std::string::npos) return drive ? path.substr(0, 2) : std::string(".");
  if (sep == 0) return path.substr(0, 1);              // "\name": the root
  if (drive && sep == 2) return path.substr(0, 3);     // "C:\name": keep the root's separator
  return path.substr(0, sep);
}

// Writes two blocks as one file. The data goes into a new file in the target's folder first,
// which replaces the target only when it is complete, so a failed write keeps the old file.
bool WriteBlocks(const std::string& path, const void* first, DWORD firstSize, const void* second,
                 DWORD secondSize, const char* prefix) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
    return false;

  char temp[MAX_PATH];
  if (::GetTempFileNameA(FolderOf(path).c_str(), prefix, 0, temp) == 0) return false;
  HANDLE file = ::CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ::DeleteFileA(temp);
    return false;
  }
  bool ok = WriteExactly(file, first, firstSize) && WriteExactly(file, second, secondSize);
  if (ok && !::FlushFileBuffers(file)) ok = false;
  if (!::CloseHandle(file)) ok = false;
  bool keepTemp = false;
  if (ok && !::MoveFileExA(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    if (::GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {  // the 9x family has no MoveFileEx
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        ok = ::MoveFileA(temp, path.c_str()) != FALSE;
      } else {
        // The old file steps aside under a new name and is deleted only once the new one is in
        // place; a failed step puts it back. No step deletes the only copy of the data.
        char old[MAX_PATH];
        if (::GetTempFileNameA(FolderOf(path).c_str(), prefix, 0, old) != 0 && ::DeleteFileA(old) &&
            ::MoveFileA(path.c_str(), old)) {
          ok = ::MoveFileA(temp, path.c_str()) != FALSE;
          if (ok)
            ::DeleteFileA(old);
          else if (!::MoveFileA(old, path.c_str()))
            keepTemp = true;  // the old data lies under the name old, the new under temp
        }
      }
    }
  }
  if (!ok && !keepTemp) ::DeleteFileA(temp);
  return ok;
}

// ----- drawing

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
      c.SetBrushColor(color);
      c.SetBrushStyle(cl::BrushStyle::Solid);
      c.FillRect(0, 0, w, h);
      c.SetBrushColor(RGB(255, 255, 255));
      c.SetBrushStyle(cl::BrushStyle::Clear);
      return;
    }
  }
  if (round) {
    c.RoundRect(left, top, right, bottom, 20, 20);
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
COLORREF Color(std::int32_t value) { return static_cast<COLORREF>(value); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fields and defaults

std::string FieldText(const char* field, std::size_t size) {
  std::size_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  return std::string(field, n);
}

void SetFieldText(char* field, std::size_t size, const std::string& text) {
  if (size == 0) return;
  std::size_t n = 0;
  while (n < text.size() && text[n] != '\0') {
    std::size_t step = ::IsDBCSLeadByte(static_cast<unsigned char>(text[n])) && n + 1 < text.size() ? 2 : 1;
    if (n + step > size - 1) break;
    n += step;
  }
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

void SetNewNameStamp(TNameStamp& stamp, TNameStampEx& ex) {
  std::memset(&stamp, 0, sizeof stamp);
  std::memset(&ex, 0, sizeof ex);
  SetFieldText(stamp.Text1, "名");
  SetFieldText(stamp.Text2, "字");
  SetFieldText(stamp.FontName, kMincho);
  stamp.FontStyle = cl::FontBold;
  stamp.FontSize = 76;
  stamp.StampSize = 117;
  stamp.TextSpace = 0;
  stamp.StampColor = 0x0000FF;
  stamp.LineWidth = 4;
  stamp.CircleParameter = 100;
  ex.UseNameEX = 0;
  SetFieldText(ex.ExFontName, kMincho);
  ex.ExFontStyle = cl::FontBold;
  ex.ExFontSize = 76;
}

void SetNewDateStamp(TDateStamp& stamp, TDateStampEx& ex) {
  std::memset(&stamp, 0, sizeof stamp);
  std::memset(&ex, 0, sizeof ex);
  SetFieldText(stamp.Text1, "組織");
  SetFieldText(stamp.Text2, "名字");
  SetFieldText(stamp.FontNameU, kMincho);
  SetFieldText(stamp.FontNameM, kGothic);
  SetFieldText(stamp.FontNameL, kMincho);
  stamp.FontStyleU = stamp.FontStyleM = stamp.FontStyleL = cl::FontBold;
  stamp.FontSizeU = 46;
  stamp.FontSizeM = 36;
  stamp.FontSizeL = 48;
  stamp.StampSize = 115;
  stamp.StampColor = 0x0000FF;
  stamp.LineWidth = 4;
  stamp.SpaceM = 0;
  stamp.PositionU = 2;
  stamp.PositionL = -2;
  stamp.Years = 0;
  stamp.TwinRing = 0;
}

// ---------------------------------------------------------------------------------------------
// Seal document

TSealDocument::TSealDocument() {
  std::memset(&NameStamp, 0, sizeof NameStamp);
  std::memset(&NameStampEx, 0, sizeof NameStampEx);
  std::memset(&DateStamp, 0, sizeof DateStamp);
  std::memset(&DateStampEx, 0, sizeof DateStampEx);
}

TSealDocument::~TSealDocument() = default;

namespace {

// Reads a main record and its extension block. False when the main record is incomplete (the
// records are then untouched); an extension cut short reads as zero. closed tells whether the
// file closed without an error.
template <class Record, class Extension>
bool ReadRecordPair(const std::string& path, Record& record, Extension& extension, bool& closed) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  Record main;
  if (!ReadExactly(file, &main, sizeof main)) {
    ::CloseHandle(file);
    return false;
  }
  record = main;
  Extension ext;
  if (ReadExactly(file, &ext, sizeof ext))
    extension = ext;
  else
    std::memset(&extension, 0, sizeof extension);
  closed = ::CloseHandle(file) != 0;
  return true;
}

}  // namespace

bool TSealDocument::ReadNameFile(const std::string& path) {
  bool closed = false;
  if (!ReadRecordPair(path, NameStamp, NameStampEx, closed)) return false;
  FileName = path;
  Kind = KindName;
  return closed;
}

bool TSealDocument::ReadDateFile(const std::string& path) {
  bool closed = false;
  if (!ReadRecordPair(path, DateStamp, DateStampEx, closed)) return false;
  FileName = path;
  Kind = KindDate;
  return closed;
}

bool TSealDocument::ReadKiruneData(const std::string& path) {
  std::memset(&NameStampEx, 0, sizeof NameStampEx);
  std::memset(&DateStampEx, 0, sizeof DateStampEx);
  HANDLE file = OpenForReading(path);
  if (file != INVALID_HANDLE_VALUE) {
    TNameStamp name;
    TDateStamp date;
    bool result = ReadExactly(file, &name, sizeof name) && ReadExactly(file, &date, sizeof date);
    if (!::CloseHandle(file)) result = false;
    if (result) {
      NameStamp = name;
      DateStamp = date;
      return true;
    }
  }
  cl::UI().MessageBox(kReadError, kFileCaption, MB_OK);
  return false;
}

bool TSealDocument::WriteNameFile(const std::string& path) {
  return WriteBlocks(path, &NameStamp, sizeof NameStamp, &NameStampEx, sizeof NameStampEx, "krn");
}

bool TSealDocument::WriteDateFile(const std::string& path) {
  return WriteBlocks(path, &DateStamp, sizeof DateStamp, &DateStampEx, sizeof DateStampEx, "krd");
}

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
      c.MoveTo(Coord(Trunc(fcx - dx + 1)), Coord(Trunc(fcy - dy)));
      c.LineTo(Coord(Trunc(fcx + dx - 1)), Coord(Trunc(fcy - dy)));
      c.MoveTo(Coord(Trunc(fcx - dx + 1)), Coord(Trunc(fcy + dy)));
      c.LineTo(Coord(Trunc(fcx + dx - 1)), Coord(Trunc(fcy + dy)));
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

// ---------------------------------------------------------------------------------------------
// Seal window

namespace {

const char kSaveError[] = "ﾌｧｲﾙ保存時にｴﾗｰが発生しました";
const char kUnsupported[] = "ｻﾎﾟｰﾄされていないﾌｧｲﾙの種類です";
const char kWrongFormat[] = "保存形式が違います";
const char kJpegColours[] = "JPEG保存は24ﾋﾞｯﾄｶﾗｰまたは8ﾋﾞｯﾄｸﾞﾚｰ画像のみ可能です";
const char kPasteError[] = "画像取込時にｴﾗｰが発生しました";
const char kLoadingText[] = "画像読込中";

// Side of the selection square on an image that is large enough.
const int kSelectionSide = 250;

void Message(const char* text) { cl::UI().MessageBox(text, kFileCaption, MB_OK); }

// Clears a flag when it goes out of scope, also when the code between throws.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

std::string FileExtension(const std::string& path) {
  // The file name starts after the last separator; a "\" can be the second byte of a
  // double-byte character, a "." never is.
  std::size_t name = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (::IsDBCSLeadByte(c) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/' || c == ':') name = i + 1;
  }
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < name) return std::string();
  std::string ext = path.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

std::function<void(TMDIChild&)> TMDIChild::ControlPanelHook;

TMDIChild::TMDIChild(cl::Application& app) : cl::MDIChild(app) {
  SetBorderStyle(cl::BorderStyle::ToolWindow);
  SetClientSize(307, 217);
  Image1.SetAlign(cl::Align::Client);
  OnClose = [this](cl::Object& sender, cl::CloseAction& action) { FormClose(sender, action); };
  // A yellow XOR frame that lets the mouse through to the image; shown by ResetSelection.
  RectShape.SetBrushStyle(cl::BrushStyle::Clear);
  RectShape.SetPenColor(RGB(255, 255, 0));
  RectShape.SetPenMode(cl::PenMode::Xor);
  RectShape.SetPenWidth(3);
  RectShape.SetEnabled(false);
  RectShape.Hide();
  Image1.OnMouseDown = [this](cl::Object& s, cl::MouseButton b, unsigned shift, int x, int y) {
    RectShapeMouseDown(s, b, shift, x, y);
  };
  Image1.OnMouseMove = [this](cl::Object& s, unsigned shift, int x, int y) { RectShapeMouseMove(s, shift, x, y); };
  Image1.OnMouseUp = [this](cl::Object& s, cl::MouseButton b, unsigned shift, int x, int y) {
    RectShapeMouseUp(s, b, shift, x, y);
  };
}

TMDIChild::~TMDIChild() { ReleaseImages(); }

void TMDIChild::ReleaseImages() {
  if (ImageHandle) ImgKitMemFree(ImageHandle);
  if (HasUndo && UndoHandle) ImgKitMemFree(UndoHandle);
  ImageHandle = nullptr;
  UndoHandle = nullptr;
  HasUndo = false;
}

void TMDIChild::DestroyHandle() {
  ReleaseImages();
  cl::MDIChild::DestroyHandle();
}

void TMDIChild::FormClose(cl::Object&, cl::CloseAction& action) { action = cl::CloseAction::Free; }

void TMDIChild::SetView(int width, int height) {
  ViewWidth = width;
  ViewHeight = height;
  Image1.SetHeight(ViewHeight);
  Image1.SetWidth(ViewWidth);
  SetClientHeight(ViewHeight);
  SetClientWidth(ViewWidth);
}

bool TMDIChild::LoadFromFile(const std::string& path) {
  const std::string ext = FileExtension(path);
  if (ext == ".krn") {
    if (!ReadNameFile(path)) {
      Message(kReadError);
      return false;
    }
    SetView(NameViewSize, NameViewSize);
    DrawNameStamp();
    UpdateControlPanel();
    return true;
  }
  if (ext == ".krd") {
    if (!ReadDateFile(path)) {
      Message(kReadError);
      return false;
    }
    SetView(DateViewSize, DateViewSize);
    DrawDateStamp();
    UpdateControlPanel();
    return true;
  }
  if (ext == ".bmp" || ext == ".jpg") {
    HGLOBAL image = ImgKitFileLoad(path.c_str(), kFileCaption, kLoadingText);
    if (!image) {
      Message(kReadError);
      return false;
    }
    if (ImageHandle) ImgKitMemFree(ImageHandle);
    ImageHandle = image;
    ImgKitImageInfo(ImageHandle, &ImageInfo);
    ConvertFullColour();
    BmpResolution = 0;
    FitToImage();
    ShowImage();
    FileName = path;
    Kind = KindBitmap;
    ResetSelection();
    UpdateControlPanel();
    return true;
  }
  Message(kUnsupported);
  return false;
}

void TMDIChild::TakeResult(HGLOBAL result) {
  // The same handle holds the result already; no result leaves the image as it was.
  if (!result || result == ImageHandle) return;
  HGLOBAL copy = ImgKitCopy(result, "", "");
  ImgKitMemFree(ImageHandle);
  if (copy) {
    ImageHandle = copy;
    ImgKitMemFree(result);
  } else {
    ImageHandle = result;
  }
}

void TMDIChild::ConvertFullColour() {
  if (ImageInfo.ColorType >= 6) TakeResult(ImgKitConvertColor(ImageHandle, 24, 0, 1, "", ""));
}

bool TMDIChild::SaveBmpFile(const std::string& path) {
  return ImgKitBmpFileSave(path.c_str(), ImageHandle, "", "", 0) != 0;
}

bool TMDIChild::SaveJpegFile(const std::string& path) {
  if (ImageInfo.ColorType < 4) {
    Message(kJpegColours);
    return false;
  }
  return ImgKitJpegFileSave(path.c_str(), ImageHandle, "", "", 80, 0) != 0;
}

void TMDIChild::ShowImage() {
  const int n = ImgKitSystemPalette();
  HGLOBAL shown = ImgKitCopy(ImageHandle, "", "");
  if (!shown) {
    // Nothing to show: an empty picture rather than the one of an older image.
    Image1.Bitmap().Clear();
    Refresh();
    return;
  }
  int bits = 0;
  if (ImageInfo.ColorType >= 3 && n == 16)
    bits = 4;
  else if (ImageInfo.ColorType >= 5 && n == 256)
    bits = 8;
  if (bits) {
    HGLOBAL reduced = ImgKitConvertColor(shown, bits, 0, 1, "", "");
    if (reduced && reduced != shown) {
      ImgKitMemFree(shown);
      shown = reduced;
    }
  }
  {
    TMDIB view(shown);
    view.CopyToImage(Image1);
    Refresh();
  }
  ImgKitMemFree(shown);
}

void TMDIChild::FitToImage() { SetView(ImageInfo.Width, ImageInfo.Height); }

void TMDIChild::ResetSelection() {
  int side = kSelectionSide;
  const int w = Image1.Width(), h = Image1.Height();
  if (w < kSelectionSide || h < kSelectionSide) side = w < h ? w : h;
  RectShape.SetBounds((w - side) / 2, (h - side) / 2, side, side);
  RectShape.Show();
}

bool TMDIChild::PasteFromClipboard() {
  HGLOBAL image = ImgKitGetFromClipBrd(Handle());
  if (!image) {
    Message(kPasteError);
    return false;
  }
  if (ImageHandle) ImgKitMemFree(ImageHandle);
  ImageHandle = image;
  ImgKitImageInfo(ImageHandle, &ImageInfo);
  ConvertFullColour();
  BmpResolution = 0;
  FitToImage();
  ShowImage();
  FileName = "新規ビットマップ印";
  Kind = KindBitmap;
  ResetSelection();
  UpdateControlPanel();
  return true;
}

bool TMDIChild::SaveToFile(const std::string& path) {
  const std::string ext = FileExtension(path);
  bool written;
  if (ext == ".krn" && Kind == KindName) {
    written = WriteNameFile(path);
  } else if (ext == ".krd" && Kind == KindDate) {
    written = WriteDateFile(path);
  } else if (ext == ".bmp" && Kind == KindBitmap) {
    written = SaveBmpFile(path);
  } else if (ext == ".jpg" && Kind == KindBitmap) {
    written = SaveJpegFile(path);
  } else {
    Message(kWrongFormat);
    return false;
  }
  if (!written) {
    Message(kSaveError);
    return false;
  }
  FileName = path;
  return true;
}

void TMDIChild::Redraw() {
  if (Kind == KindName) {
    SetView(NameViewSize, NameViewSize);
    {
      FlagScope filling(Updating);
      UpdateControlPanel();
    }
    DrawNameStamp();
  } else if (Kind == KindDate) {
    SetView(DateViewSize, DateViewSize);
    {
      FlagScope filling(Updating);
      UpdateControlPanel();
    }
    DrawDateStamp();
  }
}

void TMDIChild::UpdateControlPanel() {
  if (ControlPanelHook) ControlPanelHook(*this);
}

cl::Canvas* TMDIChild::ImageCanvas() {
  cl::Bitmap& bitmap = Image1.Bitmap();
  const int w = Image1.Width(), h = Image1.Height();
  if (w <= 0 || h <= 0) return nullptr;
  // The drawing fills the whole control: the bitmap follows the control's size.
  if (!bitmap.Empty() && (bitmap.Width() != w || bitmap.Height() != h)) bitmap.SetSize(w, h);
  Image1.Canvas();  // creates the bitmap when there is none, and schedules the repaint
  FrameCanvas.Begin(bitmap);
  return &FrameCanvas;
}

int TMDIChild::ImageWidth() const { return Image1.Width(); }
int TMDIChild::ImageHeight() const { return Image1.Height(); }

void TMDIChild::ImageChanged() {
  FrameCanvas.End();
  Image1.Invalidate();
}

// ----- bitmap editing

namespace {

// Limits of the selection square that the mouse and the size buttons keep.
const int kSquareMin = 100;
const int kSquareMax = 450;

int SquareWithinLimits(int side) {
  if (side > kSquareMax) side = kSquareMax;
  if (side < kSquareMin) side = kSquareMin;
  return side;
}

}  // namespace

void TMDIChild::ShowBitmapSettings() {
  if (!ControlForm) return;
  {
    // Choosing the item raises the palette's click handler, which must not write back.
    const bool was = Updating;
    Updating = true;
    ControlForm->RadioGroup9.SetItemIndex(BmpResolution);
    Updating = was;
  }
  ShowBitmapSize();
}

void TMDIChild::ShowBitmapSize() {
  if (ControlForm) ControlForm->StaticText1.SetCaption(ControlForm->BitmapSizeText(RectShape.Width()));
}

void TMDIChild::SaveUndo() {
  if (HasUndo && UndoHandle) ImgKitMemFree(UndoHandle);
  UndoHandle = ImgKitCopy(ImageHandle, "", "");
  HasUndo = UndoHandle != nullptr;
  if (ControlForm && HasUndo) ControlForm->btUndo.SetEnabled(true);
}

void TMDIChild::Undo() {
  if (!HasUndo) return;
  // The window takes the undo copy itself when the kit cannot copy it.
  HGLOBAL restored = ImgKitCopy(UndoHandle, "", "");
  if (restored)
    ImgKitMemFree(UndoHandle);
  else
    restored = UndoHandle;
  if (ImageHandle) ImgKitMemFree(ImageHandle);
  ImageHandle = restored;
  UndoHandle = nullptr;
  HasUndo = false;
  ImgKitImageInfo(ImageHandle, &ImageInfo);
  BmpResolution = 0;
  FitToImage();
  ShowImage();
  ResetSelection();
  UpdateControlPanel();
  if (MainForm) MainForm->UpdateMenuItems(*MainForm);
}

void TMDIChild::RectShapeMouseDown(cl::Object&, cl::MouseButton button, unsigned, int x, int y) {
  POINT screen{x, y};
  ::ClientToScreen(Image1.Handle(), &screen);
  if (!Moving && button == cl::MouseButton::Left) {
    LastMouse = screen;
    StartShapePos = POINT{RectShape.Left(), RectShape.Top()};
    Moving = true;
  } else if (!Resizing && button == cl::MouseButton::Right) {
    LastMouse = screen;
    StartShapePos = POINT{RectShape.Left(), RectShape.Top()};
    Resizing = true;
  }
}

void TMDIChild::RectShapeMouseUp(cl::Object&, cl::MouseButton, unsigned, int, int) {
  Moving = false;
  Resizing = false;
}

void TMDIChild::RectShapeMouseMove(cl::Object&, unsigned, int x, int y) {
  POINT s{x, y};
  ::ClientToScreen(Image1.Handle(), &s);
  const int clientWidth = ClientWidth(), clientHeight = ClientHeight();
  if (Moving) {
    const int width = RectShape.Width(), height = RectShape.Height();
    int left = StartShapePos.x + s.x - LastMouse.x;
    int top = StartShapePos.y + s.y - LastMouse.y;
    if (left < 0) left = 0;
    if (left + width > clientWidth) left = clientWidth - width;
    if (top < 0) top = 0;
    if (top + height > clientHeight) top = clientHeight - height;
    RectShape.SetBounds(left, top, width, height);
  } else if (Resizing) {
    const int left = RectShape.Left(), top = RectShape.Top();
    int width = SquareWithinLimits(RectShape.Width() + s.x - LastMouse.x);
    int height = width;
    if (left + width > clientWidth) height = width = clientWidth - left;
    if (top + height > clientHeight) width = height = clientHeight - top;
    RectShape.SetBounds(left, top, width, height);
    LastMouse = s;
    ShowBitmapSize();
  }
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

// ---------------------------------------------------------------------------------------------
// The companion program's settings

namespace {

const char kKiruneCaption[] = "霧音印影MGR";

void KiruneMessage(const char* text) { cl::UI().MessageBox(text, kKiruneCaption, MB_OK); }

bool IsSeparator(unsigned char c) { return c == '\\' || c == '/' || c == ':'; }

}  // namespace

bool OpenKiruneKey(cl::Registry& reg, bool canCreate, const std::string& sub) {
  // Each open is relative to the key before; a failed open leaves the object where it was,
  // so stop at the first failure instead of going on from there.
  reg.CloseKey();
  for (const char* part : {"Software", "Pyk", "Kirune"}) {
    if (!reg.OpenKey(part, canCreate)) {
      reg.CloseKey();
      return false;
    }
  }
  if (!sub.empty() && !reg.OpenKey(sub, canCreate)) {
    reg.CloseKey();
    return false;
  }
  return true;
}

void RequireKiruneKey(cl::Registry& reg, bool canCreate, const std::string& sub) {
  if (OpenKiruneKey(reg, canCreate, sub))
    return;
  std::string path = "Software\\Pyk\\Kirune";
  if (!sub.empty()) path += "\\" + sub;
  throw cl::RegistryError("Failed to open key '" + path + "'", ERROR_CANTOPEN);
}

std::int32_t KiruneNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  const std::int64_t limit = negative ? -std::int64_t(INT32_MIN) : INT32_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > limit) value = limit;  // held at the limit, digits keep coming
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

namespace {

// The encodings of the value kinds, as written.
std::string MarkedText(const std::string& text) { return text.empty() ? std::string("_") : text; }
std::string FlagText(bool set) { return set ? "1" : "0"; }
// The Bold and Italic values of a style set, or none for a set with another member.
bool StyleFlags(std::uint8_t set, bool& bold, bool& italic) {
  if (set & ~(cl::FontBold | cl::FontItalic)) return false;
  bold = (set & cl::FontBold) != 0;
  italic = (set & cl::FontItalic) != 0;
  return true;
}

}  // namespace

std::string ReadKiruneText(cl::Registry& reg, const std::string& name) { return reg.ReadString(name); }

std::string ReadKiruneMarkedText(cl::Registry& reg, const std::string& name) {
  std::string text = reg.ReadString(name);
  return text == "_" ? std::string() : text;
}

std::int32_t ReadKiruneNumber(cl::Registry& reg, const std::string& name) {
  return KiruneNumber(reg.ReadString(name));
}

bool ReadKiruneFlag(cl::Registry& reg, const std::string& name) { return reg.ReadString(name) == "1"; }

std::uint8_t ReadKiruneStyle(cl::Registry& reg, const std::string& bold, const std::string& italic) {
  const bool b = ReadKiruneFlag(reg, bold);
  const bool i = ReadKiruneFlag(reg, italic);
  return static_cast<std::uint8_t>((b ? cl::FontBold : 0) | (i ? cl::FontItalic : 0));
}

void WriteKiruneText(cl::Registry& reg, const std::string& name, const std::string& text) {
  reg.WriteString(name, text);
}

void WriteKiruneMarkedText(cl::Registry& reg, const std::string& name, const std::string& text) {
  reg.WriteString(name, MarkedText(text));
}

void WriteKiruneNumber(cl::Registry& reg, const std::string& name, std::int32_t value) {
  reg.WriteString(name, std::to_string(value));
}

void WriteKiruneFlag(cl::Registry& reg, const std::string& name, bool set) { reg.WriteString(name, FlagText(set)); }

void WriteKiruneStyle(cl::Registry& reg, const std::string& bold, const std::string& italic, std::uint8_t set) {
  bool b, i;
  if (!StyleFlags(set, b, i)) return;  // underline or strike-out: none of the four
  WriteKiruneFlag(reg, bold, b);
  WriteKiruneFlag(reg, italic, i);
}

void ReadNameStampValues(cl::Registry& reg, TNameStamp& s, TNameStampEx& e) {
  SetFieldText(s.Text1, ReadKiruneMarkedText(reg, "Text1"));
  SetFieldText(s.Text2, ReadKiruneMarkedText(reg, "Text2"));
  SetFieldText(s.Text3, ReadKiruneMarkedText(reg, "Text3"));
  SetFieldText(s.Text4, ReadKiruneMarkedText(reg, "Text4"));
  SetFieldText(s.FontName, ReadKiruneText(reg, "FontName"));
  s.FontSize = ReadKiruneNumber(reg, "FontSize");
  s.StampSize = ReadKiruneNumber(reg, "StampSize");
  s.TextSpace = ReadKiruneNumber(reg, "TextSpace");
  s.StampColor = ReadKiruneNumber(reg, "StampColor");
  s.LineWidth = ReadKiruneNumber(reg, "LineWidth");
  s.CircleParameter = ReadKiruneNumber(reg, "CircleParameter");
  s.OffsetX = ReadKiruneNumber(reg, "OffsetX");
  s.OffsetY = ReadKiruneNumber(reg, "OffsetY");
  s.Resolution = ReadKiruneNumber(reg, "Resolution");
  s.FontStyle = ReadKiruneStyle(reg, "FontStyleBold", "FontStyleItalic");
  e.UseNameEX = ReadKiruneNumber(reg, "UseNameEX");
  SetFieldText(e.ExText1, ReadKiruneMarkedText(reg, "ExText1"));
  SetFieldText(e.ExText2, ReadKiruneMarkedText(reg, "ExText2"));
  SetFieldText(e.ExText3, ReadKiruneMarkedText(reg, "ExText3"));
  SetFieldText(e.ExText4, ReadKiruneMarkedText(reg, "ExText4"));
  SetFieldText(e.ExFontName, ReadKiruneText(reg, "ExFontName"));
  e.ExFontSize = ReadKiruneNumber(reg, "ExFontSize");
  e.ExTextSpace = ReadKiruneNumber(reg, "ExTextSpace");
  e.ExOffsetX = ReadKiruneNumber(reg, "ExOffsetX");
  e.ExOffsetY = ReadKiruneNumber(reg, "ExOffsetY");
  e.ExFontStyle = ReadKiruneStyle(reg, "ExFontStyleBold", "ExFontStyleItalic");
}

namespace {

// A value of the date seal's extension block that may be missing: an empty one gets its
// default written first.
void EnsureKiruneValue(cl::Registry& reg, const char* name, const char* fallback) {
  if (ReadKiruneText(reg, name).empty()) WriteKiruneText(reg, name, fallback);
}

}  // namespace

void ReadDateStampValues(cl::Registry& reg, TDateStamp& s, TDateStampEx& e) {
  SetFieldText(s.Text1, ReadKiruneMarkedText(reg, "Text1"));
  SetFieldText(s.Text2, ReadKiruneMarkedText(reg, "Text2"));
  SetFieldText(s.FontNameU, ReadKiruneText(reg, "FontNameU"));
  SetFieldText(s.FontNameM, ReadKiruneText(reg, "FontNameM"));
  SetFieldText(s.FontNameL, ReadKiruneText(reg, "FontNameL"));
  s.FontSizeU = ReadKiruneNumber(reg, "FontSizeU");
  s.FontSizeM = ReadKiruneNumber(reg, "FontSizeM");
  s.FontSizeL = ReadKiruneNumber(reg, "FontSizeL");
  s.StampSize = ReadKiruneNumber(reg, "StampSize");
  s.StampColor = ReadKiruneNumber(reg, "StampColor");
  s.LineWidth = ReadKiruneNumber(reg, "LineWidth");
  s.SpaceM = ReadKiruneNumber(reg, "SpaceM");
  s.PositionU = ReadKiruneNumber(reg, "PositionU");
  s.PositionL = ReadKiruneNumber(reg, "PositionL");
  s.Years = ReadKiruneNumber(reg, "Years");
  SetFieldText(s.Header, ReadKiruneText(reg, "Header"));
  s.TwinRing = ReadKiruneNumber(reg, "TwinRing");
  s.FontStyleU = ReadKiruneStyle(reg, "FontStyleUBold", "FontStyleUItalic");
  s.FontStyleM = ReadKiruneStyle(reg, "FontStyleMBold", "FontStyleMItalic");
  s.FontStyleL = ReadKiruneStyle(reg, "FontStyleLBold", "FontStyleLItalic");
  EnsureKiruneValue(reg, "Text3", "_");
  SetFieldText(e.Text3, ReadKiruneMarkedText(reg, "Text3"));
  EnsureKiruneValue(reg, "Text4", "_");
  SetFieldText(e.Text4, ReadKiruneMarkedText(reg, "Text4"));
  EnsureKiruneValue(reg, "U_T2Space", "0");
  e.U_T2Space = ReadKiruneNumber(reg, "U_T2Space");
  EnsureKiruneValue(reg, "L_T2FontSize", "0");
  e.L_T2FontSize = ReadKiruneNumber(reg, "L_T2FontSize");
  EnsureKiruneValue(reg, "L_T2Space", "0");
  e.L_T2Space = ReadKiruneNumber(reg, "L_T2Space");
  EnsureKiruneValue(reg, "Text5", "_");
  SetFieldText(e.Text5, ReadKiruneMarkedText(reg, "Text5"));
  EnsureKiruneValue(reg, "L_T3Space", "0");
  e.L_T3Space = ReadKiruneNumber(reg, "L_T3Space");
  EnsureKiruneValue(reg, "DateNZ", "0");
  e.DateNZ = ReadKiruneNumber(reg, "DateNZ");
}

namespace {

void AddText(KiruneValues& v, const char* name, const std::string& text) { v.emplace_back(name, text); }
void AddMarkedText(KiruneValues& v, const char* name, const std::string& text) { v.emplace_back(name, MarkedText(text)); }
void AddNumber(KiruneValues& v, const char* name, std::int32_t value) { v.emplace_back(name, std::to_string(value)); }
void AddFlag(KiruneValues& v, const char* name, bool set) { v.emplace_back(name, FlagText(set)); }
void AddStyle(KiruneValues& v, const char* bold, const char* italic, std::uint8_t set) {
  bool b, i;
  if (!StyleFlags(set, b, i)) return;
  AddFlag(v, bold, b);
  AddFlag(v, italic, i);
}

void WriteValues(cl::Registry& reg, const KiruneValues& values) {
  for (const auto& value : values) reg.WriteString(value.first, value.second);
}

}  // namespace

KiruneValues NameStampValues(const TNameStamp& s, const TNameStampEx& e) {
  KiruneValues v;
  AddMarkedText(v, "Text1", FieldText(s.Text1));
  AddMarkedText(v, "Text2", FieldText(s.Text2));
  AddMarkedText(v, "Text3", FieldText(s.Text3));
  AddMarkedText(v, "Text4", FieldText(s.Text4));
  AddText(v, "FontName", FieldText(s.FontName));
  AddNumber(v, "FontSize", s.FontSize);
  AddNumber(v, "StampSize", s.StampSize);
  AddNumber(v, "TextSpace", s.TextSpace);
  AddNumber(v, "StampColor", s.StampColor);
  AddNumber(v, "LineWidth", s.LineWidth);
  AddNumber(v, "CircleParameter", s.CircleParameter);
  AddNumber(v, "OffsetX", s.OffsetX);
  AddNumber(v, "OffsetY", s.OffsetY);
  AddNumber(v, "Resolution", s.Resolution);
  AddStyle(v, "FontStyleBold", "FontStyleItalic", s.FontStyle);
  AddNumber(v, "UseNameEX", e.UseNameEX);
  AddMarkedText(v, "ExText1", FieldText(e.ExText1));
  AddMarkedText(v, "ExText2", FieldText(e.ExText2));
  AddMarkedText(v, "ExText3", FieldText(e.ExText3));
  AddMarkedText(v, "ExText4", FieldText(e.ExText4));
  AddText(v, "ExFontName", FieldText(e.ExFontName));
  AddNumber(v, "ExFontSize", e.ExFontSize);
  AddNumber(v, "ExTextSpace", e.ExTextSpace);
  AddNumber(v, "ExOffsetX", e.ExOffsetX);
  AddNumber(v, "ExOffsetY", e.ExOffsetY);
  AddStyle(v, "ExFontStyleBold", "ExFontStyleItalic", e.ExFontStyle);
  return v;
}

KiruneValues DateStampValues(const TDateStamp& s, const TDateStampEx& e) {
  KiruneValues v;
  AddMarkedText(v, "Text1", FieldText(s.Text1));
  AddMarkedText(v, "Text2", FieldText(s.Text2));
  AddText(v, "FontNameU", FieldText(s.FontNameU));
  AddText(v, "FontNameM", FieldText(s.FontNameM));
  AddText(v, "FontNameL", FieldText(s.FontNameL));
  AddNumber(v, "FontSizeU", s.FontSizeU);
  AddNumber(v, "FontSizeM", s.FontSizeM);
  AddNumber(v, "FontSizeL", s.FontSizeL);
  AddNumber(v, "StampSize", s.StampSize);
  AddNumber(v, "StampColor", s.StampColor);
  AddNumber(v, "LineWidth", s.LineWidth);
  AddNumber(v, "SpaceM", s.SpaceM);
  AddNumber(v, "PositionU", s.PositionU);
  AddNumber(v, "PositionL", s.PositionL);
  AddNumber(v, "Years", s.Years);
  AddNumber(v, "TwinRing", s.TwinRing);  // before Header, unlike the reading order
  AddText(v, "Header", FieldText(s.Header));
  AddStyle(v, "FontStyleUBold", "FontStyleUItalic", s.FontStyleU);
  AddStyle(v, "FontStyleMBold", "FontStyleMItalic", s.FontStyleM);
  AddStyle(v, "FontStyleLBold", "FontStyleLItalic", s.FontStyleL);
  AddMarkedText(v, "Text3", FieldText(e.Text3));
  AddMarkedText(v, "Text4", FieldText(e.Text4));
  AddNumber(v, "U_T2Space", e.U_T2Space);
  AddNumber(v, "L_T2FontSize", e.L_T2FontSize);
  AddNumber(v, "L_T2Space", e.L_T2Space);
  AddMarkedText(v, "Text5", FieldText(e.Text5));
  AddNumber(v, "L_T3Space", e.L_T3Space);
  AddFlag(v, "DateNZ", e.DateNZ != 0);
  return v;
}

void WriteNameStampValues(cl::Registry& reg, const TNameStamp& s, const TNameStampEx& e) {
  WriteValues(reg, NameStampValues(s, e));
}

void WriteDateStampValues(cl::Registry& reg, const TDateStamp& s, const TDateStampEx& e) {
  WriteValues(reg, DateStampValues(s, e));
}

std::string FileNameOf(const std::string& path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (::IsDBCSLeadByte(c) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (IsSeparator(c)) start = i + 1;
  }
  return path.substr(start);
}

namespace {

// The position of a file name's extension dot (npos when it has none). A "." is never the
// second byte of a double-byte character.
std::size_t ExtensionDot(const std::string& name) { return name.rfind('.'); }

}  // namespace

std::string BareFileName(const std::string& path) {
  std::string name = FileNameOf(path);
  std::size_t dot = ExtensionDot(name);
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string BitmapSealFileName(const std::string& typed) { return BareFileName(typed) + ".bmp"; }

// ----- registration

namespace {

// Longest path of a registered bitmap seal, its NUL aside.
const std::size_t kMaxBitmapPath = 2047;

std::string FullPathOf(const std::string& path) {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD n = ::GetFullPathNameA(path.c_str(), DWORD(buffer.size()), buffer.data(), nullptr);
    if (n == 0) return std::string();
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(n + 1);
  }
}

}  // namespace

bool InFolder(const std::string& folder, const std::string& name, const std::string& path) {
  const std::string base = FullPathOf(folder + "\\");
  const std::string full = FullPathOf(path);
  if (base.empty() || full.empty() || base.back() != '\\') return false;
  return full.size() == base.size() + name.size() && ::CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE,
             full.data(), int(base.size()), base.data(), int(base.size())) == CSTR_EQUAL &&
         full.compare(base.size(), std::string::npos, name) == 0;
}

void TMDIChild::RegisterNameStamp() {
  try {
    {
      cl::Registry reg(HKEY_CURRENT_USER);
      RequireKiruneKey(reg, true, "NameStamp");
      WriteNameStampValues(reg, NameStamp, NameStampEx);
    }
    KiruneMessage("認印を登録しました");
  } catch (const cl::RegistryError&) {
    cl::HandleException();  // what was written stays; no success message
  }
}

void TMDIChild::RegisterDateStamp() {
  try {
    {
      cl::Registry reg(HKEY_CURRENT_USER);
      RequireKiruneKey(reg, true, "DateStamp");
      WriteDateStampValues(reg, DateStamp, DateStampEx);
    }
    KiruneMessage("日付印を登録しました");
  } catch (const cl::RegistryError&) {
    cl::HandleException();
  }
}

void TMDIChild::RegisterBitmapStamp() {
  if (!MainForm || !MainForm->KiruneFound || Kind != KindBitmap) return;
  if (ImageInfo.Width != ImageInfo.Height || ImageInfo.Width < 100 || ImageInfo.Width > 450) {
    KiruneMessage("事前に印鑑用の切取りが必要です");
    return;
  }
  const std::string folder = MainForm->KiruneFolder;
  std::string path;
  try {
    cl::Registry reg(HKEY_CURRENT_USER);
    RequireKiruneKey(reg, true);
    std::unique_ptr<TBmpSaveForm> prompt(new TBmpSaveForm(App()));
    prompt->Edit.SetText(BareFileName(FileName));
    if (cl::UI().ShowModal(*prompt) != cl::mrOk) return;
    const std::string name = BitmapSealFileName(prompt->Edit.Text());
    path = folder + "\\" + name;
    // The name is one component, but a device name or a path too long would still put the
    // image somewhere else than the companion's folder: refuse before anything is written.
    if (path.size() > kMaxBitmapPath || !InFolder(folder, name, path)) {
      KiruneMessage("ファイル保存に失敗しました");
      return;
    }
    if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
        cl::UI().MessageBox("同一名のﾌｧｲﾙが存在します。上書しますか？", "霧音印鑑", MB_OKCANCEL) != IDOK)
      return;
    prompt.reset();
    // The image first: the values then name a file that exists and holds this image, and a
    // failed write leaves the companion's current seal as it was.
    if (ImgKitBmpFileSave(path.c_str(), ImageHandle, "", "", 0) == 0) {
      KiruneMessage("ファイル保存に失敗しました");
      return;
    }
    if (BmpResolution == 0)
      WriteKiruneText(reg, "Bitmap1Resolution", "26000");
    else if (BmpResolution == 1)
      WriteKiruneText(reg, "Bitmap1Resolution", "15294");
    WriteKiruneText(reg, "Bitmap1", name);
  } catch (const cl::RegistryError&) {
    cl::HandleException();  // what was written stays; no success message
    return;
  }
  KiruneMessage("ビットマップ印を登録完了しました");
}

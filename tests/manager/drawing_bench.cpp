// Redraw time of the new name seal and the new date seal in their windows. A benchmark, not a
// test: disabled by default, run by tools/bench-drawing.sh.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ChildWin.h"
#include "cl/application.h"
#include "cl/form.h"

namespace {

// Takes its own copy, so the sort leaves the caller's samples in the order they were measured. The
// list must hold at least one value, because an empty one would take the even branch and index
// before the start. Nine samples give v[4]; 2000 give the mean of v[999] and v[1000].
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Milliseconds of each of n calls of draw.
template <typename F>
std::vector<double> Time(int n, F draw) {
  LARGE_INTEGER f, a, b;
  ::QueryPerformanceFrequency(&f);
  std::vector<double> ms;
  // Room for n results is set aside first, so storing one never reallocates between two measured
  // calls.
  ms.reserve(n);
  for (int i = 0; i < n; ++i) {
    ::QueryPerformanceCounter(&a);
    draw();
    ::QueryPerformanceCounter(&b);
    // The counter makes f ticks a second: at 10,000,000, a difference of 25,000 ticks is 2.5 ms.
    // The result is stored after the second reading, which keeps push_back out of the measured
    // time.
    ms.push_back(double(b.QuadPart - a.QuadPart) * 1000.0 / double(f.QuadPart));
  }
  return ms;
}

// Both ends of the 32-bit range, and the number made of four bytes 0x10 with either sign.
const std::int32_t kExtremes[] = {INT32_MIN, -0x10101010, 0x10101010, INT32_MAX};

// The setter works on a record that SetNewNameStamp has just filled, so a case states only the
// fields in which it differs from a new seal.
struct NameCase {
  std::string label;
  std::function<void(TNameStamp&, TNameStampEx&)> set;
};
struct DateCase {
  std::string label;
  std::function<void(TDateStamp&, TDateStampEx&)> set;
};

// Shows the bits of a negative value, so -0x10101010 becomes EFEFEFF0. Eight digits and the NUL
// fit well within the buffer.
std::string Hex(std::int32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", static_cast<unsigned>(v));
  return b;
}

// Name seals: a file that is no seal file (every byte 0x10, as in a JPEG's header, with the size
// that "特大" sets), each number field at its extremes, and wide pens on frames in the view.
std::vector<NameCase> NameCases() {
  // The loops below give 121 cases: 2 filled with one byte, 11 fields at 4 values, 60 mixes of
  // shape, size and pen, and 15 pens with an edge near the centre.
  std::vector<NameCase> cases;
  for (int size : {143, 0x10101010}) {
    cases.push_back({"every byte 0x10, size " + std::to_string(size), [size](TNameStamp& s, TNameStampEx& e) {
                       // The fill leaves no NUL in the texts and makes UseNameEX nonzero, so the
                       // second block is drawn as well. StampSize has to be set after it, or the
                       // fill would overwrite the size.
                       std::memset(&s, 0x10, sizeof s);
                       std::memset(&e, 0x10, sizeof e);
                       s.StampSize = size;
                     }});
  }
  // Each row below sets one of the two member pointers and leaves the other null; the setter skips
  // the null one.
  struct Field {
    const char* name;
    std::int32_t TNameStamp::*main;
    std::int32_t TNameStampEx::*ex;
  };
  const Field fields[] = {{"FontSize", &TNameStamp::FontSize, nullptr},
                          {"StampSize", &TNameStamp::StampSize, nullptr},
                          {"TextSpace", &TNameStamp::TextSpace, nullptr},
                          {"LineWidth", &TNameStamp::LineWidth, nullptr},
                          {"CircleParameter", &TNameStamp::CircleParameter, nullptr},
                          {"OffsetX", &TNameStamp::OffsetX, nullptr},
                          {"OffsetY", &TNameStamp::OffsetY, nullptr},
                          {"ExFontSize", nullptr, &TNameStampEx::ExFontSize},
                          {"ExTextSpace", nullptr, &TNameStampEx::ExTextSpace},
                          {"ExOffsetX", nullptr, &TNameStampEx::ExOffsetX},
                          {"ExOffsetY", nullptr, &TNameStampEx::ExOffsetY}};
  // The setter copies f and v. It runs after this function has returned, when the local array that
  // f refers to is gone.
  for (const Field& f : fields)
    for (std::int32_t v : kExtremes)
      cases.push_back({std::string(f.name) + " " + Hex(v), [f, v](TNameStamp& s, TNameStampEx& e) {
                         // The Ex fields affect the picture only when the second block is switched
                         // on and its first row has text.
                         e.UseNameEX = 1;
                         SetFieldText(e.ExText1, "第二");
                         if (f.main) s.*f.main = v;
                         if (f.ex) e.*f.ex = v;
                       }});
  for (int cp : {0, 60, 100})
    for (int size : {65, 143, 155, 1000, 20000})
      for (std::int32_t width : {300, 1000, 20000, INT32_MAX})
        cases.push_back({"CircleParameter " + std::to_string(cp) + ", StampSize " + std::to_string(size) +
                             ", LineWidth " + std::to_string(width),
                         [=](TNameStamp& s, TNameStampEx&) {
                           s.CircleParameter = cp;
                           s.StampSize = size;
                           s.LineWidth = width;
                         }});
  // Wide pens whose edge runs through the view.
  for (int size : {155, 300, 1000, 3100, 16400})
    for (int cp : {0, 60, 100})
      cases.push_back({"CircleParameter " + std::to_string(cp) + ", StampSize " + std::to_string(size) +
                           ", LineWidth " + std::to_string(2 * size - 100),
                       [=](TNameStamp& s, TNameStampEx&) {
                         s.CircleParameter = cp;
                         s.StampSize = size;
                         // Half the pen lies inside the outline, so it ends size - (size - 50) =
                         // 50 pixels from the centre for the square and the circle. For size 155
                         // the pen is 210 wide and reaches 105 inward. The narrower ellipse leaves
                         // less of a hole, or none.
                         s.LineWidth = 2 * size - 100;
                       }});
  return cases;
}

std::vector<DateCase> DateCases() {
  // The loops below give 296 cases: 4 filled with one byte, 12 fields at 4 values with 4 ring
  // types, 20 pens with an edge near the centre, and 80 mixes of ring, size and pen.
  std::vector<DateCase> cases;
  for (int ring = 0; ring < 4; ++ring)
    cases.push_back({"every byte 0x10, size 145, ring " + std::to_string(ring), [ring](TDateStamp& s, TDateStampEx& e) {
                       std::memset(&s, 0x10, sizeof s);
                       std::memset(&e, 0x10, sizeof e);
                       s.StampSize = 145;
                       // Set after the fill, which would leave 0x10101010 here. That is no known
                       // ring type, and the seal would then have neither ring nor band lines to
                       // measure.
                       s.TwinRing = ring;
                     }});
  struct Field {
    const char* name;
    std::int32_t TDateStamp::*main;
    std::int32_t TDateStampEx::*ex;
  };
  const Field fields[] = {{"FontSizeU", &TDateStamp::FontSizeU, nullptr},
                          {"FontSizeM", &TDateStamp::FontSizeM, nullptr},
                          {"FontSizeL", &TDateStamp::FontSizeL, nullptr},
                          {"StampSize", &TDateStamp::StampSize, nullptr},
                          {"LineWidth", &TDateStamp::LineWidth, nullptr},
                          {"SpaceM", &TDateStamp::SpaceM, nullptr},
                          {"PositionU", &TDateStamp::PositionU, nullptr},
                          {"PositionL", &TDateStamp::PositionL, nullptr},
                          {"U_T2Space", nullptr, &TDateStampEx::U_T2Space},
                          {"L_T2FontSize", nullptr, &TDateStampEx::L_T2FontSize},
                          {"L_T2Space", nullptr, &TDateStampEx::L_T2Space},
                          {"L_T3Space", nullptr, &TDateStampEx::L_T3Space}};
  for (const Field& f : fields)
    for (std::int32_t v : kExtremes)
      for (int ring = 0; ring < 4; ++ring)
        cases.push_back({std::string(f.name) + " " + Hex(v) + ", ring " + std::to_string(ring),
                         [f, v, ring](TDateStamp& s, TDateStampEx& e) {
                           // Text3, Text4 and Text5 are filled because U_T2Space, the two L_T2
                           // fields and L_T3Space each place or size one of these texts and would
                           // otherwise have nothing to act on.
                           SetFieldText(e.Text3, "上段");
                           SetFieldText(e.Text4, "下");
                           SetFieldText(e.Text5, "三段");
                           s.TwinRing = ring;
                           if (f.main) s.*f.main = v;
                           if (f.ex) e.*f.ex = v;
                         }});
  for (int ring = 0; ring < 4; ++ring)
    for (int size : {145, 300, 1000, 3100, 16400})
      cases.push_back({"TwinRing " + std::to_string(ring) + ", StampSize " + std::to_string(size) +
                           ", LineWidth " + std::to_string(2 * size - 100),
                       [=](TDateStamp& s, TDateStampEx&) {
                         s.TwinRing = ring;
                         s.StampSize = size;
                         // For the single ring the pen again ends 50 pixels from the centre: at
                         // size 145 it is 190 wide and reaches 95 inward. The other ring types
                         // derive their pens from this width.
                         s.LineWidth = 2 * size - 100;
                       }});
  for (int ring = 0; ring < 4; ++ring)
    for (int size : {85, 145, 155, 1000, 20000})
      for (std::int32_t width : {300, 1000, 20000, INT32_MAX})
        cases.push_back({"TwinRing " + std::to_string(ring) + ", StampSize " + std::to_string(size) +
                             ", LineWidth " + std::to_string(width),
                         [=](TDateStamp& s, TDateStampEx&) {
                           s.TwinRing = ring;
                           s.StampSize = size;
                           s.LineWidth = width;
                         }});
  return cases;
}

}  // namespace

TEST(DrawingBench, DISABLED_RedrawOfTheNewSeals) {
  cl::Application app;
  // The frame is created before the seal windows, since an MDI child window lives inside its
  // frame.
  cl::MDIFrame& frame = app.CreateForm<cl::MDIFrame>();
  frame.Show();
  TMDIChild& name = app.CreateForm<TMDIChild>();
  SetNewNameStamp(name.NameStamp, name.NameStampEx);
  // DrawNameStamp only clears the view unless Kind matches, so without this the benchmark would
  // time an empty picture.
  name.Kind = KindName;
  name.Redraw();
  TMDIChild& date = app.CreateForm<TMDIChild>();
  SetNewDateStamp(date.DateStamp, date.DateStampEx);
  date.Kind = KindDate;
  date.Redraw();

  const int n = 2000;
  Time(100, [&] { name.DrawNameStamp(); });  // warm the font caches
  Time(100, [&] { date.DrawDateStamp(); });
  std::vector<double> nameMs = Time(n, [&] { name.DrawNameStamp(); });
  std::vector<double> dateMs = Time(n, [&] { date.DrawDateStamp(); });
  // A new frame each time (the seal's size changes): GDI draws the frame's wide pen itself.
  int step = 0;
  std::vector<double> resizedMs = Time(n / 4, [&] {
    // Gives 117, 118, 117 and so on, so no two redraws in a row have the same size.
    name.NameStamp.StampSize = 117 + (step++ % 2);
    name.DrawNameStamp();
  });
  std::vector<double> ringMs = Time(n / 4, [&] {
    date.DateStamp.StampSize = 115 + (step++ % 2);
    date.DrawDateStamp();
  });
  // The loops end on the odd step, which leaves 118 and 116. Going back to the new seal's size
  // keeps the next measurement comparable with the first ones.
  name.NameStamp.StampSize = 117;
  date.DateStamp.StampSize = 115;
  // One frame of a track-bar drag: the drawing and the repaint of the window.
  std::vector<double> paintMs = Time(200, [&] {
    date.DrawDateStamp();
    // Refresh belongs inside the timed call; after it, only the drawing into the image would be
    // counted.
    date.Image1.Refresh();
  });
  std::printf("name seal redraw: median %.3f ms, min %.3f ms (%d redraws, 297 x 297)\n", Median(nameMs),
              *std::min_element(nameMs.begin(), nameMs.end()), n);
  std::printf("date seal redraw: median %.3f ms, min %.3f ms (%d redraws, 350 x 350)\n", Median(dateMs),
              *std::min_element(dateMs.begin(), dateMs.end()), n);
  std::printf("name seal redraw with a new frame each time: median %.3f ms (%d redraws)\n", Median(resizedMs), n / 4);
  std::printf("date seal redraw with a new ring each time: median %.3f ms (%d redraws)\n", Median(ringMs), n / 4);
  std::printf("date seal redraw and repaint of the window: median %.3f ms (200 frames)\n", Median(paintMs));
  // Checks that the samples were taken and sets no limit on time, so a slow machine does not fail
  // here. The printed figures are the result.
  EXPECT_EQ(size_t(n), nameMs.size());
  // The references name and date must not be used after this.
  app.DestroyForms();
}

// Records a file, the registry or the palette may hold: every redraw stays quick.
TEST(DrawingBench, DISABLED_RedrawOfAnyRecord) {
  cl::Application app;
  cl::MDIFrame& frame = app.CreateForm<cl::MDIFrame>();
  frame.Show();
  TMDIChild& name = app.CreateForm<TMDIChild>();
  name.Kind = KindName;
  TMDIChild& date = app.CreateForm<TMDIChild>();
  date.Kind = KindDate;
  // An odd number makes the median one measured redraw, ms[4]. It is kept small because 417
  // records take 3753 redraws.
  const int n = 9;
  double worst = 0;
  std::string worstLabel;
  auto report = [&](const std::string& label, std::vector<double> ms) {
    const double m = Median(ms);
    std::printf("  %-60s median %9.3f ms, max %9.3f ms\n", label.c_str(), m, *std::max_element(ms.begin(), ms.end()));
    // Flushed line by line, so the output shows how far the run has come even when it goes to a
    // file. A record is printed after its redraws, so a stalled one is the record after the last
    // line.
    std::fflush(stdout);
    // On a tie the earlier record keeps its place.
    if (m > worst) {
      worst = m;
      worstLabel = label;
    }
  };
  int count = 0;
  for (const NameCase& c : NameCases()) {
    // Starts each case from a new seal, because most setters change a few fields and the rest
    // would carry over from the case before.
    SetNewNameStamp(name.NameStamp, name.NameStampEx);
    c.set(name.NameStamp, name.NameStampEx);
    name.Redraw();
    // The colour changes each time, so the frame is drawn anew and not copied.
    report("name: " + c.label, Time(n, [&] {
      // Flips the lowest bit of red, so a new seal goes from 255 to 254 and back.
      name.NameStamp.StampColor ^= 1;
      name.DrawNameStamp();
    }));
    ++count;
  }
  for (const DateCase& c : DateCases()) {
    // Same reset as for the names: a ring type or text left by the last case would change what
    // this one measures.
    SetNewDateStamp(date.DateStamp, date.DateStampEx);
    c.set(date.DateStamp, date.DateStampEx);
    date.Redraw();
    report("date: " + c.label, Time(n, [&] {
      date.DateStamp.StampColor ^= 1;
      date.DrawDateStamp();
    }));
    ++count;
  }
  std::printf("any record redraw: worst median %.3f ms (%s; %d records, %d redraws each)\n", worst,
              worstLabel.c_str(), count, n);
  // Guards only against empty case lists. The worst median is reported, not checked.
  EXPECT_GT(count, 0);
  app.DestroyForms();
}

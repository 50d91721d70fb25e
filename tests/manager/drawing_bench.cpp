// Redraw time of the new name seal and the new date seal in their windows. A benchmark, not a
// test: disabled by default, run by tools/bench-drawing.sh.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ChildWin.h"
#include "cl/application.h"
#include "cl/form.h"

namespace {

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
  ms.reserve(n);
  for (int i = 0; i < n; ++i) {
    ::QueryPerformanceCounter(&a);
    draw();
    ::QueryPerformanceCounter(&b);
    ms.push_back(double(b.QuadPart - a.QuadPart) * 1000.0 / double(f.QuadPart));
  }
  return ms;
}

}  // namespace

TEST(DrawingBench, DISABLED_RedrawOfTheNewSeals) {
  cl::Application app;
  cl::MDIFrame& frame = app.CreateForm<cl::MDIFrame>();
  frame.Show();
  TMDIChild& name = app.CreateForm<TMDIChild>();
  SetNewNameStamp(name.NameStamp, name.NameStampEx);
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
    name.NameStamp.StampSize = 117 + (step++ % 2);
    name.DrawNameStamp();
  });
  std::vector<double> ringMs = Time(n / 4, [&] {
    date.DateStamp.StampSize = 115 + (step++ % 2);
    date.DrawDateStamp();
  });
  name.NameStamp.StampSize = 117;
  date.DateStamp.StampSize = 115;
  // One frame of a track-bar drag: the drawing and the repaint of the window.
  std::vector<double> paintMs = Time(200, [&] {
    date.DrawDateStamp();
    date.Image1.Refresh();
  });
  std::printf("name seal redraw: median %.3f ms, min %.3f ms (%d redraws, 297 x 297)\n", Median(nameMs),
              *std::min_element(nameMs.begin(), nameMs.end()), n);
  std::printf("date seal redraw: median %.3f ms, min %.3f ms (%d redraws, 350 x 350)\n", Median(dateMs),
              *std::min_element(dateMs.begin(), dateMs.end()), n);
  std::printf("name seal redraw with a new frame each time: median %.3f ms (%d redraws)\n", Median(resizedMs), n / 4);
  std::printf("date seal redraw with a new ring each time: median %.3f ms (%d redraws)\n", Median(ringMs), n / 4);
  std::printf("date seal redraw and repaint of the window: median %.3f ms (200 frames)\n", Median(paintMs));
  EXPECT_EQ(size_t(n), nameMs.size());
  app.DestroyForms();
}

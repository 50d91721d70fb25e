// Benchmark of the portable core on a generated 4000 x 3000 24-bit image:
// BMP load, 24 -> 8 and 24 -> 4 bits (optimised palette, error diffusion),
// 50 % resize, BMP write and JPEG encode and decode (quality 80). Writes the image as <dir>/bench.bmp for the
// other measurements. Not a test: it only prints times.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "imgkit/image.h"

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Smooth gradients, waves and noise: many colours, like a photograph.
imgkit::Image Generate(int w, int h) {
  imgkit::Image img;
  imgkit::Allocate(img, w, h, 24);
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    uint8_t* p = img.row(y);
    for (int x = 0; x < w; ++x, p += 3) {
      seed = seed * 1664525u + 1013904223u;
      int n = int(seed >> 28) - 8;
      double fx = double(x) / w, fy = double(y) / h;
      int r = int(255 * fx) + int(40 * std::sin(fy * 17 + fx * 5)) + n;
      int g = int(255 * fy) + int(40 * std::cos(fx * 13)) + n;
      int b = int(128 + 100 * std::sin((fx + fy) * 9)) + n;
      p[0] = uint8_t(b < 0 ? 0 : b > 255 ? 255 : b);
      p[1] = uint8_t(g < 0 ? 0 : g > 255 ? 255 : g);
      p[2] = uint8_t(r < 0 ? 0 : r > 255 ? 255 : r);
    }
  }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  const std::string path = dir + "/bench.bmp";
  {
    std::vector<uint8_t> file = imgkit::ToBmpFile(Generate(4000, 3000));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  auto report = [](const char* what, double secs) { std::printf("core %-28s %8.3f s\n", what, secs); };
  double t = Now();
  std::vector<uint8_t> data;
  {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    data.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(data.data(), 1, data.size(), f) != data.size()) return 1;
    std::fclose(f);
  }
  imgkit::Image img, out;
  if (!imgkit::ParseBmpFile(data.data(), data.size(), img)) return 1;
  report("load BMP", Now() - t);
  t = Now();
  imgkit::ConvertColor(img, 8, false, true, out);
  report("24->8 optimised, diffusion", Now() - t);
  t = Now();
  imgkit::ConvertColor(img, 4, false, true, out);
  report("24->4 optimised, diffusion", Now() - t);
  t = Now();
  imgkit::Resize(img, 2000, 1500, out);
  report("resize 50 %", Now() - t);
  t = Now();
  std::vector<uint8_t> bmp = imgkit::ToBmpFile(out);
  report("BMP write (in memory)", Now() - t);
  t = Now();
  std::vector<uint8_t> jpeg;
  if (!imgkit::EncodeJpeg(img, 80, jpeg)) return 1;
  report("JPEG encode (in memory)", Now() - t);
  t = Now();
  if (!imgkit::DecodeJpeg(jpeg.data(), jpeg.size(), out)) return 1;
  report("JPEG decode (in memory)", Now() - t);
  return 0;
}

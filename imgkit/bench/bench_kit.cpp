// Benchmark of the kit DLLs as the manager calls them, on the image that the
// core benchmark wrote (<dir>\bench.bmp): BMP load, 24 -> 8 and 24 -> 4 bits
// (optimised palette, error diffusion), 50 % resize, JPEG save (quality 80)
// and JPEG load. Not a test: it prints one line per operation, "kit <name> <seconds>".
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return double(c.QuadPart) / double(f.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = std::string(argv[1]) + "\\";
  HMODULE com = LoadLibraryA("ImgCOM3.DLL"), etc = LoadLibraryA("ImgETC3.DLL"), file = LoadLibraryA("ImgFILE3.DLL");
  if (!com || !etc || !file) return 1;
  auto memFree = reinterpret_cast<int(WINAPI*)(HGLOBAL)>(GetProcAddress(com, "ImgKitMemFree"));
  auto load = reinterpret_cast<HGLOBAL(WINAPI*)(const char*, const char*, const char*)>(GetProcAddress(file, "ImgKitFileLoad"));
  auto jpegSave = reinterpret_cast<int(WINAPI*)(const char*, HGLOBAL, const char*, const char*, int, int)>(
      GetProcAddress(file, "ImgKitJpegFileSave"));
  auto convert = reinterpret_cast<HGLOBAL(WINAPI*)(HGLOBAL, int, int, int, const char*, const char*)>(
      GetProcAddress(etc, "ImgKitConvertColor"));
  auto size = reinterpret_cast<HGLOBAL(WINAPI*)(HGLOBAL, const char*, const char*, int, int)>(
      GetProcAddress(etc, "ImgKitImageSize"));
  if (!memFree || !load || !jpegSave || !convert || !size) return 1;

  auto report = [](const char* what, double secs) { std::printf("kit %s %.3f\n", what, secs); };
  double t = Now();
  HGLOBAL img = load((dir + "bench.bmp").c_str(), "", "");
  report("load_bmp", Now() - t);
  if (!img) return 1;
  t = Now();
  HGLOBAL r = convert(img, 8, 0, 1, "", "");
  report("to_8_bits", Now() - t);
  memFree(r);
  t = Now();
  r = convert(img, 4, 0, 1, "", "");
  report("to_4_bits", Now() - t);
  memFree(r);
  t = Now();
  r = size(img, "", "", 2000, 1500);
  report("resize_50", Now() - t);
  memFree(r);
  t = Now();
  int ok = jpegSave((dir + "bench.jpg").c_str(), img, "", "", 80, 0);
  report("save_jpeg", Now() - t);
  memFree(img);
  if (!ok) return 1;
  t = Now();
  img = load((dir + "bench.jpg").c_str(), "", "");
  report("load_jpeg", Now() - t);
  if (!img) return 1;
  memFree(img);
  return 0;
}

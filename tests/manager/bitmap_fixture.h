// Shared by the bitmap-seal tests: small DIBs and BMP files built byte by byte.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "test_files.h"

namespace bitmap_test {

// A pixel of a picture: a colour-table index for 1, 4 and 8 bits, 0xRRGGBB otherwise.
using PixelFn = std::function<std::uint32_t(int x, int y)>;

inline std::size_t StrideOf(int width, int bpp) { return std::size_t((width * bpp + 31) / 32) * 4; }

struct DibSpec {
  int width = 1, height = 1, bpp = 24;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  bool topDown = false;
  std::uint32_t clrUsed = 0;
  bool zeroSizeImage = false;
  std::uint32_t extraSizeImage = 0;    // biSizeImage larger than the rows by this much
};

// A packed DIB: 40-byte header, colour table, rows (bottom-up unless topDown).
inline std::vector<std::uint8_t> MakeDib(const DibSpec& s, const PixelFn& pixel) {
  const std::size_t stride = StrideOf(s.width, s.bpp);
  const std::size_t rows = stride * std::size_t(s.height);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = s.width;
  h.biHeight = s.topDown ? -s.height : s.height;
  h.biPlanes = 1;
  h.biBitCount = WORD(s.bpp);
  h.biCompression = BI_RGB;
  h.biSizeImage = s.zeroSizeImage ? 0 : DWORD(rows + s.extraSizeImage);
  h.biClrUsed = s.clrUsed;
  std::vector<std::uint8_t> d(sizeof h);
  std::memcpy(d.data(), &h, sizeof h);
  for (std::uint32_t c : s.palette) {
    d.push_back(std::uint8_t(c));
    d.push_back(std::uint8_t(c >> 8));
    d.push_back(std::uint8_t(c >> 16));
    d.push_back(0);
  }
  const std::size_t bits = d.size();
  d.resize(bits + rows + s.extraSizeImage, 0);
  for (int y = 0; y < s.height; ++y) {
    std::uint8_t* row = d.data() + bits + stride * std::size_t(s.topDown ? y : s.height - 1 - y);
    for (int x = 0; x < s.width; ++x) {
      const std::uint32_t v = pixel(x, y);
      switch (s.bpp) {
        case 1: row[x / 8] |= std::uint8_t((v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= std::uint8_t((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = std::uint8_t(v); break;
        case 16: {  // 5-5-5
          const std::uint16_t p = std::uint16_t(((v >> 19 & 31) << 10) | ((v >> 11 & 31) << 5) | (v >> 3 & 31));
          std::memcpy(row + x * 2, &p, 2);
          break;
        }
        case 24:
        case 32: {
          std::uint8_t* p = row + x * (s.bpp / 8);
          p[0] = std::uint8_t(v);
          p[1] = std::uint8_t(v >> 8);
          p[2] = std::uint8_t(v >> 16);
          break;
        }
        default: break;
      }
    }
  }
  return d;
}

// A movable global block holding the bytes, as the kit makes its images.
inline HGLOBAL ToHandle(const std::vector<std::uint8_t>& bytes) {
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
  if (h && !bytes.empty()) {
    std::memcpy(::GlobalLock(h), bytes.data(), bytes.size());
    ::GlobalUnlock(h);
  }
  return h;
}

// A BMP file of the DIB.
inline bool WriteBmp(const std::string& path, const std::vector<std::uint8_t>& dib) {
  BITMAPFILEHEADER f{};
  f.bfType = 0x4D42;
  f.bfSize = DWORD(sizeof f + dib.size());
  std::uint32_t table = 0;
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib.data(), sizeof h);
  const std::uint32_t entries = h.biClrUsed ? h.biClrUsed : h.biBitCount <= 8 ? (1u << h.biBitCount) : 0;
  table = entries * 4;
  f.bfOffBits = DWORD(sizeof f + 40 + table);
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  bool ok = ::WriteFile(file, &f, sizeof f, &put, nullptr) && put == sizeof f &&
            ::WriteFile(file, dib.data(), DWORD(dib.size()), &put, nullptr) && put == dib.size();
  return ::CloseHandle(file) && ok;
}

// Grey ramp and a few colour tables.
inline std::vector<std::uint32_t> GreyTable(int n) {
  std::vector<std::uint32_t> t;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t g = std::uint32_t(i * 255 / (n - 1));
    t.push_back(g << 16 | g << 8 | g);
  }
  return t;
}
inline std::vector<std::uint32_t> ColourTable(int n) {
  std::vector<std::uint32_t> t = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  while (int(t.size()) < n) t.push_back(std::uint32_t(t.size()) * 0x010203u);
  t.resize(std::size_t(n));
  return t;
}

// The four quarters of a picture in red, green, blue and white.
inline std::uint32_t QuarterColour(int x, int y, int w, int h) {
  static const std::uint32_t c[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  return c[(x * 2 / w) + 2 * (y * 2 / h)];
}
inline COLORREF ToColorRef(std::uint32_t rgb) { return RGB(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255); }

// Puts the bytes on the clipboard in the given format.
inline bool PutOnClipboard(UINT format, const std::vector<std::uint8_t>& bytes) {
  if (!::OpenClipboard(nullptr)) return false;
  ::EmptyClipboard();
  HGLOBAL h = ToHandle(bytes);
  const bool ok = ::SetClipboardData(format, h) != nullptr;
  if (!ok) ::GlobalFree(h);
  ::CloseClipboard();
  return ok;
}

inline void EmptyTheClipboard() {
  if (::OpenClipboard(nullptr)) {
    ::EmptyClipboard();
    ::CloseClipboard();
  }
}

// The bit count of a kit image.
inline int BitsOf(HGLOBAL image) {
  auto* h = static_cast<BITMAPINFOHEADER*>(::GlobalLock(image));
  if (!h) return 0;
  const int bits = h->biBitCount;
  ::GlobalUnlock(image);
  return bits;
}

// A DIB of the four coloured quarters; up to 8 bits the quarters are the first entries of
// ColourTable.
inline std::vector<std::uint8_t> QuarterDib(int w, int h, int bpp) {
  DibSpec s;
  s.width = w;
  s.height = h;
  s.bpp = bpp;
  if (bpp <= 8) s.palette = ColourTable(1 << bpp);
  return MakeDib(s, [&](int x, int y) {
    return bpp <= 8 ? std::uint32_t((x * 2 / w) + 2 * (y * 2 / h)) % (1u << bpp) : QuarterColour(x, y, w, h);
  });
}

inline std::vector<std::string>* g_progress = nullptr;

// Records the caption and text of the kit's progress windows as they are made.
inline LRESULT CALLBACK RecordProgress(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_CREATEWND && g_progress) {
    const CREATESTRUCTA* cs = reinterpret_cast<CBT_CREATEWNDA*>(lp)->lpcs;
    const char* cls = HIWORD(reinterpret_cast<ULONG_PTR>(cs->lpszClass)) ? cs->lpszClass : "";
    if (std::string(cls) == "ImgKitProgress" || std::string(cls) == "STATIC")
      g_progress->push_back(cs->lpszName ? cs->lpszName : "");
  }
  return ::CallNextHookEx(nullptr, code, wp, lp);
}

// Records the progress windows made while it lives.
class ProgressRecorder {
 public:
  ProgressRecorder() {
    g_progress = &shown;
    hook_ = ::SetWindowsHookExA(WH_CBT, RecordProgress, nullptr, ::GetCurrentThreadId());
  }
  ~ProgressRecorder() {
    ::UnhookWindowsHookEx(hook_);
    g_progress = nullptr;
  }
  ProgressRecorder(const ProgressRecorder&) = delete;
  ProgressRecorder& operator=(const ProgressRecorder&) = delete;
  std::vector<std::string> shown;

 private:
  HHOOK hook_;
};

}  // namespace bitmap_test

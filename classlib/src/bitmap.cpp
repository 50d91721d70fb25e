/*
 * Keeps a picture in a GDI bitmap selected into a private memory DC, and shows such a picture, or
 * an icon, in a child window. Changes of size or pixel format go through Recreate, which builds a
 * new bitmap, optionally copies the old pixels and swaps the two in the DC. A format with a known
 * bit depth gives a DIB section whose bytes can be read directly; any other gives a
 * screen-compatible bitmap without them. The window hooks the bitmap's OnChange to resize and
 * repaint itself, and turns mouse messages into events, holding the capture while a button is
 * down.
 */
#include "cl/bitmap.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "window_internal.h"

namespace cl {

namespace {

// 0 stands for a format without a fixed depth; callers take it to mean no DIB section, no colour
// table and no stride.
int BitsOf(PixelFormat f) {
  switch (f) {
    case PixelFormat::pf1bit: return 1;
    case PixelFormat::pf4bit: return 4;
    case PixelFormat::pf8bit: return 8;
    case PixelFormat::pf24bit: return 24;
    case PixelFormat::pf32bit: return 32;
    default: return 0;
  }
}

// Colour table of a new bitmap without a palette.
void DefaultColors(int bits, RGBQUAD* table) {
  if (bits == 1) {
    table[0] = RGBQUAD{0, 0, 0, 0};
    table[1] = RGBQUAD{255, 255, 255, 0};
  } else if (bits == 4) {
    static const BYTE vga[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                    {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                    {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // RGBQUAD begins with blue, so each red, green, blue triple is stored in reverse.
    for (int i = 0; i < 16; ++i) table[i] = RGBQUAD{vga[i][2], vga[i][1], vga[i][0], 0};
  } else if (bits == 8) {
    for (int i = 0; i < 256; ++i) {
      // The first 216 entries are a 6 x 6 x 6 colour cube in steps of 51, red changing fastest.
      // Entry 100 gets blue 2 * 51 = 102, green 4 * 51 = 204 and red 4 * 51 = 204.
      if (i < 216)
        table[i] = RGBQUAD{BYTE((i / 36) * 51), BYTE((i / 6 % 6) * 51), BYTE((i % 6) * 51), 0};
      else {
        // The last 40 entries are a grey ramp: 216 gives 0, 236 gives 130 and 255 gives 255.
        BYTE g = BYTE((i - 216) * 255 / 39);
        table[i] = RGBQUAD{g, g, g, 0};
      }
    }
  }
}

// BITMAPINFO declares a single colour; this has the same layout with room for the 256 of an 8-bit
// bitmap, so it can be cast to it.
struct BitmapInfo256 {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

// Makes an independent palette, since each Bitmap deletes its own. Returns null for a null or
// empty source.
HPALETTE CopyPalette(HPALETTE source) {
  if (!source) return nullptr;
  WORD n = 0;
  ::GetObjectA(source, sizeof(n), &n);
  if (n == 0) return nullptr;
  std::vector<BYTE> buffer(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = n;
  ::GetPaletteEntries(source, 0, n, lp->palPalEntry);
  return ::CreatePalette(lp);
}

}  // namespace

Bitmap::Bitmap(int width, int height, cl::PixelFormat format) { Recreate(width, height, format, false); }

// The canvas goes first, while the DC its pens, brushes and fonts are selected into still exists.
// The bitmap must leave the DC before it can be deleted.
Bitmap::~Bitmap() {
  canvas_.reset();
  if (dc_) {
    if (oldBitmap_) ::SelectObject(dc_, oldBitmap_);
    ::DeleteDC(dc_);
  }
  if (bitmap_) ::DeleteObject(bitmap_);
  if (palette_) ::DeleteObject(palette_);
}

// Replaces the bitmap; a width or height of 0 or less leaves the object empty but keeps the DC.
// With keep, the overlapping top left part of the old picture is copied.
void Bitmap::Recreate(int width, int height, cl::PixelFormat format, bool keep) {
  HDC screen = ::GetDC(nullptr);
  if (!dc_) dc_ = ::CreateCompatibleDC(screen);
  HBITMAP fresh = nullptr;
  void* bits = nullptr;
  if (width > 0 && height > 0) {
    int bpp = BitsOf(format);
    if (bpp == 0) {
      fresh = ::CreateCompatibleBitmap(screen, width, height);
    } else {
      BitmapInfo256 bi{};
      bi.header.biSize = sizeof(BITMAPINFOHEADER);
      bi.header.biWidth = width;
      bi.header.biHeight = -height;  // top-down: scan line 0 is the top row
      bi.header.biPlanes = 1;
      bi.header.biBitCount = WORD(bpp);
      bi.header.biCompression = BI_RGB;
      if (bpp <= 8) {
        DefaultColors(bpp, bi.colors);
        if (palette_) {
          PALETTEENTRY entries[256];
          // A palette with fewer than 2^bpp entries replaces only the first ones; the rest keep
          // the default colours.
          UINT n = ::GetPaletteEntries(palette_, 0, 1u << bpp, entries);
          for (UINT i = 0; i < n; ++i)
            bi.colors[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
        }
        bi.header.biClrUsed = 1u << bpp;
      }
      fresh = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    // Thrown before the current bitmap, size and format are touched, so the old picture survives a
    // failure.
    if (!fresh) {
      ::ReleaseDC(nullptr, screen);
      throw Error("cannot create a bitmap of " + std::to_string(width) + " x " + std::to_string(height));
    }
    // A second DC is needed because dc_ still holds the old bitmap, the source of the copy. Going
    // from 100 to 200 pixels wide leaves columns 100 to 199 with the WHITENESS fill.
    HDC temp = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(temp, fresh);
    ::PatBlt(temp, 0, 0, width, height, WHITENESS);
    if (keep && bitmap_)
      ::BitBlt(temp, 0, 0, std::min(width, width_), std::min(height, height_), dc_, 0, 0, SRCCOPY);
    ::SelectObject(temp, old);
    ::DeleteDC(temp);
  }
  ::ReleaseDC(nullptr, screen);
  // oldBitmap_ is the bitmap the DC was created with, recorded only when the first real one goes
  // in. It is selected back when the picture becomes empty, and then forgotten so that the next
  // bitmap records it again.
  HGDIOBJ previous = fresh ? ::SelectObject(dc_, fresh) : (oldBitmap_ ? ::SelectObject(dc_, oldBitmap_) : nullptr);
  if (!oldBitmap_ && fresh) oldBitmap_ = previous;
  if (bitmap_) ::DeleteObject(bitmap_);
  if (!fresh) oldBitmap_ = nullptr;
  bitmap_ = fresh;
  bits_ = bits;
  width_ = fresh ? width : 0;
  height_ = fresh ? height : 0;
  format_ = format;
  Changed();
}

void Bitmap::SetSize(int width, int height) {
  if (width == width_ && height == height_ && bitmap_) return;
  Recreate(width, height, format_, true);
}

void Bitmap::SetPixelFormat(cl::PixelFormat format) {
  if (format == format_) return;
  if (bitmap_)
    Recreate(width_, height_, format, true);
  else
    format_ = format;
}

// Takes ownership of the palette and deletes the one it replaces; passing the current handle again
// is harmless. Pixels of an indexed bitmap keep their indexes, so their colours change with the
// table.
void Bitmap::SetPalette(HPALETTE palette) {
  if (palette_ && palette_ != palette) ::DeleteObject(palette_);
  palette_ = palette;
  int bpp = BitsOf(format_);
  if (palette && bitmap_ && bpp > 0 && bpp <= 8) {
    PALETTEENTRY entries[256];
    RGBQUAD colors[256];
    UINT n = ::GetPaletteEntries(palette, 0, 1u << bpp, entries);
    for (UINT i = 0; i < n; ++i) colors[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    if (n) ::SetDIBColorTable(dc_, 0, n, colors);
  }
  Changed();
}

GdiCanvas& Bitmap::Canvas() {
  if (!dc_) {
    HDC screen = ::GetDC(nullptr);
    dc_ = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
  }
  if (!canvas_) canvas_ = std::make_unique<GdiCanvas>(dc_);
  return *canvas_;
}

// Rows are padded to 4 bytes: 297 pixels at 24 bits are 891 bytes, giving a stride of 892.
int Bitmap::Stride() const {
  int bpp = BitsOf(format_);
  return bpp ? ((width_ * bpp + 31) / 32) * 4 : 0;
}

// Null for a row out of range or a bitmap without direct bits. GdiFlush completes batched drawing
// first, so the caller does not read or overwrite pixels GDI has yet to write.
void* Bitmap::ScanLine(int row) const {
  if (!bits_ || row < 0 || row >= height_) return nullptr;
  ::GdiFlush();
  return static_cast<BYTE*>(bits_) + size_t(row) * size_t(Stride());
}

void Bitmap::Assign(const Bitmap& source) {
  if (&source == this) return;
  if (source.Empty()) {
    Clear();
    return;
  }
  HPALETTE copy = CopyPalette(source.palette_);
  if (palette_) ::DeleteObject(palette_);
  palette_ = copy;
  auto notify = std::move(OnChange);
  Recreate(source.width_, source.height_, source.format_, false);
  int bpp = BitsOf(format_);
  // Recreate filled the table from the palette or the defaults; the source's real table must
  // replace it, as the copied pixels are only indexes into it.
  if (bpp > 0 && bpp <= 8) {
    RGBQUAD colors[256];
    UINT n = ::GetDIBColorTable(source.dc_, 0, 256, colors);
    if (n) ::SetDIBColorTable(dc_, 0, n, colors);
  }
  if (bits_ && source.bits_) {
    ::GdiFlush();
    // Size and format are equal by now, hence the strides too, and one block copy takes all rows
    // with their padding.
    std::memcpy(bits_, source.bits_, size_t(Stride()) * size_t(height_));
  } else {
    ::BitBlt(dc_, 0, 0, width_, height_, source.dc_, 0, 0, SRCCOPY);
  }
  OnChange = std::move(notify);
  Changed();
}

void Bitmap::Clear() {
  if (palette_) ::DeleteObject(palette_);
  palette_ = nullptr;
  Recreate(0, 0, format_, false);
}

void Bitmap::Draw(HDC dc, int x, int y) const {
  if (!bitmap_) return;
  HPALETTE old = nullptr;
  if (palette_) {
    old = ::SelectPalette(dc, palette_, FALSE);
    ::RealizePalette(dc);
  }
  ::BitBlt(dc, x, y, width_, height_, dc_, 0, 0, SRCCOPY);
  if (old) ::SelectPalette(dc, old, TRUE);
}

// Writes 24-bit pixels whatever the bitmap's own format, so no colour table is needed. A width of
// 10 gives 30 bytes of colour and a stride of 32.
bool Bitmap::SaveToFile(const std::string& path) const {
  if (!bitmap_) return false;
  int stride = ((width_ * 24 + 31) / 32) * 4;
  std::vector<BYTE> pixels(size_t(stride) * size_t(height_));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width_;
  bi.bmiHeader.biHeight = height_;  // bottom-up, as files keep it
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  // GetDIBits wants the bitmap out of every DC.
  HGDIOBJ current = ::SelectObject(dc_, oldBitmap_);
  HDC screen = ::GetDC(nullptr);
  int lines = ::GetDIBits(screen, bitmap_, 0, UINT(height_), pixels.data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  ::SelectObject(dc_, current);
  if (lines != height_) return false;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  fh.bfSize = DWORD(fh.bfOffBits + pixels.size());
  bi.bmiHeader.biSizeImage = DWORD(pixels.size());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(&fh, sizeof(fh), 1, f) == 1 && std::fwrite(&bi.bmiHeader, sizeof(BITMAPINFOHEADER), 1, f) == 1 &&
            std::fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
  // fclose stands first so that the file is closed even after a failed write; its own result
  // counts because buffered data may be written only then.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

// ---- Image ----

Image::Image(Window& parent) : Control(OwnClassTag{}, parent, OwnClass("clImage"), 0, 0, 105, 105) {
  bitmap_.OnChange = [this]() { PictureChanged(); };
}

// The callback captures this, so it is removed before the members are destroyed.
Image::~Image() { bitmap_.OnChange = nullptr; }

// An empty picture first gets the size of the client area. The canvas knows only the DC and
// reports no drawing, hence the Invalidate on each call; code that keeps the reference and draws
// later must invalidate the window itself.
GdiCanvas& Image::Canvas() {
  if (bitmap_.Empty() && ClientWidth() > 0 && ClientHeight() > 0) bitmap_.SetSize(ClientWidth(), ClientHeight());
  Invalidate();
  return bitmap_.Canvas();
}

// While an icon is set, Paint shows it instead of the bitmap; null brings the bitmap back.
void Image::SetIcon(HICON icon) {
  icon_ = icon;
  if (icon && autoSize_) SetBounds(Left(), Top(), ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
  Invalidate();
}

void Image::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  PictureChanged();
}

void Image::PictureChanged() {
  // An empty bitmap leaves the window's size alone, and an equal size skips the needless
  // SetBounds.
  if (autoSize_ && !bitmap_.Empty() && (Width() != bitmap_.Width() || Height() != bitmap_.Height()))
    SetBounds(Left(), Top(), bitmap_.Width(), bitmap_.Height());
  Invalidate();
}

void Image::Paint(HDC dc) {
  if (icon_) {
    ::DrawIcon(dc, 0, 0, icon_);
    return;
  }
  bitmap_.Draw(dc, 0, 0);
}

LRESULT Image::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  // The macros keep the sign: with the mouse captured, positions left of or above the window are
  // negative.
  int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
  auto down = [&](MouseButton b) {
    ::SetCapture(hwnd_);
    if (OnMouseDown) OnMouseDown(*this, b, ShiftStateOf(w), x, y);
    return LRESULT(0);
  };
  auto up = [&](MouseButton b) {
    // In a button-up message w holds the buttons still down, so the capture ends with the last
    // one. It is released before the handlers run, which may open a window of their own.
    if (!(w & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && ::GetCapture() == hwnd_) ::ReleaseCapture();
    if (OnMouseUp) OnMouseUp(*this, b, ShiftStateOf(w), x, y);
    if (b == MouseButton::Left && OnClick) {
      RECT r;
      ::GetClientRect(hwnd_, &r);
      POINT p{x, y};
      // Capture also delivers releases outside the window, and those are no click. PtInRect
      // excludes the right and bottom edges: a client width of 105 accepts x from 0 to 104.
      if (::PtInRect(&r, p)) OnClick(*this);
    }
    return LRESULT(0);
  };
  switch (message) {
    case WM_LBUTTONDOWN:
    // The second press of a double click arrives as this message in place of a button-down, so it
    // is handled as one, and a double click fires OnClick twice.
    case WM_LBUTTONDBLCLK:
      return down(MouseButton::Left);
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      return down(MouseButton::Right);
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      return down(MouseButton::Middle);
    case WM_LBUTTONUP:
      return up(MouseButton::Left);
    case WM_RBUTTONUP:
      return up(MouseButton::Right);
    case WM_MBUTTONUP:
      return up(MouseButton::Middle);
    case WM_MOUSEMOVE:
      if (OnMouseMove) OnMouseMove(*this, ShiftStateOf(w), x, y);
      break;
  }
  return Control::HandleMessage(message, w, l);
}

}  // namespace cl

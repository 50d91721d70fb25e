#pragma once
// Bitmaps and the image control.
//
//   cl::Bitmap tmp(w, h, cl::PixelFormat::pf8bit);
//   tmp.SetPalette(hpal);                        // the bitmap owns it from then on
//   std::memcpy(tmp.ScanLine(0), row, stride);   // scan line 0 is the top row
//   Image1.Bitmap().Assign(tmp);                 // the image control shows a copy
//
//   cl::Image Image1{*this};                     // child window that paints its bitmap
//   Image1.SetBounds(0, 0, 297, 297);
//   cl::Canvas& c = Image1.Canvas();             // created at the control's size when empty
//   Image1.OnMouseDown = [this](cl::Object& s, cl::MouseButton b, unsigned shift, int x, int y) {…};
//   cl::Shape RectShape{Image1};                 // a frame drawn over the picture (controls.h)
//
// Bitmaps of an explicit pixel format are top-down DIB sections; Device is a bitmap
// compatible with the screen.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "cl/gdicanvas.h"
#include "cl/window.h"

namespace cl {

enum class PixelFormat { Device, pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, cl::PixelFormat format = cl::PixelFormat::Device);
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  bool Empty() const { return bitmap_ == nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new size keeps the picture in the top-left corner; new area is white.
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }
  cl::PixelFormat PixelFormat() const { return format_; }
  void SetPixelFormat(cl::PixelFormat format);
  HPALETTE Palette() const { return palette_; }
  // Takes ownership; a bitmap of 1, 4 or 8 bits per pixel takes its colour table from it.
  void SetPalette(HPALETTE palette);

  HBITMAP Handle() const { return bitmap_; }
  HDC DC() const { return dc_; }        // memory DC with the bitmap selected
  GdiCanvas& Canvas();                   // creates a 1 × 1 device bitmap when empty
  // Row i of a DIB section (0 is the top row); null for a device bitmap.
  void* ScanLine(int row) const;
  int Stride() const;

  void Assign(const Bitmap& source);    // a copy of size, format, palette and pixels
  void Clear();                          // empty again
  void Draw(HDC dc, int x, int y) const;
  bool SaveToFile(const std::string& path) const;   // as a BMP file

  std::function<void()> OnChange;       // size, format, palette or content replaced

 private:
  void Recreate(int width, int height, cl::PixelFormat format, bool keep);
  void Changed() { if (OnChange) OnChange(); }
  int width_ = 0, height_ = 0;
  cl::PixelFormat format_ = cl::PixelFormat::Device;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  HPALETTE palette_ = nullptr;
  HDC dc_ = nullptr;
  void* bits_ = nullptr;
  std::unique_ptr<GdiCanvas> canvas_;
};

// A child window that shows its bitmap (or an icon) at its top-left corner.
class Image : public Control {
 public:
  explicit Image(Window& parent);
  ~Image() override;
  cl::Bitmap& Bitmap() { return bitmap_; }
  // The bitmap's canvas; an empty bitmap is first created at the control's size (device
  // format, white). Every call schedules a repaint of the control.
  GdiCanvas& Canvas();
  void SetIcon(HICON icon);   // not owned; replaces the bitmap in the display
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);

  MouseEvent OnMouseDown;
  MouseMoveEvent OnMouseMove;
  MouseEvent OnMouseUp;
  NotifyEvent OnClick;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override;
  void Paint(HDC dc) override;

 private:
  void PictureChanged();
  cl::Bitmap bitmap_;
  HICON icon_ = nullptr;
  bool autoSize_ = false;
};

}  // namespace cl

#pragma once
// Seal drawing: name and date seals drawn on the window's canvas, through the frame cache.
#include <windows.h>

#include <string>
#include <vector>

#include "cl/bitmap.h"
#include "cl/canvas.h"

// ---------------------------------------------------------------------------------------------
// A canvas in front of a bitmap's GDI canvas. Every drawing of a seal opens with the white
// fill and the frame's ellipses, and GDI takes milliseconds for an ellipse with a wide pen.
// This canvas holds that opening back until the first other drawing call: when it is the same
// as the last time, the bitmap gets a copy of what GDI drew then; otherwise GDI draws it and
// the result is kept. Everything else goes straight to the GDI canvas.
class TFrameCacheCanvas : public cl::Canvas {
 public:
  // A drawing on the bitmap starts / has ended.
  void Begin(cl::Bitmap& bitmap);
  void End();
  int Reused = 0;  // openings copied instead of drawn

  void SetPenColor(COLORREF color) override;
  void SetPenWidth(int width) override;
  int PenWidth() const override;
  void SetBrushColor(COLORREF color) override;
  void SetBrushStyle(cl::BrushStyle style) override;
  void SetFontName(const std::string& face) override;
  void SetFontSize(int points) override;
  int FontSize() const override;
  void SetFontStyle(unsigned styleBits) override;
  void SetFontCharset(int charset) override;
  void SetFontColor(COLORREF color) override;
  void FillRect(int left, int top, int right, int bottom) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void RoundRect(int left, int top, int right, int bottom, int w, int h) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const std::string& text) override;
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;

 private:
  struct Shape {
    int op;  // 0 FillRect, 1 Ellipse, 2 RoundRect
    int a[6];
    COLORREF penColor, brushColor;
    int penWidth;
    cl::BrushStyle brushStyle;
    bool operator==(const Shape& o) const;
  };
  void Add(int op, int a0, int a1, int a2, int a3, int a4 = 0, int a5 = 0);
  void Flush();
  cl::Bitmap* bitmap_ = nullptr;
  bool opening_ = false;
  std::vector<Shape> shapes_;
  // Pen and brush as the drawing has set them during the opening.
  COLORREF penColor_ = 0, brushColor_ = 0;
  int penWidth_ = 1;
  cl::BrushStyle brushStyle_ = cl::BrushStyle::Solid;
  std::vector<Shape> keptShapes_;
  cl::Bitmap kept_;
};

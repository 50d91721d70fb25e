#pragma once
// cl::Canvas over a GDI device context (a memory DC of a cl::Bitmap, usually).
//
//   cl::Bitmap bmp(297, 297);
//   cl::Canvas& c = bmp.Canvas();
//   c.SetBrushColor(RGB(255, 255, 255)); c.FillRect(0, 0, 297, 297);
//   c.SetPenColor(RGB(255, 0, 0)); c.SetPenWidth(4); c.SetBrushStyle(cl::BrushStyle::Clear);
//   c.Ellipse(31, 31, 265, 265);
//   c.SetFontName("ＭＳ 明朝"); c.SetFontSize(76); c.SetFontStyle(cl::FontBold);
//   c.TextOut(100, 40, "名");
//
// Pen, brush and font are created when first needed after a change and freed when replaced
// and at the end, so drawing leaks no GDI objects. Sizes in points use the DC's LOGPIXELSY.
#include <windows.h>

#include <string>

#include "cl/canvas.h"

namespace cl {

class GdiCanvas : public Canvas {
 public:
  explicit GdiCanvas(HDC dc);  // the DC is not owned
  ~GdiCanvas() override;
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;
  HDC Handle() const { return dc_; }
  // Deselects and frees the canvas's GDI objects (before the DC goes or changes bitmap).
  void ReleaseObjects();

  void SetPenColor(COLORREF color) override;
  void SetPenWidth(int width) override;
  int PenWidth() const override { return penWidth_; }
  COLORREF PenColor() const { return penColor_; }
  void SetBrushColor(COLORREF color) override;
  void SetBrushStyle(BrushStyle style) override;
  COLORREF BrushColor() const { return brushColor_; }
  cl::BrushStyle BrushStyle() const { return brushStyle_; }

  void SetFontName(const std::string& face) override;
  void SetFontSize(int points) override;
  int FontSize() const override;
  void SetFontHeight(int pixels);      // character height in pixels
  int FontHeight() const { return fontHeight_; }
  void SetFontStyle(unsigned styleBits) override;
  void SetFontCharset(int charset) override;
  void SetFontColor(COLORREF color) override;
  const std::string& FontName() const { return fontName_; }
  unsigned FontStyle() const { return fontStyle_; }
  int FontCharset() const { return fontCharset_; }
  COLORREF FontColor() const { return fontColor_; }

  void FillRect(int left, int top, int right, int bottom) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void RoundRect(int left, int top, int right, int bottom, int w, int h) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const std::string& text) override;
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;

  COLORREF Pixel(int x, int y) const { return ::GetPixel(dc_, x, y); }

 private:
  void UsePen();
  void UseBrush();
  void UseFont();
  HDC dc_;
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr, oldFont_ = nullptr;
  COLORREF penColor_ = RGB(0, 0, 0);
  int penWidth_ = 1;
  COLORREF brushColor_ = RGB(255, 255, 255);
  cl::BrushStyle brushStyle_ = cl::BrushStyle::Solid;
  std::string fontName_ = "ＭＳ Ｐゴシック";
  int fontHeight_ = 12;
  unsigned fontStyle_ = 0;
  int fontCharset_ = DEFAULT_CHARSET;
  COLORREF fontColor_ = RGB(0, 0, 0);
};

}  // namespace cl

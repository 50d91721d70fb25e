#pragma once
#include <windows.h>

#include <string>

namespace cl {

enum class BrushStyle { Solid, Clear };

// Font style bits as the programs store them: bit 0 bold, bit 1 italic.
enum : unsigned { FontBold = 1u, FontItalic = 2u };

// Drawing surface with a current pen, brush and font. Texts are code-page-932 bytes.
// The GDI implementation draws into a bitmap; tests substitute a recording one.
class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void SetPenColor(COLORREF color) = 0;
  virtual void SetPenWidth(int width) = 0;      // solid pen of that many pixels
  virtual int PenWidth() const = 0;
  virtual void SetBrushColor(COLORREF color) = 0;
  virtual void SetBrushStyle(BrushStyle style) = 0;

  virtual void SetFontName(const std::string& face) = 0;
  virtual void SetFontSize(int points) = 0;
  virtual int FontSize() const = 0;              // as the font reports it back
  virtual void SetFontStyle(unsigned styleBits) = 0;
  virtual void SetFontCharset(int charset) = 0;
  virtual void SetFontColor(COLORREF color) = 0;

  virtual void FillRect(int left, int top, int right, int bottom) = 0;   // with the brush
  virtual void Ellipse(int left, int top, int right, int bottom) = 0;
  virtual void RoundRect(int left, int top, int right, int bottom, int w, int h) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  virtual int TextWidth(const std::string& text) = 0;
  virtual int TextHeight(const std::string& text) = 0;
};

}  // namespace cl

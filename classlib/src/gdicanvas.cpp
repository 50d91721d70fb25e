/*
 * Draws on a device context handed to the constructor, creating the GDI pen, brush and font only
 * when a drawing or measuring call needs them. The setters record a value and, if it changed, drop
 * the matching object; the next call to UsePen, UseBrush or UseFont builds a new one from the
 * recorded values and selects it. What the DC held before is remembered for each kind and goes
 * back in before our object is deleted. The DC itself is not released here, so it must stay valid
 * until the canvas is destroyed.
 */
#include "cl/gdicanvas.h"

#include <cstring>

#include "cl/window.h"

namespace cl {

namespace {
// Heights beyond this are drawn at this height: the font engine is never asked for more.
const int kMaxFontHeight = 10000;
}

GdiCanvas::GdiCanvas(HDC dc) : dc_(dc) {}

GdiCanvas::~GdiCanvas() { ReleaseObjects(); }

// A GDI object must not be deleted while it is selected in a DC, so the originals go back first. A
// null old handle means nothing of that kind was replaced. The handles are cleared afterwards, so
// a second call does nothing.
void GdiCanvas::ReleaseObjects() {
  if (oldPen_) ::SelectObject(dc_, oldPen_);
  if (oldBrush_) ::SelectObject(dc_, oldBrush_);
  if (oldFont_) ::SelectObject(dc_, oldFont_);
  oldPen_ = oldBrush_ = oldFont_ = nullptr;
  if (pen_) ::DeleteObject(pen_);
  if (brush_) ::DeleteObject(brush_);
  if (font_) ::DeleteObject(font_);
  pen_ = nullptr;
  brush_ = nullptr;
  font_ = nullptr;
}

// Each object is deselected (the DC's original goes back in) before it is deleted.
#define CL_DROP(obj, old)                 \
  do {                                    \
    if (obj) {                            \
      ::SelectObject(dc_, old);           \
      old = nullptr;                      \
      ::DeleteObject(obj);                \
      obj = nullptr;                      \
    }                                     \
  } while (0)

void GdiCanvas::SetPenColor(COLORREF color) {
  if (color == penColor_) return;
  penColor_ = color;
  CL_DROP(pen_, oldPen_);
}

void GdiCanvas::SetPenWidth(int width) {
  // Clamped before the comparison, so asking for 0 when the width is 1 keeps the present pen.
  if (width < 1) width = 1;
  if (width == penWidth_) return;
  penWidth_ = width;
  CL_DROP(pen_, oldPen_);
}

void GdiCanvas::SetBrushColor(COLORREF color) {
  if (color == brushColor_) return;
  brushColor_ = color;
  CL_DROP(brush_, oldBrush_);
}

void GdiCanvas::SetBrushStyle(cl::BrushStyle style) {
  if (style == brushStyle_) return;
  brushStyle_ = style;
  CL_DROP(brush_, oldBrush_);
  // CL_DROP clears oldBrush_ only when there was a brush_ to delete. A handle still here was saved
  // by UseBrush in the Clear style, which leaves brush_ null.
  if (oldBrush_) {  // the stock null brush is selected
    ::SelectObject(dc_, oldBrush_);
    oldBrush_ = nullptr;
  }
}

void GdiCanvas::SetFontName(const std::string& face) {
  if (face == fontName_) return;
  fontName_ = face;
  CL_DROP(font_, oldFont_);
}

// At 96 dpi, 9 points become 12 pixels (9 * 96 / 72), and FontSize turns 12 back into 9. Both
// directions round to the nearest whole number: 10 points give 13 pixels, which read back as 10.
void GdiCanvas::SetFontSize(int points) {
  int dpi = ::GetDeviceCaps(dc_, LOGPIXELSY);
  SetFontHeight(::MulDiv(points, dpi > 0 ? dpi : 96, 72));
}

int GdiCanvas::FontSize() const {
  int dpi = ::GetDeviceCaps(dc_, LOGPIXELSY);
  return ::MulDiv(fontHeight_, 72, dpi > 0 ? dpi : 96);
}

void GdiCanvas::SetFontHeight(int pixels) {
  if (pixels == fontHeight_) return;
  fontHeight_ = pixels;
  CL_DROP(font_, oldFont_);
}

void GdiCanvas::SetFontStyle(unsigned styleBits) {
  if (styleBits == fontStyle_) return;
  fontStyle_ = styleBits;
  CL_DROP(font_, oldFont_);
}

void GdiCanvas::SetFontCharset(int charset) {
  if (charset == fontCharset_) return;
  fontCharset_ = charset;
  CL_DROP(font_, oldFont_);
}

// The colour is not part of the font object, so nothing is dropped; UseFont sets it on the DC at
// each call.
void GdiCanvas::SetFontColor(COLORREF color) { fontColor_ = color; }

#undef CL_DROP

// A non-null pen_ is already selected in the DC, so there is nothing to do until a setter drops
// it.
void GdiCanvas::UsePen() {
  if (pen_) return;
  pen_ = ::CreatePen(PS_SOLID, penWidth_, penColor_);
  HGDIOBJ old = ::SelectObject(dc_, pen_);
  if (!oldPen_) oldPen_ = old;
}

void GdiCanvas::UseBrush() {
  // The null brush leaves interiors unpainted. It is a stock object, so it is not kept in brush_,
  // where it would later be deleted.
  if (brushStyle_ == cl::BrushStyle::Clear) {
    HGDIOBJ old = ::SelectObject(dc_, ::GetStockObject(NULL_BRUSH));
    if (!oldBrush_) oldBrush_ = old;
    return;
  }
  if (brush_) return;
  brush_ = ::CreateSolidBrush(brushColor_);
  HGDIOBJ old = ::SelectObject(dc_, brush_);
  if (!oldBrush_) oldBrush_ = old;
}

void GdiCanvas::UseFont() {
  if (!font_) {
    // As a font's size in points stores it: negative heights are character heights.
    int height = -fontHeight_;
    // A fontHeight_ of 12 gives -12; one of 20000 gives -20000 and is held at -10000.
    if (height > kMaxFontHeight) height = kMaxFontHeight;
    if (height < -kMaxFontHeight) height = -kMaxFontHeight;
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = (fontStyle_ & FontBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (fontStyle_ & FontItalic) ? TRUE : FALSE;
    lf.lfUnderline = (fontStyle_ & FontUnderline) ? TRUE : FALSE;
    lf.lfCharSet = BYTE(fontCharset_);
    // lf starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so the name stays terminated
    // even when a long one is cut.
    std::strncpy(lf.lfFaceName, fontName_.c_str(), LF_FACESIZE - 1);
    font_ = ::CreateFontIndirectA(&lf);
    HGDIOBJ old = ::SelectObject(dc_, font_);
    if (!oldFont_) oldFont_ = old;
  }
  ::SetTextColor(dc_, fontColor_);
}

void GdiCanvas::FillRect(int left, int top, int right, int bottom) {
  // brush_ is null in this style, and the fill below uses it directly.
  if (brushStyle_ == cl::BrushStyle::Clear) return;
  UseBrush();
  RECT r{left, top, right, bottom};
  ::FillRect(dc_, &r, brush_);
}

void GdiCanvas::Ellipse(int left, int top, int right, int bottom) {
  UsePen();
  UseBrush();
  ::Ellipse(dc_, left, top, right, bottom);
}

void GdiCanvas::RoundRect(int left, int top, int right, int bottom, int w, int h) {
  UsePen();
  UseBrush();
  ::RoundRect(dc_, left, top, right, bottom, w, h);
}

void GdiCanvas::MoveTo(int x, int y) { ::MoveToEx(dc_, x, y, nullptr); }

void GdiCanvas::LineTo(int x, int y) {
  UsePen();
  ::LineTo(dc_, x, y);
}

void GdiCanvas::TextOut(int x, int y, const std::string& text) {
  UseFont();
  // The brush also decides what lies behind the text: nothing in the Clear style, otherwise a box
  // in the brush colour.
  if (brushStyle_ == cl::BrushStyle::Clear) {
    ::SetBkMode(dc_, TRANSPARENT);
  } else {
    ::SetBkMode(dc_, OPAQUE);
    ::SetBkColor(dc_, brushColor_);
  }
  ::TextOutA(dc_, x, y, text.data(), int(text.size()));
}

int GdiCanvas::TextWidth(const std::string& text) {
  // The extent is measured with the font selected in the DC, so ours has to be in place first. If
  // measuring fails, the zeroed size makes the result 0.
  UseFont();
  SIZE size{0, 0};
  ::GetTextExtentPoint32A(dc_, text.data(), int(text.size()), &size);
  return size.cx;
}

int GdiCanvas::TextHeight(const std::string& text) {
  UseFont();
  SIZE size{0, 0};
  ::GetTextExtentPoint32A(dc_, text.data(), int(text.size()), &size);
  return size.cy;
}

}  // namespace cl

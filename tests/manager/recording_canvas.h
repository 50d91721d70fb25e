#pragma once
// A canvas that draws nothing: it records every drawing call with its arguments and the pen,
// brush and font state at that moment. Text metrics are simple and exact: a text is
// FontSize pixels high and FontSize / 2 pixels wide per byte (a double-byte character is square).
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cl/canvas.h"

struct CanvasState {
  COLORREF PenColor = 0;
  int PenWidth = 1;
  COLORREF BrushColor = RGB(255, 255, 255);
  cl::BrushStyle BrushStyle = cl::BrushStyle::Solid;
  std::string FontName;
  int FontSize = 0;
  unsigned FontStyle = 0;
  int FontCharset = -1;
  COLORREF FontColor = 0;
};

struct CanvasCall {
  std::string Op;         // "FillRect", "Ellipse", "RoundRect", "MoveTo", "LineTo", "TextOut"
  std::vector<int> Args;
  std::string Text;       // TextOut only
  CanvasState State;

  // "Ellipse(31,31,265,265)", "TextOut(110,72,名)"
  std::string Describe() const {
    std::string s = Op + "(";
    for (size_t i = 0; i < Args.size(); ++i) s += (i ? "," : "") + std::to_string(Args[i]);
    if (Op == "TextOut") s += "," + Text;
    return s + ")";
  }
};

class RecordingCanvas : public cl::Canvas {
 public:
  std::vector<CanvasCall> Calls;
  CanvasState State;
  // Font size the canvas reports for a size that was set (a font engine may round).
  std::function<int(int)> ReportedSize;

  void SetPenColor(COLORREF color) override { State.PenColor = color; }
  void SetPenWidth(int width) override { State.PenWidth = width; }
  int PenWidth() const override { return State.PenWidth; }
  void SetBrushColor(COLORREF color) override { State.BrushColor = color; }
  void SetBrushStyle(cl::BrushStyle style) override { State.BrushStyle = style; }
  void SetFontName(const std::string& face) override { State.FontName = face; }
  void SetFontSize(int points) override { State.FontSize = points; }
  int FontSize() const override { return ReportedSize ? ReportedSize(State.FontSize) : State.FontSize; }
  void SetFontStyle(unsigned styleBits) override { State.FontStyle = styleBits; }
  void SetFontCharset(int charset) override { State.FontCharset = charset; }
  void SetFontColor(COLORREF color) override { State.FontColor = color; }

  void FillRect(int l, int t, int r, int b) override { Add("FillRect", {l, t, r, b}); }
  void Ellipse(int l, int t, int r, int b) override { Add("Ellipse", {l, t, r, b}); }
  void RoundRect(int l, int t, int r, int b, int w, int h) override { Add("RoundRect", {l, t, r, b, w, h}); }
  void MoveTo(int x, int y) override { Add("MoveTo", {x, y}); }
  void LineTo(int x, int y) override { Add("LineTo", {x, y}); }
  void TextOut(int x, int y, const std::string& text) override { Add("TextOut", {x, y}, text); }
  int TextWidth(const std::string& text) override {
    return static_cast<int>(text.size()) * std::abs(State.FontSize) / 2;
  }
  int TextHeight(const std::string&) override { return std::abs(State.FontSize); }

  // Every call described, in order.
  std::vector<std::string> Described() const {
    std::vector<std::string> out;
    for (const auto& c : Calls) out.push_back(c.Describe());
    return out;
  }
  // The calls of one operation.
  std::vector<CanvasCall> Of(const std::string& op) const {
    std::vector<CanvasCall> out;
    for (const auto& c : Calls)
      if (c.Op == op) out.push_back(c);
    return out;
  }

 private:
  void Add(const std::string& op, std::vector<int> args, const std::string& text = std::string()) {
    Calls.push_back(CanvasCall{op, std::move(args), text, State});
  }
};

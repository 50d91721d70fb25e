#pragma once
// Controls. Each is a by-value member of its form, constructed with its parent (the form, a
// panel or a group box) and usually placed at once:
//
//   cl::Panel SpeedPanel{*this};                 // SpeedPanel.SetAlign(cl::Align::Top); SetHeight(30)
//   cl::SpeedButton OpenBtn{SpeedPanel};         // 25 × 25, flat; SetGlyphs(normal, disabled)
//   cl::StatusBar StatusBar{*this};              // bottom, one simple panel: SetSimpleText
//   cl::Label ProductName{Panel1, "…"};          // windowless, painted by its parent
//   cl::Button OKButton{*this, "OK"};            // SetDefault(true); SetModalResult(cl::mrOk)
//   cl::Edit Edit1{Panel1};                      // SetMaxLength(8): code-page-932 bytes
//   cl::TrackBar TrackBar1{Panel1};              // SetRange(-50, 50); OnChange
//   cl::UpDown UpDown2{GroupBox2};               // SetRange(65, 155); OnClick(sender, button)
//   cl::RadioGroup RadioGroup1{Panel1, "枠線の太さ"};  // SetItems({...}); SetColumns(4)
//   cl::CheckBox CheckBox1{Panel4, "…"};         // OnClick
//   cl::RadioButton optSelectType1{fraSelectType, "…"};   // SetChecked: the others of the parent clear
//   cl::Memo txtReadme{fraReadme};               // SetReadOnly(true); LoadFromFile(path)
//   cl::ProgressBar prgStatus{fraStatus};        // SetRange(0, 100); SetPosition(50)
//
// Event rules: a setter that changes nothing fires nothing. Edit::OnChange, CheckBox::OnClick,
// RadioGroup::OnClick and TrackBar::OnChange fire once for a change by the user or by code
// alike; UpDown::OnClick and Button/SpeedButton::OnClick fire only for clicks (Click() is one).
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "cl/window.h"

namespace cl {

enum class Bevel { None, Lowered, Raised };
enum class Alignment { Left, Center, Right };

class Panel : public Control {
 public:
  explicit Panel(Window& parent);
  cl::Bevel BevelOuter() const { return outer_; }
  void SetBevelOuter(cl::Bevel bevel);
  cl::Bevel BevelInner() const { return inner_; }
  void SetBevelInner(cl::Bevel bevel);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int width);

 protected:
  void Paint(HDC dc) override;

 private:
  cl::Bevel outer_ = cl::Bevel::Raised;
  cl::Bevel inner_ = cl::Bevel::None;
  int bevelWidth_ = 1;
};

class GroupBox : public Control {
 public:
  GroupBox(Window& parent, const std::string& caption = std::string());

 protected:
  void Paint(HDC dc) override;
};

// A windowless text. Its colour is its font's colour; Transparent lets the parent show through.
class Label : public GraphicControl {
 public:
  Label(Window& parent, const std::string& caption = std::string());
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  const cl::Font& Font() const;
  void SetFont(const cl::Font& font);
  bool ParentFont() const { return parentFont_; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  COLORREF Color() const { return color_; }      // background when not transparent
  void SetColor(COLORREF color);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  cl::Alignment Alignment() const { return alignment_; }
  void SetAlignment(cl::Alignment alignment);
  // Breaks lines at the label's width; AutoSize then keeps the width and sets the height.
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wrap);
  ~Label() override;

 protected:
  void Paint(HDC dc) override;
  void ParentFontChanged() override { Measure(); Invalidate(); }

 private:
  void Measure();
  HFONT UsedFont() const;
  HFONT fontHandle_ = nullptr;
  std::string caption_;
  cl::Font font_;
  bool parentFont_ = true;
  bool transparent_ = false;
  bool autoSize_ = true;
  bool wordWrap_ = false;
  COLORREF color_ = CLR_DEFAULT;
  cl::Alignment alignment_ = cl::Alignment::Left;
};

// A windowless rectangle frame (a selection square). Put it on an Image to draw over the
// picture; it takes no mouse input, so the parent's mouse events go on.
enum class PenMode { Copy, Xor };

class Shape : public GraphicControl {
 public:
  explicit Shape(Window& parent);
  COLORREF PenColor() const { return penColor_; }
  void SetPenColor(COLORREF color);
  int PenWidth() const { return penWidth_; }
  void SetPenWidth(int width);
  cl::PenMode PenMode() const { return penMode_; }
  void SetPenMode(cl::PenMode mode);
  cl::BrushStyle BrushStyle() const { return brushStyle_; }
  void SetBrushStyle(cl::BrushStyle style);
  COLORREF BrushColor() const { return brushColor_; }
  void SetBrushColor(COLORREF color);

 protected:
  void Paint(HDC dc) override;

 private:
  COLORREF penColor_ = RGB(0, 0, 0);
  int penWidth_ = 1;
  cl::PenMode penMode_ = cl::PenMode::Copy;
  cl::BrushStyle brushStyle_ = cl::BrushStyle::Solid;
  COLORREF brushColor_ = RGB(255, 255, 255);
};

class Button : public Control {
 public:
  Button(Window& parent, const std::string& caption = std::string());
  bool Default() const { return default_; }
  void SetDefault(bool isDefault);
  // A nonzero modal result is given to the button's form when the button is clicked.
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }
  // The button the Esc key clicks in its form.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool cancel) { cancel_ = cancel; }
  void Click();
  NotifyEvent OnClick;

 protected:
  bool Notified(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;

 private:
  bool default_ = false;
  bool cancel_ = false;
  int modalResult_ = 0;
};

// A button that does not stay down: flat (tool bar) or raised, with a caption or glyphs.
class SpeedButton : public Control {
 public:
  explicit SpeedButton(Window& parent, const std::string& caption = std::string());
  ~SpeedButton() override;
  bool Flat() const { return flat_; }
  void SetFlat(bool flat);
  // Takes ownership of both bitmaps; the bottom-left pixel's colour is transparent. A null
  // disabled glyph draws the normal one greyed.
  void SetGlyphs(HBITMAP normal, HBITMAP disabled);
  void SetHint(const std::string& hint) override;  // short part: tooltip
  void SetEnabled(bool enabled) override;
  void Click();
  NotifyEvent OnClick;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override;
  void Paint(HDC dc) override;

 private:
  void UpdateTooltip();
  HBITMAP glyph_ = nullptr, disabledGlyph_ = nullptr;
  bool flat_ = true, hot_ = false, pressed_ = false, tracking_ = false;
  HWND tooltip_ = nullptr;
};

// A status bar at the bottom of its form with one simple panel.
class StatusBar : public Control {
 public:
  explicit StatusBar(Window& parent);   // aligned to the bottom, 19 pixels high
  std::string SimpleText() const { return text_; }
  void SetSimpleText(const std::string& text);

 private:
  std::string text_;
};

class StaticText : public Control {
 public:
  StaticText(Window& parent, const std::string& caption = std::string());
  void SetSunken(bool sunken);
  void SetAlignment(cl::Alignment alignment);
};

// A single-line edit box.
class Edit : public Control {
 public:
  explicit Edit(Window& parent, const std::string& text = std::string());
  std::string Text() const { return Caption(); }
  void SetText(const std::string& text);  // fires OnChange once when the text changes
  // The longest text the user can type, in code-page-932 bytes; 0 is no limit.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int bytes) { maxLength_ = bytes; }
  NotifyEvent OnChange;

 protected:
  bool Notified(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;

 private:
  void Change();
  int maxLength_ = 0;
  bool settingText_ = false;
  std::string last_;
};

class CheckBox : public Control {
 public:
  CheckBox(Window& parent, const std::string& caption = std::string());
  bool Checked() const;
  void SetChecked(bool checked);   // fires OnClick once when the check changes
  NotifyEvent OnClick;

 protected:
  bool Notified(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;
  HBRUSH ControlColor(HDC dc) override;
};

// A radio button on its own; the radio buttons of one parent form a group.
class RadioButton : public Control {
 public:
  RadioButton(Window& parent, const std::string& caption = std::string());
  bool Checked() const;
  // Checking clears the other radio buttons of the parent and fires OnClick once.
  void SetChecked(bool checked);
  NotifyEvent OnClick;

 protected:
  bool Notified(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;
  HBRUSH ControlColor(HDC dc) override;
};

enum class ScrollBars { None, Horizontal, Vertical, Both };

// A multi-line edit box. Lines end in CR LF.
class Memo : public Control {
 public:
  explicit Memo(Window& parent);
  ~Memo() override;
  std::string Text() const { return Caption(); }
  void SetText(const std::string& text);   // fires OnChange once when the text changes
  // Reads a text file (bytes as they are; lone LF or CR become CR LF). False when it cannot.
  bool LoadFromFile(const std::string& path);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  cl::ScrollBars ScrollBars() const { return scrollBars_; }
  void SetScrollBars(cl::ScrollBars bars);
  void SetColor(COLORREF color);           // background; CLR_DEFAULT is the window colour
  NotifyEvent OnChange;

 protected:
  bool Notified(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;
  HBRUSH ControlColor(HDC dc) override;

 private:
  void Recreate(DWORD style);  // a new window with the style, keeping text, place and state
  bool readOnly_ = false;
  cl::ScrollBars scrollBars_ = cl::ScrollBars::None;
  COLORREF background_ = CLR_DEFAULT;
  HBRUSH brush_ = nullptr;
};

class ProgressBar : public Control {
 public:
  explicit ProgressBar(Window& parent);    // 0 … 100
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Position() const { return position_; }
  void SetPosition(int position);          // clamped
  int Step() const { return step_; }
  void SetStep(int step) { step_ = step; }
  void StepIt() { SetPosition(position_ + step_); }

 private:
  int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
};

class RadioGroup : public GroupBox {
 public:
  RadioGroup(Window& parent, const std::string& caption = std::string());
  ~RadioGroup() override;
  void SetItems(const std::vector<std::string>& items);
  int ItemCount() const { return int(buttons_.size()); }
  std::string Items(int i) const;
  // Below 0: no item selected; above the last: the last. A change fires OnClick.
  int ItemIndex() const { return index_; }
  void SetItemIndex(int index);
  int Columns() const { return columns_; }
  void SetColumns(int columns);
  NotifyEvent OnClick;

 protected:
  void Resized() override;
  void FontChanged() override;

 private:
  class RadioButton;
  void Arrange();
  std::vector<RadioButton*> buttons_;
  int index_ = -1;
  int columns_ = 1;
};

enum class Orientation { Horizontal, Vertical };

class TrackBar : public Control {
 public:
  explicit TrackBar(Window& parent);   // horizontal, 0 … 10, ticks at the bottom
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetMin(int min) { SetRange(min, max_ < min ? min : max_); }
  void SetMax(int max) { SetRange(min_ > max ? max : min_, max); }
  void SetRange(int min, int max);
  int Position() const { return position_; }
  void SetPosition(int position);      // clamped; fires OnChange once when it changes
  void SetOrientation(cl::Orientation orientation);
  void SetFrequency(int frequency);    // a tick every n positions; 0: first and last only
  void SetPageSize(int size);
  void SetLineSize(int size);
  NotifyEvent OnChange;

 protected:
  bool Notified(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;

 private:
  void Changed(int position);
  int min_ = 0, max_ = 10, position_ = 0;
};

enum class UDButton { Next, Prev };  // Next: the up (or right) arrow

class UpDown : public Control {
 public:
  explicit UpDown(Window& parent);     // vertical, 0 … 100, no wrap
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Position() const { return position_; }
  void SetPosition(int position);      // clamped; fires nothing
  void SetIncrement(int increment);
  void SetAssociate(Edit* edit);       // optional: the edit shows the position
  std::function<void(Object& sender, UDButton button)> OnClick;   // the user's clicks

 protected:
  bool Notified(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;

 private:
  int min_ = 0, max_ = 100, position_ = 0;
  int pendingDelta_ = 0;
};

}  // namespace cl

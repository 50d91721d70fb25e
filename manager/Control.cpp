/*
 * Builds the editing palette, places its controls, connects their events and switches between the
 * panels of the three seal kinds. The constructor first gives the controls their ranges, items and
 * fonts, then lays out the panels, which needs those, and connects the handlers last. A seal
 * window reaches the palette through the hook installed in TMDIChild: UpdateControlPanel picks the
 * panel by the window's kind, sizes the palette to it and starts the fill. In the other direction,
 * Editable names the document to edit through ChildForm and gives none while a fill is running.
 * The helpers in the palette namespace convert between record values and control states and do the
 * pixel arithmetic of the layout.
 */
#include "Control.h"

#include <cstring>
#include <algorithm>
#include <climits>
#include <functional>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ChildWin.h"
#include "ImgKit.h"
#include "fDither.h"
#include "fResize.h"

#include "ControlPanels.h"

// Points to the first palette constructed and is cleared by that palette's destructor; it does not
// own the form.
TControlForm* ControlForm = nullptr;

namespace palette {

// The font-size buttons have no bound; the size only stays within an int32.
int Grown(int size, int by) {
  // The sum is formed in 64 bits, so it cannot overflow before it is compared with the limits:
  // INT_MAX grown by 1 stays INT_MAX.
  long long s = static_cast<long long>(size) + by;
  if (s > INT_MAX) return INT_MAX;
  if (s < INT_MIN) return INT_MIN;
  return static_cast<int>(s);
}

// Keeps bold and italic only; underline and other style bits are dropped before the value is
// narrowed to a byte.
std::uint8_t StyleBits(unsigned style) {
  return static_cast<std::uint8_t>(style & (cl::FontBold | cl::FontItalic));
}

// Copies a record's text block font into a working font. The dialog's height is kept while
// face and size stay (a font chosen at 10.5 points reopens at 10.5).
void SetWorkingFont(cl::FontDialog& font, const std::string& face, int size, std::uint8_t style) {
  // This comparison has to precede the assignments below, after which old and new would always be
  // equal. A change of style alone leaves Height as it is.
  if (font.FaceName != face || font.Size != size) font.Height = 0;
  font.FaceName = face;
  font.Size = size;
  font.Style = style & (cl::FontBold | cl::FontItalic);
}

// Shows a font dialog on a copy of the working font; the working font takes the choice on OK,
// unless the palette no longer edits the window the dialog was opened for.
bool PickFont(cl::FontDialog& font, const std::function<bool()>& stillEdited) {
  // The dialog works on the copy, so a cancelled choice leaves the caller's font untouched.
  cl::FontDialog chosen = font;
  // The order matters: stillEdited is asked only after OK, when the dialog has closed, because the
  // edited window can change while the dialog is open.
  if (!cl::UI().ExecuteFont(chosen) || !stillEdited()) return false;
  font = chosen;
  return true;
}

// The reverse of ItemColor. A colour other than the three fixed ones gives 3, the item 他, so a
// freely chosen colour still has an item to show.
int ColorItem(std::int32_t color) {
  switch (color) {
    case kRed: return 0;
    case kBlack: return 1;
    case kBlue: return 2;
    default: return 3;
  }
}

// Colour of the items 赤, 黒, 青; false for 他 and for no selection.
bool ItemColor(int item, std::int32_t& color) {
  // On false, color keeps the value it had, so a caller must test the result before using it as a
  // new choice.
  switch (item) {
    case 0: color = kRed; return true;
    case 1: color = kBlack; return true;
    case 2: color = kBlue; return true;
    default: return false;
  }
}

// Frame widths 6, 5, 4, 3 are the items 極太, 太, 中, 細.
int LineWidthItem(std::int32_t width) { return width >= 3 && width <= 6 ? 6 - width : -1; }

void Put(cl::Window& control, int left, int top, int width, int height) {
  control.SetBounds(left, top, width, height);
}

// A label placed so that it sits centred beside a row of the given height.
void PlaceLabel(cl::Label& label, int left, int rowTop, int rowHeight) {
  label.SetLeft(left);
  // The height is read from the label, so its font and caption must be set first. A label 12 high
  // in a row at 3 with height 14 gets top 3 + (14 - 12) / 2 = 4.
  label.SetTop(rowTop + (rowHeight - label.Height()) / 2);
}

// The row of a size group: the four size buttons, the read-out and its spinner.
void SizeRow(cl::SpeedButton& b1, cl::SpeedButton& b2, cl::SpeedButton& b3, cl::SpeedButton& b4,
             cl::StaticText& readout, cl::UpDown& spinner, int top) {
  // The buttons stand one pixel apart: the first covers 5 to 32 and the next starts at 33. The
  // read-out is 4 pixels lower in height than the row and starts 2 below its top, which centres
  // it; the spinner joins its right edge at 146 without a gap.
  const int h = kButtonHeight + 1;
  Put(b1, 5, top, 27, h);
  Put(b2, 33, top, 17, h);
  Put(b3, 51, top, 17, h);
  Put(b4, 69, top, 17, h);
  Put(readout, 88, top + 2, 58, h - 4);
  Put(spinner, 146, top, 14, h);
}

// The items of a one-row radio group at the given left edges, each as wide as the gap to the
// next, so that a longer item gets the room it needs.
void PlaceItems(cl::RadioGroup& group, std::initializer_list<int> lefts) {
  std::vector<int> x(lefts);
  // The extra entry is the right edge for the last item, so the group must have its final width
  // before this call. With width 163 and lefts 8, 54, 88, 122 the edge is 159 and the item widths
  // are 46, 34, 34 and 37.
  x.push_back(group.Width() - 4);
  const auto& items = group.Controls();
  // Stops at the shorter of the two lists; surplus items keep their bounds, and the closing edge
  // is not used as a left edge.
  for (size_t i = 0; i < items.size() && i + 1 < x.size(); ++i)
    items[i]->SetBounds(x[i], items[i]->Top(), x[i + 1] - x[i], items[i]->Height());
}

// The width a radio item needs to show its caption whole: the check mark, the gap the button
// leaves before its text (half a digit), the text and its focus frame.
int ItemWidth(const cl::Window& item) {
  // A caption longer than 255 bytes is measured only up to that length.
  char text[256] = {};
  ::GetWindowTextA(item.Handle(), text, sizeof(text));
  HDC dc = ::GetDC(item.Handle());
  // A fresh device context holds the system font, so the item's own font is selected for
  // measuring. The old font goes back in before the context is released.
  HGDIOBJ old = ::SelectObject(dc, item.FontHandle());
  SIZE ext{}, digit{};
  ::GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &ext);
  ::GetTextExtentPoint32A(dc, "0", 1, &digit);
  ::SelectObject(dc, old);
  ::ReleaseDC(item.Handle(), dc);
  // The half digit is rounded up. With a digit 7 wide and a text of 24, the result is 13 + 4 + 24
  // + 2 = 43.
  return 13 + (digit.cx + 1) / 2 + ext.cx + 2;
}

// The items of a one-row radio group side by side, each as wide as its caption needs, the
// room left over shared out between them.
void FitItems(cl::RadioGroup& group) {
  const auto& items = group.Controls();
  // Without items the division by n below would be a division by zero.
  if (items.empty()) return;
  std::vector<int> need;
  int sum = 0;
  for (cl::Control* c : items) {
    need.push_back(ItemWidth(*c));
    sum += need.back();
  }
  // The items normally run from 6 to 3 pixels before the right edge; when they do not fit, the
  // left margin shrinks to 3 to gain room.
  int left = 6, right = group.Width() - 3;
  if (right - left < sum) left = 3;
  // Held at 0 when the items are still too wide: they then keep their needed widths and run past
  // the right margin instead of being squeezed.
  int spare = std::max(0, right - left - sum), n = int(items.size());
  for (int i = 0; i < n; ++i) {
    // The remainder goes to the first items one pixel each, so the row ends exactly at the right
    // margin. A spare of 10 for 4 items gives 3, 3, 2 and 2.
    int width = need[size_t(i)] + spare / n + (i < spare % n ? 1 : 0);
    items[size_t(i)]->SetBounds(left, items[size_t(i)]->Top(), width, items[size_t(i)]->Height());
    left += width;
  }
}

// The items of a one-column radio group, as wide as the group's inside allows.
void FitColumn(cl::RadioGroup& group) {
  for (cl::Control* c : group.Controls()) {
    // The 11 is the usual left edge 8 plus the right margin 3. A caption that needs more starts at
    // 4 and gains 4 pixels, but no more than that.
    int left = ItemWidth(*c) > group.Width() - 11 ? 4 : 8;
    c->SetBounds(left, c->Top(), group.Width() - 3 - left, c->Height());
  }
}

// A sunken frame around a static text, also where the platform takes the style at creation only.
void MakeSunken(cl::StaticText& text) {
  text.SetSunken(true);
  HWND h = text.Handle();
  LONG ex = ::GetWindowLongA(h, GWL_EXSTYLE);
  // Changing the style bit alone does not alter a window that already exists; SWP_FRAMECHANGED
  // makes Windows work out the frame again, while the other flags keep place, size, order and
  // activation.
  if (!(ex & WS_EX_STATICEDGE)) {
    ::SetWindowLongA(h, GWL_EXSTYLE, ex | WS_EX_STATICEDGE);
    ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void SetUpTrackBar(cl::TrackBar& bar, int min, int max) {
  bar.SetRange(min, max);
  bar.SetFrequency(0);  // ticks at both ends only
}

// The read-out: FormatFloat("##.0 'mm'", p × 2000 / divisor), computed as p × (1 / divisor) ×
// 2000 in extended precision and rounded half away from zero to one decimal.
std::string SizeText(int position, int divisor) {
  // The divisor must not be 0. Position 100 with divisor 20000 gives 10 and the text "10.0 mm".
  long double value = static_cast<long double>(position) * (1.0L / divisor) * 2000.0L;
  long double tenths = std::floor(std::fabs(value) * 10.0L + 0.5L);
  long long t = static_cast<long long>(tenths);
  // The sign is dropped when the value rounds to zero, and a whole part of 0 is left out, as the
  // format asks: 0.5 reads ".5 mm" and 0 reads ".0 mm".
  std::string text = value < 0 && t != 0 ? "-" : "";
  if (t / 10 != 0) text += std::to_string(t / 10);
  text += "." + std::to_string(t % 10) + " mm";
  return text;
}

}  // namespace palette

using namespace palette;

TControlForm::TControlForm(cl::Application& app) : Form(app) {
  SetCaption("印影編集");
  SetBorderStyle(cl::BorderStyle::ToolWindow);
  SetBorderIcons(0);
  SetStayOnTop(true);
  SetColor(::GetSysColor(COLOR_BTNFACE));
  cl::Font font;  // the library's default: ＭＳ Ｐゴシック, 12 pixels, Shift-JIS
  SetFont(font);
  // Large enough for the three panels side by side, the last of which ends at 358 + 169 = 527.
  // UpdateControlPanel later moves the shown panel into the corner and shrinks the window to it.
  SetClientSize(530, 593);

  for (cl::Panel* p : {&Panel1, &Panel2, &Panel3}) {
    p->SetBevelOuter(cl::Bevel::Lowered);
    p->SetBevelInner(cl::Bevel::None);
  }
  Panel1.SetBounds(2, 2, 169, 533);
  Panel2.SetBounds(180, 2, 169, 577);
  Panel3.SetBounds(358, 2, 169, 225);
  Panel4.SetBevelOuter(cl::Bevel::Lowered);
  Panel4.SetBevelInner(cl::Bevel::Lowered);

  cl::Font title = font;
  title.Style = cl::FontUnderline;
  Label1.SetFont(title);
  Label11.SetFont(title);

  for (cl::Edit* e : {&Edit1, &Edit2, &Edit3, &Edit4, &Edit11, &Edit12, &Edit13, &Edit14}) e->SetMaxLength(8);
  for (cl::Edit* e : {&Edit5, &Edit6, &Edit8, &Edit9, &Edit10}) e->SetMaxLength(18);
  Edit7.SetMaxLength(6);

  // Each track bar's range is symmetric about 0, so the middle of the bar stands for no shift.
  SetUpTrackBar(TrackBar1, -50, 50);
  SetUpTrackBar(tbX, -120, 120);
  SetUpTrackBar(tbY, -120, 120);
  SetUpTrackBar(TrackBar9, -50, 50);
  SetUpTrackBar(TrackBar10, -120, 120);
  SetUpTrackBar(TrackBar11, -120, 120);
  // A click beside the thumb moves these four position bars by a single step, for fine placing.
  for (cl::TrackBar* t : {&tbX, &tbY, &TrackBar10, &TrackBar11}) t->SetPageSize(1);
  SetUpTrackBar(TrackBar2, -20, 20);
  SetUpTrackBar(TrackBar5, -20, 20);
  SetUpTrackBar(TrackBar3, -5, 5);
  SetUpTrackBar(TrackBar4, -20, 20);
  SetUpTrackBar(TrackBar6, -50, 50);
  SetUpTrackBar(TrackBar7, -10, 10);
  SetUpTrackBar(TrackBar8, -20, 20);

  // The order is bound to LineWidthItem, which maps width 6 to item 0 and width 3 to item 3.
  // Moving a caption means changing that mapping too; the same holds for RadioGroup6.
  RadioGroup1.SetItems({"極太", "太", "中", "細"});
  RadioGroup1.SetColumns(4);
  // NameSizeText depends on this order: item 0 selects kNameScale.
  RadioGroup11.SetItems({"認印標準（小さい印）", "日付印と同じ（大きな印）"});
  // The order must match ColorItem and ItemColor, which work with the bare index; RadioGroup8 has
  // the same items.
  RadioGroup3.SetItems({"赤", "黒", "青", "他"});
  RadioGroup3.SetColumns(4);
  RadioGroup4.SetItems({"真円", "楕円80%", "楕円60%", "正方形"});
  RadioGroup4.SetColumns(2);
  RadioGroup5.SetItems({"西暦２", "平成", "西暦４"});
  RadioGroup5.SetColumns(3);
  RadioGroup8.SetItems({"赤", "黒", "青", "他"});
  RadioGroup8.SetColumns(4);
  RadioGroup6.SetItems({"極太", "太", "中", "細"});
  RadioGroup6.SetColumns(4);
  RadioGroup10.SetItems({"１重", "２重Ａ", "２重Ｂ", "太線"});
  RadioGroup10.SetColumns(2);

  for (cl::SpeedButton* b : {&SpeedButton5, &SpeedButton6, &SpeedButton7, &SpeedButton8, &sbColorN,
                             &SpeedButton1, &SpeedButton2, &SpeedButton3, &SpeedButton4, &sbColorD})
    b->SetFlat(false);
  // These positions are what SizeText turns into millimetres; the name seal may go down to 65, the
  // date seal only to 85.
  UpDown2.SetRange(65, 155);
  UpDown2.SetIncrement(1);
  UpDown1.SetRange(85, 155);
  UpDown1.SetIncrement(1);
  for (cl::StaticText* s : {&StaticText3, &StaticText2}) {
    s->SetAlignment(cl::Alignment::Center);
    MakeSunken(*s);
  }

  // The working fonts start from the palette's own font. SetWorkingFont replaces face, size and
  // style but leaves Charset alone, so the Shift-JIS setting made here outlasts it.
  for (cl::FontDialog* f : {&FontDialog1, &FontDialog5, &FontDialog2, &FontDialog3, &FontDialog4}) {
    f->FaceName = font.Name;
    f->Size = font.Size();
    f->Charset = SHIFTJIS_CHARSET;
  }

  // Layout comes after fonts and items, because it measures label heights and radio captions and
  // can only place items that exist.
  LayOutNamePanel();
  LayOutDatePanel();
  LayOutBitmapPanel();
  // Connected last, so that setting ranges and items above cannot start a handler.
  Wire();
  TMDIChild::ControlPanelHook = [this](TMDIChild& window) { UpdateControlPanel(window); };
  if (!ControlForm) ControlForm = this;
}

TControlForm::~TControlForm() {
  // The hook holds a bare pointer to this palette and would dangle if it outlived the form.
  TMDIChild::ControlPanelHook = nullptr;
  // Another palette may be the registered one; its pointer must stay.
  if (ControlForm == this) ControlForm = nullptr;
}

// ---- layout ----

void TControlForm::LayOutNamePanel() {
  PlaceLabel(Label1, 6, 3, 14);
  Label2.SetLeft(6);
  Label2.SetTop(20);
  const int editTop = 34;
  int x = 3;
  for (cl::Edit* e : {&Edit1, &Edit2, &Edit3, &Edit4}) {
    Put(*e, x, editTop, 40, kEditHeight + 1);
    x += 41;
  }
  // From here y is the top of the next row, and each block adds its height and a gap, so a new row
  // pushes down what follows. Panel4 does not move along: it is placed from the panel's height, at
  // 533 - 4 - 161 = 368.
  int y = editTop + kEditHeight + 3;
  Put(Button1, 3, y, 75, kButtonHeight + 1);
  Put(Button2, 80, y, 42, kButtonHeight + 1);
  Put(Button3, 124, y, 42, kButtonHeight + 1);
  y += kButtonHeight + 4;
  Put(TrackBar1, 56, y, 110, kTrackHeight + 2);
  PlaceLabel(Label8, 6, y, kTrackHeight);
  y += kTrackHeight + 4;
  Label4.SetLeft(6);
  Label4.SetTop(y);
  y += Label4.Height() + 1;
  Put(tbX, 3, y, 81, kTrackHeight + 2);
  Put(tbY, 85, y, 81, kTrackHeight + 2);
  y += kTrackHeight + 4;
  Put(RadioGroup1, 3, y, 163, kOneRowGroup + 2);
  PlaceItems(RadioGroup1, {8, 54, 88, 122});
  y += kOneRowGroup + 3;
  Put(GroupBox2, 3, y, 163, kSizeGroup + 2);
  {
    // The buttons are children of the group box, so the top of 15 counts from the box and not from
    // the panel.
    SizeRow(SpeedButton5, SpeedButton6, SpeedButton7, SpeedButton8, StaticText3, UpDown2, 15);
  }
  y += kSizeGroup + 3;
  Put(RadioGroup11, 3, y, 163, kTwoRowGroup + 2);
  y += kTwoRowGroup + 3;
  Put(RadioGroup3, 3, y, 163, kOneRowGroup + 2);
  y += kOneRowGroup + 3;
  Put(sbColorN, 106, y, 60, kButtonHeight);
  y += kButtonHeight + 1;
  Put(RadioGroup4, 3, y, 163, kTwoRowGroup + 2);
  // The second block at the foot of the panel.
  Put(Panel4, 4, 533 - 4 - 161, 161, 161);

  // Positions from here on are relative to Panel4, which is why they start again near 0.
  Put(CheckBox1, 6, 4, 150, 17);
  Label5.SetLeft(6);
  Label5.SetTop(23);
  // Four boxes of 37 with gaps of 2 start at 4, 43, 82 and 121 and end at 158, inside the 161 of
  // Panel4.
  x = 4;
  for (cl::Edit* e : {&Edit11, &Edit12, &Edit13, &Edit14}) {
    Put(*e, x, 37, 37, kEditHeight + 1);
    x += 39;
  }
  y = 37 + kEditHeight + 3;
  Put(Button14, 3, y, 73, kButtonHeight + 1);
  Put(Button17, 78, y, 39, kButtonHeight + 1);
  Put(Button20, 119, y, 39, kButtonHeight + 1);
  y += kButtonHeight + 3;
  Label6.SetLeft(6);
  Label6.SetTop(y);
  y += Label6.Height() + 1;
  Put(TrackBar9, 3, y, 155, kTrackHeight + 2);
  y += kTrackHeight + 3;
  Label7.SetLeft(6);
  Label7.SetTop(y);
  y += Label7.Height() + 1;
  Put(TrackBar10, 3, y, 77, kTrackHeight + 2);
  Put(TrackBar11, 81, y, 77, kTrackHeight + 2);
}

void TControlForm::LayOutDatePanel() {
  PlaceLabel(Label11, 6, 3, 14);
  // The three lambdas below share this y by reference and advance it, so the order of the calls is
  // the order of the rows from top to bottom.
  int y = 18;
  // A label with an edit box or a track bar beside it.
  auto row = [&y](cl::Label& label, cl::Window& control, int left, int width, int height) {
    PlaceLabel(label, 6, y, height);
    Put(control, left, y, width, height);
    y += height + 1;
  };
  // A label with a track bar under it.
  auto under = [&y](cl::Label& label, cl::TrackBar& bar) {
    label.SetLeft(6);
    label.SetTop(y);
    // The label's own height decides where the bar starts, so the row adapts to the font.
    y += label.Height();
    Put(bar, 3, y, 163, kTrackHeight);
    y += kTrackHeight + 1;
  };
  auto buttons = [&y](cl::Button& font, cl::Button& bigger, cl::Button& smaller) {
    Put(font, 3, y, 75, kButtonHeight);
    Put(bigger, 80, y, 42, kButtonHeight);
    Put(smaller, 124, y, 42, kButtonHeight);
    y += kButtonHeight + 1;
  };
  row(Label26, Edit5, 92, 74, kEditHeight);
  row(Label27, Edit8, 92, 74, kEditHeight);
  buttons(Button4, Button5, Button6);
  under(Label14, TrackBar2);
  under(Label15, TrackBar5);
  // This row holds three buttons beside its label, which fits none of the lambdas, so y is
  // advanced by hand.
  PlaceLabel(Label28, 6, y, kButtonHeight);
  Put(Button7, 46, y, 72, kButtonHeight);
  Put(Button18, 120, y, 22, kButtonHeight);
  Put(Button19, 144, y, 22, kButtonHeight);
  y += kButtonHeight + 1;
  row(Label17, TrackBar3, 84, 82, kTrackHeight);
  Put(RadioGroup5, 3, y, 163, kOneRowGroup);
  // Must follow Put, since the room to share out comes from the group's width.
  FitItems(RadioGroup5);
  y += kOneRowGroup + 1;
  row(Label18, Edit7, 92, 46, kEditHeight);
  Put(CheckBoxNZ, 6, y, 150, 16);
  y += 17;
  row(Label19, Edit6, 92, 74, kEditHeight);
  buttons(Button8, Button9, Button10);
  under(Label20, TrackBar4);
  row(Label21, Edit9, 104, 62, kEditHeight);
  row(Label22, TrackBar6, 92, 74, kTrackHeight);
  row(Label23, TrackBar7, 92, 74, kTrackHeight);
  row(Label24, Edit10, 92, 74, kEditHeight);
  row(Label25, TrackBar8, 92, 74, kTrackHeight);
  Put(GroupBox1, 3, y, 163, kSizeGroup);
  {
    SizeRow(SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, StaticText2, UpDown1, 14);
  }
  y += kSizeGroup + 1;
  // The group ends at 145, which leaves the strip from 146 to 166 for the colour button beside it.
  Put(RadioGroup8, 3, y, 142, kOneRowGroup);  // room for 赤 黒 青 他 with a gap each
  FitItems(RadioGroup8);
  Put(sbColorD, 146, y + 7, 20, kButtonHeight);
  y += kOneRowGroup + 1;
  Put(RadioGroup6, 3, y, 163, kOneRowGroup);
  PlaceItems(RadioGroup6, {8, 54, 88, 122});
  y += kOneRowGroup + 1;
  Put(RadioGroup10, 3, y, 163, kTwoRowGroup);
}

// Each lambda captures the form, which owns the controls as members, so the handlers do not
// outlive it. Where several controls share one handler, the sender passed on tells them apart.
void TControlForm::Wire() {
  Edit1.OnChange = [this](cl::Object& s) { Edit1Change(s); };
  Edit2.OnChange = [this](cl::Object& s) { Edit2Change(s); };
  Edit3.OnChange = [this](cl::Object& s) { Edit3Change(s); };
  Edit4.OnChange = [this](cl::Object& s) { Edit4Change(s); };
  Button1.OnClick = [this](cl::Object& s) { Button1Click(s); };
  Button2.OnClick = [this](cl::Object& s) { Button2Click(s); };
  Button3.OnClick = [this](cl::Object& s) { Button3Click(s); };
  TrackBar1.OnChange = [this](cl::Object& s) { TrackBar1Change(s); };
  tbX.OnChange = [this](cl::Object& s) { tbXChange(s); };
  tbY.OnChange = [this](cl::Object& s) { tbYChange(s); };
  RadioGroup1.OnClick = [this](cl::Object& s) { RadioGroup1Click(s); };
  for (cl::SpeedButton* b : {&SpeedButton5, &SpeedButton6, &SpeedButton7, &SpeedButton8})
    b->OnClick = [this](cl::Object& s) { RadioGroup2Click(s); };
  UpDown2.OnClick = [this](cl::Object& s, cl::UDButton b) { UpDown2Click(s, b); };
  RadioGroup11.OnClick = [this](cl::Object& s) { RadioGroup11Click(s); };
  RadioGroup3.OnClick = [this](cl::Object& s) { RadioGroup3Click(s); };
  sbColorN.OnClick = [this](cl::Object& s) { sbColorNClick(s); };
  RadioGroup4.OnClick = [this](cl::Object& s) { RadioGroup4Click(s); };
  CheckBox1.OnClick = [this](cl::Object& s) { CheckBox1Click(s); };
  Edit11.OnChange = [this](cl::Object& s) { Edit11Change(s); };
  Edit12.OnChange = [this](cl::Object& s) { Edit12Change(s); };
  Edit13.OnChange = [this](cl::Object& s) { Edit13Change(s); };
  Edit14.OnChange = [this](cl::Object& s) { Edit14Change(s); };
  Button14.OnClick = [this](cl::Object& s) { Button14Click(s); };
  Button17.OnClick = [this](cl::Object& s) { Button17Click(s); };
  Button20.OnClick = [this](cl::Object& s) { Button20Click(s); };
  TrackBar9.OnChange = [this](cl::Object& s) { TrackBar9Change(s); };
  TrackBar10.OnChange = [this](cl::Object& s) { TrackBar10Change(s); };
  TrackBar11.OnChange = [this](cl::Object& s) { TrackBar11Change(s); };

  Edit5.OnChange = [this](cl::Object& s) { Edit5Change(s); };
  // Both upper text boxes go to Edit5Change; Edit7 and Edit9 share Edit7Change in the same way.
  Edit8.OnChange = [this](cl::Object& s) { Edit5Change(s); };
  Edit6.OnChange = [this](cl::Object& s) { Edit6Change(s); };
  Edit7.OnChange = [this](cl::Object& s) { Edit7Change(s); };
  Edit9.OnChange = [this](cl::Object& s) { Edit7Change(s); };
  Edit10.OnChange = [this](cl::Object& s) { Edit10Change(s); };
  Button4.OnClick = [this](cl::Object& s) { Button4Click(s); };
  Button5.OnClick = [this](cl::Object& s) { Button5Click(s); };
  Button6.OnClick = [this](cl::Object& s) { Button6Click(s); };
  Button7.OnClick = [this](cl::Object& s) { Button7Click(s); };
  Button18.OnClick = [this](cl::Object& s) { Button18Click(s); };
  Button19.OnClick = [this](cl::Object& s) { Button19Click(s); };
  Button8.OnClick = [this](cl::Object& s) { Button8Click(s); };
  Button9.OnClick = [this](cl::Object& s) { Button9Click(s); };
  Button10.OnClick = [this](cl::Object& s) { Button10Click(s); };
  TrackBar2.OnChange = [this](cl::Object& s) { TrackBar2Change(s); };
  // Shares the handler of TrackBar2, the other height bar of the upper texts. TrackBar4, TrackBar6
  // and TrackBar7 likewise share TrackBar4Change.
  TrackBar5.OnChange = [this](cl::Object& s) { TrackBar2Change(s); };
  TrackBar3.OnChange = [this](cl::Object& s) { TrackBar3Change(s); };
  TrackBar4.OnChange = [this](cl::Object& s) { TrackBar4Change(s); };
  TrackBar6.OnChange = [this](cl::Object& s) { TrackBar4Change(s); };
  TrackBar7.OnChange = [this](cl::Object& s) { TrackBar4Change(s); };
  TrackBar8.OnChange = [this](cl::Object& s) { TrackBar8Change(s); };
  RadioGroup5.OnClick = [this](cl::Object& s) { RadioGroup5Click(s); };
  CheckBoxNZ.OnClick = [this](cl::Object& s) { CheckBoxNZClick(s); };
  for (cl::SpeedButton* b : {&SpeedButton1, &SpeedButton2, &SpeedButton3, &SpeedButton4})
    b->OnClick = [this](cl::Object& s) { RadioGroup7Click(s); };
  UpDown1.OnClick = [this](cl::Object& s, cl::UDButton b) { UpDown1Click(s, b); };
  RadioGroup8.OnClick = [this](cl::Object& s) { RadioGroup8Click(s); };
  sbColorD.OnClick = [this](cl::Object& s) { sbColorDClick(s); };
  RadioGroup6.OnClick = [this](cl::Object& s) { RadioGroup6Click(s); };
  RadioGroup10.OnClick = [this](cl::Object& s) { RadioGroup10Click(s); };

  RadioGroup9.OnClick = [this](cl::Object& s) { RadioGroup9Click(s); };
  Button11.OnClick = [this](cl::Object& s) { Button11Click(s); };
  Button12.OnClick = [this](cl::Object& s) { Button12Click(s); };
  Button15.OnClick = [this](cl::Object& s) { Button15Click(s); };
  Button16.OnClick = [this](cl::Object& s) { Button16Click(s); };
  Button13.OnClick = [this](cl::Object& s) { Button13Click(s); };
  btUndo.OnClick = [this](cl::Object& s) { btUndoClick(s); };
}

// ---- frame ----

void TControlForm::UpdateControlPanel(TMDIChild& window) {
  cl::Panel* shown;
  switch (window.Kind) {
    case KindName: shown = &Panel1; break;
    case KindDate: shown = &Panel2; break;
    case KindBitmap: shown = &Panel3; break;
    // A window of another kind leaves the palette as it stands, with its panel, size and contents.
    default: return;
  }
  Panel1.SetVisible(shown == &Panel1);
  Panel2.SetVisible(shown == &Panel2);
  Panel3.SetVisible(shown == &Panel3);
  // The constructor set the panels side by side, so the shown one is brought into the corner here.
  shown->SetTop(2);
  shown->SetLeft(2);
  // A margin of 2 pixels on each side: Panel1 with 169 by 533 gives a client area of 173 by 537.
  SetClientWidth(shown->Width() + 4);
  SetClientHeight(shown->Height() + 4);
  if (window.Kind == KindName)
    ShowNameSettings(window);
  else if (window.Kind == KindDate)
    ShowDateSettings(window);
  else if (window.Kind == KindBitmap) {
    // The window fills the bitmap panel itself; only the undo button is set from here, so that it
    // is enabled just while the window has something to undo.
    window.ShowBitmapSettings();
    btUndo.SetEnabled(window.HasUndo);
  }
}

// Collapsed, the palette is smaller than Windows' smallest captioned window; the palette's
// sizes are set by code only (its border is fixed), so no minimum applies.
LRESULT TControlForm::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  // The base class goes first, so that the minimum size written below is the last word and is not
  // replaced by its answer.
  LRESULT result = Form::HandleMessage(message, w, l);
  if (message == WM_GETMINMAXINFO) {
    auto* info = reinterpret_cast<MINMAXINFO*>(l);
    info->ptMinTrackSize.x = 0;
    info->ptMinTrackSize.y = 0;
  }
  return result;
}

void TControlForm::Collapse() {
  // The three panels are equally wide, so Panel1 gives the right width whichever is shown. The
  // next UpdateControlPanel for one of the three kinds restores the full size.
  SetClientWidth(Panel1.Width() + 4);
  SetClientHeight(2);
}

// A handler must test the result for null before it writes. Filling a panel sets controls and can
// raise their change events; while Updating is set those find no document, so half-filled controls
// are not written back into the records.
TSealDocument* TControlForm::Editable() const {
  if (!ChildForm) return nullptr;
  TSealDocument& doc = *ChildForm;
  return doc.Updating ? nullptr : &doc;
}

std::string TControlForm::NameSizeText() const {
  // Item 0 uses the scale of the name seal; another item, or no selection, uses that of the date
  // seal. The same spinner position therefore reads differently after the resolution is switched.
  return SizeText(UpDown2.Position(), RadioGroup11.ItemIndex() == 0 ? kNameScale : kDateScale);
}

// The date panel has no resolution group, so its scale is fixed.
std::string TControlForm::DateSizeText() const { return SizeText(UpDown1.Position(), kDateScale); }

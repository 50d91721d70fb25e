// The palette's name-seal panel: showing a name seal's settings and the panel's handlers.

#include "Control.h"

#include <climits>
#include <cstdint>

#include "ChildWin.h"

#include "ControlPanels.h"

using namespace palette;

// ---- name panel ----

void TControlForm::ShowNameSettings(TMDIChild& window) {
  const TNameStamp& n = window.NameStamp;
  const TNameStampEx& x = window.NameStampEx;
  // Handlers fired by the assignments below must not write back while the panel holds a mixture of
  // old and new settings, hence the updating mark for the whole fill.
  FlagScope filling(window.Updating);
  Edit1.SetText(FieldText(n.Text1));
  Edit2.SetText(FieldText(n.Text2));
  Edit3.SetText(FieldText(n.Text3));
  Edit4.SetText(FieldText(n.Text4));
  TrackBar1.SetPosition(n.TextSpace);
  // Only the widths 6, 5, 4 and 3 have an item. For another width the group goes on showing its
  // previous selection.
  if (LineWidthItem(n.LineWidth) >= 0) RadioGroup1.SetItemIndex(LineWidthItem(n.LineWidth));
  RadioGroup11.SetItemIndex(n.Resolution);
  UpDown2.SetPosition(n.StampSize);
  // Taken after the spinner has moved, so that the read-out belongs to this window's size.
  StaticText3.SetCaption(NameSizeText());
  RadioGroup3.SetItemIndex(ColorItem(n.StampColor));
  ColorDialog1.Color = static_cast<COLORREF>(n.StampColor);
  // Maps the stored parameter back to its item, the reverse of the table in RadioGroup4Click. A
  // value outside the four leaves the selection alone, so a new shape has to be added in both
  // places.
  switch (n.CircleParameter) {
    case 100: RadioGroup4.SetItemIndex(0); break;
    case 80: RadioGroup4.SetItemIndex(1); break;
    case 60: RadioGroup4.SetItemIndex(2); break;
    case 0: RadioGroup4.SetItemIndex(3); break;
    default: break;
  }
  // The size buttons continue from this working font, so it has to follow the window now shown.
  SetWorkingFont(FontDialog1, FieldText(n.FontName), n.FontSize, n.FontStyle);
  tbX.SetPosition(n.OffsetX);
  tbY.SetPosition(n.OffsetY);
  // The Ex fields are filled even when UseNameEX is zero, so their texts and font are visible
  // before the box is ticked.
  CheckBox1.SetChecked(x.UseNameEX != 0);
  Edit11.SetText(FieldText(x.ExText1));
  Edit12.SetText(FieldText(x.ExText2));
  Edit13.SetText(FieldText(x.ExText3));
  Edit14.SetText(FieldText(x.ExText4));
  TrackBar9.SetPosition(x.ExTextSpace);
  // The Ex texts have a working font of their own, so changing their face or size leaves
  // FontDialog1 alone.
  SetWorkingFont(FontDialog5, FieldText(x.ExFontName), x.ExFontSize, x.ExFontStyle);
  TrackBar10.SetPosition(x.ExOffsetX);
  TrackBar11.SetPosition(x.ExOffsetY);
}

// Each text field has its own handler in this panel, so no sender test is needed. The record is
// updated before the redraw, and the seal follows every change of the text.
void TControlForm::Edit1Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    SetFieldText(d->NameStamp.Text1, Edit1.Text());
    d->DrawNameStamp();
  }
}

void TControlForm::Edit2Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    SetFieldText(d->NameStamp.Text2, Edit2.Text());
    d->DrawNameStamp();
  }
}

void TControlForm::Edit3Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    SetFieldText(d->NameStamp.Text3, Edit3.Text());
    d->DrawNameStamp();
  }
}

void TControlForm::Edit4Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    SetFieldText(d->NameStamp.Text4, Edit4.Text());
    d->DrawNameStamp();
  }
}

void TControlForm::Button1Click(cl::Object&) {
  TSealDocument* target = ChildForm;
  if (!target) return;
  // The lambda compares the palette's present window with the one remembered above. If they differ
  // when the dialog closes, PickFont refuses the choice and neither window's record is changed.
  if (!PickFont(FontDialog1, [&] { return ChildForm == target; })) return;
  TSealDocument& d = *target;
  SetFieldText(d.NameStamp.FontName, FontDialog1.FaceName);
  d.NameStamp.FontSize = FontDialog1.Size;
  // The dialog's style set is packed into the record's byte by StyleBits; SetWorkingFont takes
  // that byte when the settings are shown again.
  d.NameStamp.FontStyle = StyleBits(FontDialog1.Style);
  d.DrawNameStamp();
}

void TControlForm::Button2Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    // Steps the working font first and copies the result to the record, so repeated clicks
    // accumulate: 20, 21, 22. Grown keeps the size within an int32 and sets no smaller limit.
    FontDialog1.Size = Grown(FontDialog1.Size, 1);
    d->NameStamp.FontSize = FontDialog1.Size;
    d->DrawNameStamp();
  }
}

void TControlForm::Button3Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    FontDialog1.Size = Grown(FontDialog1.Size, -1);
    d->NameStamp.FontSize = FontDialog1.Size;
    d->DrawNameStamp();
  }
}

void TControlForm::TrackBar1Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    d->NameStamp.TextSpace = TrackBar1.Position();
    d->DrawNameStamp();
  }
}

void TControlForm::tbXChange(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    // The offset is stored exactly as the bar reports it; ShowNameSettings puts the same number
    // back without conversion.
    d->NameStamp.OffsetX = tbX.Position();
    d->DrawNameStamp();
  }
}

void TControlForm::tbYChange(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    d->NameStamp.OffsetY = tbY.Position();
    d->DrawNameStamp();
  }
}

void TControlForm::RadioGroup1Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    int item = RadioGroup1.ItemIndex();
    // Subtracting from 6 turns the item into the frame width: item 1 gives 5. Without the range
    // check an empty selection, -1, would store 7.
    if (item >= 0 && item <= 3) d->NameStamp.LineWidth = 6 - item;
    d->DrawNameStamp();
  }
}

void TControlForm::RadioGroup2Click(cl::Object& sender) {
  if (TSealDocument* d = Editable()) {
    // Speed buttons 5 to 8 set the spinner to a preset size. From any other sender the handler
    // just stores the position the spinner already has.
    if (&sender == &SpeedButton5)
      UpDown2.SetPosition(143);
    else if (&sender == &SpeedButton6)
      UpDown2.SetPosition(130);
    else if (&sender == &SpeedButton7)
      UpDown2.SetPosition(117);
    else if (&sender == &SpeedButton8)
      UpDown2.SetPosition(104);
    d->NameStamp.StampSize = UpDown2.Position();
    d->DrawNameStamp();
    // The caption comes last, when the spinner already holds the new size.
    StaticText3.SetCaption(NameSizeText());
  }
}

void TControlForm::UpDown2Click(cl::Object&, cl::UDButton) {
  if (TSealDocument* d = Editable()) {
    // The button argument is ignored, since the new position is read from the spinner whichever
    // arrow was pressed.
    d->NameStamp.StampSize = UpDown2.Position();
    d->DrawNameStamp();
    StaticText3.SetCaption(NameSizeText());
  }
}

// The drawing does not use the scale, and the read-out keeps its value until the next size
// change or fill.
void TControlForm::RadioGroup11Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    int item = RadioGroup11.ItemIndex();
    // An empty selection is not stored, so Resolution keeps its last value.
    if (item >= 0) d->NameStamp.Resolution = item;
  }
}

void TControlForm::RadioGroup3Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    std::int32_t color;
    // For 他 and for an empty selection ItemColor returns false without a colour, and StampColor
    // must not be touched then.
    if (ItemColor(RadioGroup3.ItemIndex(), color)) d->NameStamp.StampColor = color;
    d->DrawNameStamp();
  }
}

void TControlForm::sbColorNClick(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    cl::ColorDialog chosen = ColorDialog1;
    chosen.Color = static_cast<COLORREF>(d->NameStamp.StampColor);
    // A cancelled dialog, or a palette that has meanwhile moved to another window, ends here
    // before the working dialog, the radio group or the record has changed.
    if (!cl::UI().ExecuteColor(chosen) || ChildForm != d) return;  // for the window it was opened for
    ColorDialog1 = chosen;
    // The group shows 他 even if the dialog returned one of the fixed colours. The next fill goes
    // through ColorItem, which then selects the item of that colour.
    RadioGroup3.SetItemIndex(3);
    d->NameStamp.StampColor = static_cast<std::int32_t>(chosen.Color);
    d->DrawNameStamp();
  }
}

void TControlForm::RadioGroup4Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    // Indexed by the item, so the order must match the cases in ShowNameSettings: item 1 stores
    // 80, which is shown as item 1 again.
    static const std::int32_t shapes[] = {100, 80, 60, 0};
    int item = RadioGroup4.ItemIndex();
    if (item >= 0 && item <= 3) d->NameStamp.CircleParameter = shapes[item];
    d->DrawNameStamp();
  }
}

void TControlForm::CheckBox1Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    // Only the flag changes; the Ex texts, font and offsets stay in the record, so ticking the box
    // again brings the same settings back.
    d->NameStampEx.UseNameEX = CheckBox1.Checked() ? 1 : 0;
    d->DrawNameStamp();
  }
}

void TControlForm::Edit11Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    SetFieldText(d->NameStampEx.ExText1, Edit11.Text());
    d->DrawNameStamp();
  }
}

void TControlForm::Edit12Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    SetFieldText(d->NameStampEx.ExText2, Edit12.Text());
    d->DrawNameStamp();
  }
}

void TControlForm::Edit13Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    SetFieldText(d->NameStampEx.ExText3, Edit13.Text());
    d->DrawNameStamp();
  }
}

void TControlForm::Edit14Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    SetFieldText(d->NameStampEx.ExText4, Edit14.Text());
    d->DrawNameStamp();
  }
}

void TControlForm::Button14Click(cl::Object&) {
  TSealDocument* target = ChildForm;
  if (!target) return;
  // Works like Button1Click but on the Ex font, with the same check that the palette still edits
  // the window the dialog was opened for.
  if (!PickFont(FontDialog5, [&] { return ChildForm == target; })) return;
  TSealDocument& d = *target;
  SetFieldText(d.NameStampEx.ExFontName, FontDialog5.FaceName);
  d.NameStampEx.ExFontSize = FontDialog5.Size;
  d.NameStampEx.ExFontStyle = StyleBits(FontDialog5.Style);
  d.DrawNameStamp();
}

void TControlForm::Button17Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    // The Ex size is stepped on FontDialog5 and then copied, so it grows independently of the main
    // text's size.
    FontDialog5.Size = Grown(FontDialog5.Size, 1);
    d->NameStampEx.ExFontSize = FontDialog5.Size;
    d->DrawNameStamp();
  }
}

void TControlForm::Button20Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    FontDialog5.Size = Grown(FontDialog5.Size, -1);
    d->NameStampEx.ExFontSize = FontDialog5.Size;
    d->DrawNameStamp();
  }
}

void TControlForm::TrackBar9Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    d->NameStampEx.ExTextSpace = TrackBar9.Position();
    d->DrawNameStamp();
  }
}

void TControlForm::TrackBar10Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    // The Ex offsets are separate from OffsetX and OffsetY, so moving this bar leaves the main
    // offsets unchanged.
    d->NameStampEx.ExOffsetX = TrackBar10.Position();
    d->DrawNameStamp();
  }
}

void TControlForm::TrackBar11Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    d->NameStampEx.ExOffsetY = TrackBar11.Position();
    d->DrawNameStamp();
  }
}

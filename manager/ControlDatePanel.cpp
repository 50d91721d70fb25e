// The palette's date-seal panel: showing a date seal's settings and the panel's handlers.

#include "Control.h"

#include <climits>
#include <cstdint>

#include "ChildWin.h"

#include "ControlPanels.h"

using namespace palette;

// ---- date panel ----

void TControlForm::ShowDateSettings(TMDIChild& window) {
  const TDateStamp& s = window.DateStamp;
  const TDateStampEx& x = window.DateStampEx;
  // Filling the controls can fire their change handlers, so the window is marked as updating until
  // this method returns. Without the mark a handler could write half-filled controls back into the
  // record.
  FlagScope filling(window.Updating);
  Edit5.SetText(FieldText(s.Text1));
  Edit6.SetText(FieldText(s.Text2));
  // The three dialogs serve as working fonts for the U, M and L texts. The size buttons step from
  // them, so they must be reloaded whenever another window's settings are shown.
  SetWorkingFont(FontDialog2, FieldText(s.FontNameU), s.FontSizeU, s.FontStyleU);
  SetWorkingFont(FontDialog3, FieldText(s.FontNameM), s.FontSizeM, s.FontStyleM);
  SetWorkingFont(FontDialog4, FieldText(s.FontNameL), s.FontSizeL, s.FontStyleL);
  UpDown1.SetPosition(s.StampSize);
  // The caption is made after the spinner has taken the record's size, so that both show the same
  // seal.
  StaticText2.SetCaption(DateSizeText());
  RadioGroup8.SetItemIndex(ColorItem(s.StampColor));
  // The dialog gets the exact colour, since the radio group can only say 他 for a colour outside
  // its three fixed ones.
  ColorDialog2.Color = static_cast<COLORREF>(s.StampColor);
  // A width outside 3 to 6 has no item, and the group then keeps its earlier selection.
  if (LineWidthItem(s.LineWidth) >= 0) RadioGroup6.SetItemIndex(LineWidthItem(s.LineWidth));
  RadioGroup10.SetItemIndex(s.TwinRing);
  TrackBar3.SetPosition(s.SpaceM);
  TrackBar2.SetPosition(s.PositionU);
  TrackBar4.SetPosition(s.PositionL);
  // A value outside 0 to 2 leaves the group as it was.
  if (s.Years >= 0 && s.Years <= 2) RadioGroup5.SetItemIndex(s.Years);
  Edit7.SetText(FieldText(s.Header));
  Edit8.SetText(FieldText(x.Text3));
  TrackBar5.SetPosition(x.U_T2Space);
  Edit9.SetText(FieldText(x.Text4));
  TrackBar6.SetPosition(x.L_T2FontSize);
  TrackBar7.SetPosition(x.L_T2Space);
  Edit10.SetText(FieldText(x.Text5));
  TrackBar8.SetPosition(x.L_T3Space);
  CheckBoxNZ.SetChecked(x.DateNZ != 0);
}

// Serves two edit fields and tells them apart by the sender's address: Edit5 goes to Text1, and
// any other sender stores Edit8 in Text3. A further control wired to this handler would need its
// own branch.
void TControlForm::Edit5Change(cl::Object& sender) {
  if (TSealDocument* d = Editable()) {
    if (&sender == &Edit5)
      SetFieldText(d->DateStamp.Text1, Edit5.Text());
    else
      SetFieldText(d->DateStampEx.Text3, Edit8.Text());
    d->DrawDateStamp();
  }
}

void TControlForm::Edit6Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    SetFieldText(d->DateStamp.Text2, Edit6.Text());
    d->DrawDateStamp();
  }
}

// Shared in the same way: Edit7 fills Header, and any other sender stores Edit9 in Text4.
void TControlForm::Edit7Change(cl::Object& sender) {
  if (TSealDocument* d = Editable()) {
    if (&sender == &Edit7)
      SetFieldText(d->DateStamp.Header, Edit7.Text());
    else
      SetFieldText(d->DateStampEx.Text4, Edit9.Text());
    d->DrawDateStamp();
  }
}

void TControlForm::Edit10Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    SetFieldText(d->DateStampEx.Text5, Edit10.Text());
    d->DrawDateStamp();
  }
}

// The window is remembered before the dialog opens, because the palette may have moved to another
// one by the time it closes. The predicate lets PickFont drop the choice in that case, and on
// cancel the record also stays untouched.
void TControlForm::Button4Click(cl::Object&) {
  TSealDocument* target = ChildForm;
  if (!target) return;
  if (!PickFont(FontDialog2, [&] { return ChildForm == target; })) return;
  TSealDocument& d = *target;
  // Face, size and style are stored together from the working font, so the record and the dialog
  // agree before the redraw.
  SetFieldText(d.DateStamp.FontNameU, FontDialog2.FaceName);
  d.DateStamp.FontSizeU = FontDialog2.Size;
  d.DateStamp.FontStyleU = StyleBits(FontDialog2.Style);
  d.DrawDateStamp();
}

void TControlForm::Button5Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    // The step starts from the working font, not from the record, and the result goes to both: 12
    // becomes 13 in each. This relies on ShowDateSettings having loaded the font of the current
    // window.
    FontDialog2.Size = Grown(FontDialog2.Size, 1);
    d->DateStamp.FontSizeU = FontDialog2.Size;
    d->DrawDateStamp();
  }
}

void TControlForm::Button6Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    FontDialog2.Size = Grown(FontDialog2.Size, -1);
    d->DateStamp.FontSizeU = FontDialog2.Size;
    d->DrawDateStamp();
  }
}

void TControlForm::Button7Click(cl::Object&) {
  TSealDocument* target = ChildForm;
  if (!target) return;
  // Same course as Button4Click, for the M text and its own working font.
  if (!PickFont(FontDialog3, [&] { return ChildForm == target; })) return;
  TSealDocument& d = *target;
  SetFieldText(d.DateStamp.FontNameM, FontDialog3.FaceName);
  d.DateStamp.FontSizeM = FontDialog3.Size;
  d.DateStamp.FontStyleM = StyleBits(FontDialog3.Style);
  d.DrawDateStamp();
}

void TControlForm::Button18Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    FontDialog3.Size = Grown(FontDialog3.Size, 1);
    d->DateStamp.FontSizeM = FontDialog3.Size;
    d->DrawDateStamp();
  }
}

void TControlForm::Button19Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    FontDialog3.Size = Grown(FontDialog3.Size, -1);
    d->DateStamp.FontSizeM = FontDialog3.Size;
    d->DrawDateStamp();
  }
}

void TControlForm::Button8Click(cl::Object&) {
  TSealDocument* target = ChildForm;
  if (!target) return;
  // The L text follows the same course with FontDialog4.
  if (!PickFont(FontDialog4, [&] { return ChildForm == target; })) return;
  TSealDocument& d = *target;
  SetFieldText(d.DateStamp.FontNameL, FontDialog4.FaceName);
  d.DateStamp.FontSizeL = FontDialog4.Size;
  d.DateStamp.FontStyleL = StyleBits(FontDialog4.Style);
  d.DrawDateStamp();
}

void TControlForm::Button9Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    FontDialog4.Size = Grown(FontDialog4.Size, 1);
    d->DateStamp.FontSizeL = FontDialog4.Size;
    d->DrawDateStamp();
  }
}

void TControlForm::Button10Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    FontDialog4.Size = Grown(FontDialog4.Size, -1);
    d->DateStamp.FontSizeL = FontDialog4.Size;
    d->DrawDateStamp();
  }
}

// Whichever of the two upper bars moved, both are stored.
void TControlForm::TrackBar2Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    d->DateStamp.PositionU = TrackBar2.Position();
    d->DateStampEx.U_T2Space = TrackBar5.Position();
    d->DrawDateStamp();
  }
}

void TControlForm::TrackBar3Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    d->DateStamp.SpaceM = TrackBar3.Position();
    d->DrawDateStamp();
  }
}

// Whichever of the three lower bars moved, all three are stored.
void TControlForm::TrackBar4Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    d->DateStamp.PositionL = TrackBar4.Position();
    d->DateStampEx.L_T2FontSize = TrackBar6.Position();
    d->DateStampEx.L_T2Space = TrackBar7.Position();
    d->DrawDateStamp();
  }
}

void TControlForm::TrackBar8Change(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    d->DateStampEx.L_T3Space = TrackBar8.Position();
    d->DrawDateStamp();
  }
}

void TControlForm::RadioGroup5Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    int item = RadioGroup5.ItemIndex();
    // With no item selected the index is negative; the stored value then stays, though the seal is
    // still redrawn.
    if (item >= 0 && item <= 2) d->DateStamp.Years = item;
    d->DrawDateStamp();
  }
}

void TControlForm::CheckBoxNZClick(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    d->DateStampEx.DateNZ = CheckBoxNZ.Checked() ? 1 : 0;
    d->DrawDateStamp();
  }
}

void TControlForm::RadioGroup7Click(cl::Object& sender) {
  if (TSealDocument* d = Editable()) {
    // The four speed buttons are size presets that first move the spinner. Any other sender leaves
    // it alone, and its present position is stored.
    if (&sender == &SpeedButton1)
      UpDown1.SetPosition(145);
    else if (&sender == &SpeedButton2)
      UpDown1.SetPosition(130);
    else if (&sender == &SpeedButton3)
      UpDown1.SetPosition(115);
    else if (&sender == &SpeedButton4)
      UpDown1.SetPosition(99);
    // The size is read back from the spinner instead of taken from the preset, so that record,
    // spinner and read-out share one value.
    d->DateStamp.StampSize = UpDown1.Position();
    d->DrawDateStamp();
    StaticText2.SetCaption(DateSizeText());
  }
}

void TControlForm::UpDown1Click(cl::Object&, cl::UDButton) {
  if (TSealDocument* d = Editable()) {
    d->DateStamp.StampSize = UpDown1.Position();
    d->DrawDateStamp();
    StaticText2.SetCaption(DateSizeText());
  }
}

void TControlForm::RadioGroup8Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    std::int32_t color;
    // ItemColor fills color only when it returns true. For 他 or no selection the record keeps its
    // colour, so choosing 他 by itself does not alter the seal.
    if (ItemColor(RadioGroup8.ItemIndex(), color)) d->DateStamp.StampColor = color;
    d->DrawDateStamp();
  }
}

void TControlForm::sbColorDClick(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    // The dialog runs on a copy that starts from the seal's current colour. ColorDialog2 is
    // replaced only once the choice is accepted, so a cancel leaves it as it was.
    cl::ColorDialog chosen = ColorDialog2;
    chosen.Color = static_cast<COLORREF>(d->DateStamp.StampColor);
    if (!cl::UI().ExecuteColor(chosen) || ChildForm != d) return;  // for the window it was opened for
    ColorDialog2 = chosen;
    // Item 3 is 他. Should setting it fire RadioGroup8Click, that handler finds no fixed colour for
    // this item and leaves StampColor alone; the chosen colour is stored right after.
    RadioGroup8.SetItemIndex(3);
    d->DateStamp.StampColor = static_cast<std::int32_t>(chosen.Color);
    d->DrawDateStamp();
  }
}

void TControlForm::RadioGroup6Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    int item = RadioGroup6.ItemIndex();
    // Items run from thickest to thinnest: item 0 stores 6 and item 3 stores 3. This is the
    // inverse of LineWidthItem, and the two must change together.
    if (item >= 0 && item <= 3) d->DateStamp.LineWidth = 6 - item;
    d->DrawDateStamp();
  }
}

void TControlForm::RadioGroup10Click(cl::Object&) {
  if (TSealDocument* d = Editable()) {
    int item = RadioGroup10.ItemIndex();
    // The item index itself is the stored value, as ShowDateSettings expects, and a negative index
    // is not stored.
    if (item >= 0) d->DateStamp.TwinRing = item;
    d->DrawDateStamp();
  }
}

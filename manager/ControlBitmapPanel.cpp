// The palette's bitmap-seal panel: its layout and handlers.

#include "Control.h"

#include <algorithm>
#include <cstdint>

#include "ChildWin.h"
#include "ImgKit.h"
#include "fDither.h"
#include "fResize.h"

#include "ControlPanels.h"

using namespace palette;

// ---- bitmap panel ----

void TControlForm::LayOutBitmapPanel() {
  // Controls are placed from top to bottom with y as the running row top. The radio group starts
  // at 20 and is 43 + 4 = 47 high, so the next row begins at 20 + 49 = 69. A new row must advance
  // y by its own height plus a gap, or everything below it overlaps.
  cl::Font title = Font();
  title.Style = cl::FontUnderline;
  Label3.SetFont(title);
  cl::Font notice = Font();
  notice.Style = cl::FontBold;
  notice.Color = RGB(0, 0, 128);
  Label16.SetFont(notice);
  RadioGroup9.SetItems({"260ﾋﾟｸｾﾙ/cm ( =認印 )", "153ﾋﾟｸｾﾙ/cm ( =日付印 )"});
  StaticText1.SetAlignment(cl::Alignment::Center);
  MakeSunken(StaticText1);

  PlaceLabel(Label3, 6, 3, 14);
  int y = 20;
  Put(RadioGroup9, 3, y, 163, kTwoRowGroup + 4);
  FitColumn(RadioGroup9);
  y += kTwoRowGroup + 6;
  // This label is not sized here: its own height decides where the buttons below start, so the
  // bold font has to be set before this point.
  Label16.SetLeft(8);
  Label16.SetTop(y);
  y += Label16.Height() + 4;
  Put(Button11, 6, y, 76, kButtonHeight + 2);
  Put(Button12, 87, y, 76, kButtonHeight + 2);
  y += kButtonHeight + 7;
  Put(StaticText1, 90, y, 41, kEditHeight);
  PlaceLabel(Label12, 8, y, kEditHeight);
  PlaceLabel(Label13, 135, y, kEditHeight);
  y += kEditHeight + 6;
  Put(Button15, 6, y, 157, kButtonHeight + 2);
  y += kButtonHeight + 5;
  Put(Button16, 6, y, 76, kButtonHeight + 2);
  Put(Button13, 87, y, 76, kButtonHeight + 2);
  y += kButtonHeight + 5;
  Put(btUndo, 6, y, 157, kButtonHeight + 2);
}

std::string TControlForm::BitmapSizeText(int width) const {
  // Any selection other than item 0, including none, uses the date scale.
  const int scale = RadioGroup9.ItemIndex() == 0 ? kBitmapScaleName : kBitmapScaleDate;
  // One pixel is added to the width, and the factor 10 turns centimetres into millimetres. At 260
  // pixels per centimetre a width of 259 gives 260 / 260 * 10 = 10.00.
  const float value = static_cast<float>((static_cast<double>(width) + 1.0) / scale * 10.0);
  char text[64];
  std::snprintf(text, sizeof text, "%2.2f", static_cast<double>(value));
  return text;
}

TMDIChild* TControlForm::EditableWindow() const {
  // While Updating is set the window counts as not editable, so handlers that fire during a fill
  // do nothing. Callers must test for null.
  if (!ChildForm || ChildForm->Updating) return nullptr;
  return ChildForm;
}

void TControlForm::RadioGroup9Click(cl::Object&) {
  if (TMDIChild* w = EditableWindow()) {
    w->BmpResolution = RadioGroup9.ItemIndex();
    w->ShowBitmapSize();
  }
}

void TControlForm::StepSquare(int by) {
  TMDIChild* w = EditableWindow();
  if (!w) return;
  // The width alone stands for both sides, so the shape comes out square whatever its height was.
  // Its top left corner stays put while the right and bottom edges move.
  const int side = SquareWithinLimits(w->RectShape.Width() + by);
  w->RectShape.SetBounds(w->RectShape.Left(), w->RectShape.Top(), side, side);
  w->ShowBitmapSize();
}

void TControlForm::Button11Click(cl::Object&) { StepSquare(kSquareStep); }
void TControlForm::Button12Click(cl::Object&) { StepSquare(-kSquareStep); }

void TControlForm::Button15Click(cl::Object&) {
  TMDIChild* w = EditableWindow();
  if (!w) return;
  // The undo state is taken before the image handle is replaced, so it belongs to the uncut
  // picture.
  w->SaveUndo();
  // The cut works on a copy; the window always keeps a valid image, the copy when the cut
  // yields nothing.
  HGLOBAL source = ImgKitCopy(w->ImageHandle, "", "");
  if (!source) return;
  if (w->ImageHandle) ImgKitMemFree(w->ImageHandle);
  w->ImageHandle = source;
  const cl::Shape& square = w->RectShape;
  // The right and bottom edges are passed as inclusive pixels: a left of 10 and a width of 100
  // give a right edge of 109.
  HGLOBAL cut = ImgKitRectCut(source, "", "", square.Left(), square.Top(), square.Left() + square.Width() - 1,
                              square.Top() + square.Height() - 1);
  if (cut) {
    w->ImageHandle = cut;
    ImgKitMemFree(source);
  }
  ImgKitImageInfo(w->ImageHandle, &w->ImageInfo);
  w->FitToImage();
  w->ShowImage();
  w->ResetSelection();
}

void TControlForm::Button16Click(cl::Object&) {
  TMDIChild* w = EditableWindow();
  if (!w || !DitherForm) return;
  DitherForm->Prepare(*w);
  cl::UI().ShowModal(*DitherForm);
}

void TControlForm::Button13Click(cl::Object&) {
  TMDIChild* w = EditableWindow();
  if (!w || !ResizeForm) return;
  ResizeForm->Prepare(*w);
  cl::UI().ShowModal(*ResizeForm);
  // The information is read again however the dialog was closed, because its result is not looked
  // at here.
  ImgKitImageInfo(w->ImageHandle, &w->ImageInfo);
  w->FitToImage();
  w->ShowImage();
  w->ResetSelection();
}

void TControlForm::btUndoClick(cl::Object&) {
  if (TMDIChild* w = EditableWindow()) w->Undo();
}

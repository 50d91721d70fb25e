// Bitmap editing: the selection square, the undo step and the print scale of a bitmap seal.
#include "ChildWin.h"

#include <algorithm>

#include "Control.h"
#include "ImgKit.h"
#include "Main.h"

// ----- bitmap editing

// Limits of the selection square that the mouse and the size buttons keep.
const int kSquareMin = 100;
const int kSquareMax = 450;

// The bounds are inclusive: a side of 470 becomes 450, one of 60 becomes 100, and 450 stays as it
// is.
int SquareWithinLimits(int side) {
  if (side > kSquareMax) side = kSquareMax;
  if (side < kSquareMin) side = kSquareMin;
  return side;
}

void TMDIChild::ShowBitmapSettings() {
  if (!ControlForm) return;
  {
    // Choosing the item raises the palette's click handler, which must not write back.
    const bool was = Updating;
    Updating = true;
    ControlForm->RadioGroup9.SetItemIndex(BmpResolution);
    // Puts back the earlier value rather than false, so a caller that had Updating set keeps it
    // set.
    Updating = was;
  }
  ShowBitmapSize();
}

void TMDIChild::ShowBitmapSize() {
  if (ControlForm) ControlForm->StaticText1.SetCaption(ControlForm->BitmapSizeText(RectShape.Width()));
}

void TMDIChild::SaveUndo() {
  // The older copy goes before the new one is made. If the kit cannot copy the image, UndoHandle
  // is null and HasUndo false, so no undo step is left.
  if (HasUndo && UndoHandle) ImgKitMemFree(UndoHandle);
  UndoHandle = ImgKitCopy(ImageHandle, "", "");
  HasUndo = UndoHandle != nullptr;
  if (ControlForm && HasUndo) ControlForm->btUndo.SetEnabled(true);
}

void TMDIChild::Undo() {
  if (!HasUndo) return;
  // The window takes the undo copy itself when the kit cannot copy it.
  HGLOBAL restored = ImgKitCopy(UndoHandle, "", "");
  if (restored)
    ImgKitMemFree(UndoHandle);
  else
    restored = UndoHandle;
  if (ImageHandle) ImgKitMemFree(ImageHandle);
  ImageHandle = restored;
  // After a failed copy this is the same handle as ImageHandle, so it must be forgotten here or it
  // would be freed twice.
  UndoHandle = nullptr;
  HasUndo = false;
  // FitToImage and ShowImage read the size and colour type from ImageInfo, so it has to describe
  // the restored image first.
  ImgKitImageInfo(ImageHandle, &ImageInfo);
  BmpResolution = 0;
  FitToImage();
  ShowImage();
  ResetSelection();
  UpdateControlPanel();
  if (MainForm) MainForm->UpdateMenuItems(*MainForm);
}

void TMDIChild::RectShapeMouseDown(cl::Object&, cl::MouseButton button, unsigned, int x, int y) {
  POINT screen{x, y};
  ::ClientToScreen(Image1.Handle(), &screen);
  if (!Moving && button == cl::MouseButton::Left) {
    LastMouse = screen;
    // A move is measured from this start position, not from the last event: with the square at 40,
    // a press at screen x 300 and the mouse now at 325, the new left is 65.
    StartShapePos = POINT{RectShape.Left(), RectShape.Top()};
    Moving = true;
  } else if (!Resizing && button == cl::MouseButton::Right) {
    LastMouse = screen;
    StartShapePos = POINT{RectShape.Left(), RectShape.Top()};
    Resizing = true;
  }
}

// The button is not looked at, so releasing either one ends both a move and a resize.
void TMDIChild::RectShapeMouseUp(cl::Object&, cl::MouseButton, unsigned, int, int) {
  Moving = false;
  Resizing = false;
}

void TMDIChild::RectShapeMouseMove(cl::Object&, unsigned, int x, int y) {
  POINT s{x, y};
  ::ClientToScreen(Image1.Handle(), &s);
  const int clientWidth = ClientWidth(), clientHeight = ClientHeight();
  if (Moving) {
    const int width = RectShape.Width(), height = RectShape.Height();
    int left = StartShapePos.x + s.x - LastMouse.x;
    int top = StartShapePos.y + s.y - LastMouse.y;
    if (left < 0) left = 0;
    if (left + width > clientWidth) left = clientWidth - width;
    if (top < 0) top = 0;
    if (top + height > clientHeight) top = clientHeight - height;
    RectShape.SetBounds(left, top, width, height);
  } else if (Resizing) {
    const int left = RectShape.Left(), top = RectShape.Top();
    // Resizing adds the movement since the last event to the present width, which is why LastMouse
    // is renewed below.
    int width = SquareWithinLimits(RectShape.Width() + s.x - LastMouse.x);
    int height = width;
    // The client edge overrides the minimum: at left 330 in a client width of 400 the side becomes
    // 70. Both sides change together to keep the square.
    if (left + width > clientWidth) height = width = clientWidth - left;
    if (top + height > clientHeight) width = height = clientHeight - top;
    RectShape.SetBounds(left, top, width, height);
    LastMouse = s;
    ShowBitmapSize();
  }
}

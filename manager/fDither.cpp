/*
 * Reduces the colours of a seal window's image from a modal dialog. Prepare has to run before the
 * dialog is shown: it stores the window and enables the choices that suit the image's colour type.
 * OK turns the radio selections into a bit depth and two flags, then saves an undo copy, converts
 * the image and redraws the window. The centring helper also serves the resize dialog.
 */
#include "fDither.h"

#include "ChildWin.h"
#include "ImgKit.h"

TDitherForm* DitherForm = nullptr;

namespace {

const char kTitle[] = "霧音印影ＭＧＲ";
const char kMessage[] = "減色処理中";

// Items of RadioGroup1.
enum { k256Colours = 0, k16Colours = 1, kBlackWhite = 2 };

// An index outside the group's list is ignored, so the items set in the constructor and the enum
// may differ in length without a bad access.
void EnableItem(cl::RadioGroup& group, int item, bool enabled) {
  const auto& items = group.Controls();
  if (item >= 0 && std::size_t(item) < items.size()) items[std::size_t(item)]->SetEnabled(enabled);
}

}  // namespace

// With a main window at left 100, 800 wide, and a dialog 400 wide, the dialog goes to 100 + (800 -
// 400) / 2 = 300. A dialog wider than the main window gets a negative offset and overhangs it on
// both sides.
void CentreOverMainWindow(cl::Form& dialog) {
  cl::Form* main = dialog.App().MainForm();
  if (!main || main == &dialog) return;
  dialog.SetTop(main->Top() + (main->Height() - dialog.Height()) / 2);
  dialog.SetLeft(main->Left() + (main->Width() - dialog.Width()) / 2);
}

TDitherForm::TDitherForm(cl::Application& app) : Form(app) {
  SetCaption("減色処理");
  SetBorderStyle(cl::BorderStyle::ToolWindow);
  cl::Font font;  // the library's default: ＭＳ Ｐゴシック, 12 pixels, Shift-JIS
  SetFont(font);
  SetClientSize(409, 134);
  RadioGroup1.SetBounds(8, 8, 117, 89);
  RadioGroup1.SetItems({"２５６色", "１６色", "白黒２値"});
  RadioGroup2.SetBounds(131, 8, 111, 89);
  RadioGroup2.SetItems({"誤差拡散法", "近似色"});
  RadioGroup3.SetBounds(248, 8, 153, 89);
  RadioGroup3.SetItems({"最適化ﾊﾟﾚｯﾄ", "固定(Windows標準色)"});
  bCancel.SetBounds(240, 104, 75, 25);
  bOK.SetBounds(326, 104, 75, 25);
  OnShow = [this](cl::Object& s) { FormShow(s); };
  bOK.OnClick = [this](cl::Object& s) { bOKClick(s); };
  bCancel.OnClick = [this](cl::Object& s) { bCancelClick(s); };
  RadioGroup1.OnClick = [this](cl::Object& s) { RadioGroup1Click(s); };
  if (!DitherForm) DitherForm = this;
}

TDitherForm::~TDitherForm() {
  // Cleared only by the form it points to, so destroying a second form leaves the first one
  // reachable.
  if (DitherForm == this) DitherForm = nullptr;
}

// Colour types 1 and 2 leave only black and white, 3 and 4 add 16 colours, and other nonzero types
// add 256 as well. Each call sets every item's state again, because the form may still hold the
// states of an earlier window.
void TDitherForm::Prepare(TMDIChild& window) {
  ChildForm = &window;
  const int type = window.ImageInfo.ColorType;
  if (type == 0) {  // two colours: nothing to offer
    RadioGroup1.SetEnabled(false);
    RadioGroup2.SetEnabled(false);
    RadioGroup3.SetEnabled(false);
    return;
  }
  RadioGroup1.SetEnabled(true);
  if (type == 1 || type == 2) {
    EnableItem(RadioGroup1, k256Colours, false);
    EnableItem(RadioGroup1, k16Colours, false);
    EnableItem(RadioGroup1, kBlackWhite, true);
    RadioGroup1.SetItemIndex(kBlackWhite);
    RadioGroup2.SetEnabled(false);
    RadioGroup3.SetEnabled(false);
    return;
  }
  const bool fullColour = type != 3 && type != 4;
  EnableItem(RadioGroup1, k256Colours, fullColour);
  EnableItem(RadioGroup1, k16Colours, true);
  EnableItem(RadioGroup1, kBlackWhite, true);
  // The largest enabled count is preselected: type 3, for example, starts at 16 colours because
  // 256 is disabled for it.
  RadioGroup1.SetItemIndex(fullColour ? k256Colours : k16Colours);
  RadioGroup2.SetEnabled(true);
  RadioGroup2.SetItemIndex(0);
  RadioGroup3.SetEnabled(true);
  RadioGroup3.SetItemIndex(0);
}

void TDitherForm::FormShow(cl::Object&) { CentreOverMainWindow(*this); }

void TDitherForm::RadioGroup1Click(cl::Object&) {
  const bool choices = RadioGroup1.ItemIndex() != kBlackWhite;
  RadioGroup2.SetEnabled(choices);
  RadioGroup3.SetEnabled(choices);
}

void TDitherForm::bOKClick(cl::Object&) {
  int bits;
  switch (RadioGroup1.ItemIndex()) {
    case k256Colours: bits = 8; break;
    case k16Colours: bits = 4; break;
    case kBlackWhite: bits = 1; break;
    default:  // no count was ever offered (a two-colour image): nothing to do
      SetModalResult(cl::mrCancel);
      return;
  }
  // Without a choice in a group (it was never enabled), error diffusion and an optimised
  // palette, as the dialog offers them first.
  const int errorDiffusion = RadioGroup2.ItemIndex() == 1 ? 0 : 1;
  const int fixedPalette = RadioGroup3.ItemIndex() == 1 ? 1 : 0;
  if (TMDIChild* w = ChildForm) {
    // The undo copy comes first, while the window still has the unconverted image. The image
    // information is read again only after the result is taken, so it describes the converted
    // image when the window is redrawn.
    w->SaveUndo();
    w->TakeResult(ImgKitConvertColor(w->ImageHandle, bits, fixedPalette, errorDiffusion, kTitle, kMessage));
    ImgKitImageInfo(w->ImageHandle, &w->ImageInfo);
    w->ShowImage();
  }
  SetModalResult(cl::mrOk);
}

void TDitherForm::bCancelClick(cl::Object&) { SetModalResult(cl::mrCancel); }

/*
 * Scales a seal window's image to a size typed into a modal dialog. Prepare stores the window,
 * shows its size and works out two whole-number percentages; while the ratio is fixed, one change
 * handler uses them to fill in the box the user is not editing. OK parses both boxes, then saves
 * an undo copy, resizes and redraws.
 */
#include "fResize.h"

#include <cstdint>

#include "ChildWin.h"
#include "ImgKit.h"
#include "fDither.h"

TResizeForm* ResizeForm = nullptr;

namespace {

const char kTitle[] = "QUORIN";
const char kMessage[] = "拡大縮小処理中";

// Item of RadioGroup that couples the two boxes.
const int kFixedRatio = 0;

int Clamp32(std::int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

// n × percent / 100, truncated toward zero, kept within the 32-bit range.
int Scaled(int n, int percent) { return Clamp32(std::int64_t(n) * percent / 100); }

}  // namespace

// Parsing stops at the first character that is not a digit: "12px" gives 12, "-5" gives -5 and
// "abc" gives 0.
int LeadingNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n = n * 10 + (text[i] - '0');
    // The cap is one above INT32_MAX so that a negated value can still reach INT32_MIN; Clamp32
    // trims the positive case. Capping at each digit also keeps n * 10 far from 64-bit overflow,
    // however long the text is.
    if (n > std::int64_t(INT32_MAX) + 1) n = std::int64_t(INT32_MAX) + 1;  // saturates
  }
  return Clamp32(negative ? -n : n);
}

TResizeForm::TResizeForm(cl::Application& app) : Form(app) {
  SetCaption("QUORIN 縮小／拡大");
  SetBorderStyle(cl::BorderStyle::ToolWindow);
  cl::Font font;  // the library's default: ＭＳ Ｐゴシック, 12 pixels, Shift-JIS
  SetFont(font);
  SetClientSize(279, 124);
  RadioGroup.SetBounds(8, 8, 105, 73);
  RadioGroup.SetItems({"比率固定", "任意比率"});
  Label1.SetLeft(128);
  Label1.SetTop(16);
  Edit1.SetBounds(148, 12, 81, 20);
  Label3.SetLeft(236);
  Label3.SetTop(16);
  Label2.SetLeft(128);
  Label2.SetTop(48);
  Edit2.SetBounds(148, 44, 81, 20);
  Label4.SetLeft(236);
  Label4.SetTop(48);
  bCancel.SetBounds(110, 92, 75, 25);
  bOK.SetBounds(196, 92, 75, 25);
  OnShow = [this](cl::Object& s) { FormShow(s); };
  bOK.OnClick = [this](cl::Object& s) { bOKClick(s); };
  bCancel.OnClick = [this](cl::Object& s) { bCancelClick(s); };
  Edit1.OnChange = [this](cl::Object& s) { Edit1Change(s); };
  // Both boxes share one handler, which tells them apart by the sender's address.
  Edit2.OnChange = [this](cl::Object& s) { Edit1Change(s); };
  if (!ResizeForm) ResizeForm = this;
}

TResizeForm::~TResizeForm() {
  if (ResizeForm == this) ResizeForm = nullptr;
}

void TResizeForm::Prepare(TMDIChild& window) {
  ChildForm = &window;
  BaseWidth = window.ImageInfo.Width;
  BaseHeight = window.ImageInfo.Height;
  // Percentages are truncated: a 300 x 200 image gives WidthPercent 150 and HeightPercent 66, so
  // typing width 600 sets the height to 396. A zero side gives 0 instead of a division by zero.
  WidthPercent = BaseHeight != 0 ? Clamp32(std::int64_t(BaseWidth) * 100 / BaseHeight) : 0;
  HeightPercent = BaseWidth != 0 ? Clamp32(std::int64_t(BaseHeight) * 100 / BaseWidth) : 0;
  // Keeps Edit1Change from recalculating one box while both are being filled with the image's real
  // size.
  SettingText = true;
  Edit1.SetText(std::to_string(BaseWidth));
  Edit2.SetText(std::to_string(BaseHeight));
  SettingText = false;
  RadioGroup.SetItemIndex(kFixedRatio);
}

void TResizeForm::FormShow(cl::Object&) { CentreOverMainWindow(*this); }

void TResizeForm::Edit1Change(cl::Object& sender) {
  if (SettingText) return;
  if (RadioGroup.ItemIndex() != kFixedRatio) return;
  // Without this flag, a change event raised by SetText would come back here and overwrite the box
  // being typed in with a truncated value.
  SettingText = true;
  if (&sender == &Edit1)
    Edit2.SetText(std::to_string(Scaled(LeadingNumber(Edit1.Text()), HeightPercent)));
  else if (&sender == &Edit2)
    Edit1.SetText(std::to_string(Scaled(LeadingNumber(Edit2.Text()), WidthPercent)));
  SettingText = false;
}

void TResizeForm::bOKClick(cl::Object&) {
  const int width = LeadingNumber(Edit1.Text());
  const int height = LeadingNumber(Edit2.Text());
  // No modal result is set here, so the dialog stays open for another try.
  if (width <= 0 || height <= 0) return;
  if (TMDIChild* w = ChildForm) {
    w->SaveUndo();
    w->TakeResult(ImgKitImageSize(w->ImageHandle, kTitle, kMessage, width, height));
    ImgKitImageInfo(w->ImageHandle, &w->ImageInfo);
    // RegisterBitmapStamp chooses the registered resolution by this field; 0 selects "26000".
    w->BmpResolution = 0;
    w->FitToImage();
    w->ShowImage();
  }
  SetModalResult(cl::mrOk);
}

void TResizeForm::bCancelClick(cl::Object&) { SetModalResult(cl::mrCancel); }

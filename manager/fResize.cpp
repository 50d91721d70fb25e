#include "fResize.h"

TResizeForm* ResizeForm = nullptr;

TResizeForm::TResizeForm(cl::Application& app) : Form(app) {
  SetCaption("QUORIN 縮小／拡大");
  SetBorderStyle(cl::BorderStyle::ToolWindow);
  cl::Font font;
  font.Name = "ＭＳ Ｐゴシック";
  font.Height = 12;
  font.Charset = SHIFTJIS_CHARSET;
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
  if (!ResizeForm) ResizeForm = this;
}

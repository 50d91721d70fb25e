#include "fDither.h"

TDitherForm* DitherForm = nullptr;

TDitherForm::TDitherForm(cl::Application& app) : Form(app) {
  SetCaption("減色処理");
  SetBorderStyle(cl::BorderStyle::ToolWindow);
  cl::Font font;
  font.Name = "ＭＳ Ｐゴシック";
  font.Height = 12;
  font.Charset = SHIFTJIS_CHARSET;
  SetFont(font);
  SetClientSize(409, 134);
  RadioGroup1.SetBounds(8, 8, 121, 89);
  RadioGroup1.SetItems({"２５６色", "１６色", "白黒２値"});
  RadioGroup2.SetBounds(140, 8, 121, 89);
  RadioGroup2.SetItems({"誤差拡散法", "近似色"});
  RadioGroup3.SetBounds(272, 8, 129, 89);
  RadioGroup3.SetItems({"最適化ﾊﾟﾚｯﾄ", "固定(Windows標準色)"});
  bCancel.SetBounds(240, 104, 75, 25);
  bOK.SetBounds(326, 104, 75, 25);
  if (!DitherForm) DitherForm = this;
}

#include "Control.h"

TControlForm* ControlForm = nullptr;

TControlForm::TControlForm(cl::Application& app) : Form(app) {
  SetCaption("印影編集");
  SetBorderStyle(cl::BorderStyle::ToolWindow);
  SetBorderIcons(0);
  SetStayOnTop(true);
  SetColor(::GetSysColor(COLOR_BTNFACE));
  cl::Font font;
  font.Name = "ＭＳ Ｐゴシック";
  font.Height = 12;
  font.Charset = SHIFTJIS_CHARSET;
  SetFont(font);
  SetClientSize(530, 593);
  for (cl::Panel* p : {&Panel1, &Panel2, &Panel3}) p->SetBevelOuter(cl::Bevel::Lowered);
  Panel1.SetBounds(2, 2, 169, 533);
  Panel2.SetBounds(180, 2, 169, 577);
  Panel3.SetBounds(358, 2, 169, 225);
  Panel4.SetBevelOuter(cl::Bevel::Lowered);
  Panel4.SetBevelInner(cl::Bevel::Lowered);
  Panel4.SetBounds(4, 360, 161, 161);
}

void TControlForm::Collapse() {
  SetClientWidth(Panel1.Width() + 4);
  SetClientHeight(2);
}

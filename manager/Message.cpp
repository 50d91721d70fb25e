/*
 * Builds a small notice window, centred on the screen, whose one button closes it.
 */
#include "Message.h"

TMessageForm* MessageForm = nullptr;

TMessageForm::TMessageForm(cl::Application& app) : Form(app) {
  SetCaption("霧音印影マネージャー");
  SetBorderStyle(cl::BorderStyle::ToolWindow);
  SetPosition(cl::Position::ScreenCenter);
  cl::Font font;  // the library's default: ＭＳ Ｐゴシック, 12 pixels, Shift-JIS
  SetFont(font);
  SetClientSize(278, 102);
  Panel1.SetBounds(8, 8, 261, 61);
  Panel1.SetVisible(false);
  for (cl::Label* label : {&Label1, &Label2}) label->SetAutoSize(false);
  Label1.SetBounds(16, 16, 225, 13);
  Label2.SetBounds(16, 36, 225, 13);
  Button1.SetBounds(108, 76, 69, 21);
  Button1.OnClick = [this](cl::Object& s) { Button1Click(s); };
  // The first form built claims the global pointer; a later one leaves it alone, so the pointer
  // need not refer to the newest form.
  if (!MessageForm) MessageForm = this;
}

void TMessageForm::Button1Click(cl::Object&) { Close(); }

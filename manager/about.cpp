/*
 * Lays out the About box once, in its constructor, with fixed pixel positions; no event handlers
 * are set, because the OK button carries its own modal result. The first box built also becomes
 * the global AboutBox.
 */
#include "about.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(cl::Application& app) : Form(app) {
  SetCaption("ﾊﾞｰｼﾞｮﾝ情報");
  SetBorderStyle(cl::BorderStyle::Dialog);
  SetPosition(cl::Position::ScreenCenter);
  cl::Font font;  // the library's default: ＭＳ Ｐゴシック, 12 pixels, Shift-JIS
  SetFont(font);
  SetClientSize(317, 218);
  Panel1.SetBevelOuter(cl::Bevel::Lowered);
  Panel1.SetBounds(8, 8, 297, 161);
  ProgramIcon.SetBounds(32, 20, 32, 32);
  ProgramIcon.SetIcon(::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)));
  // Each heading font starts as a copy of the form's font, so whatever is not set here carries
  // over.
  cl::Font big = font;
  big.Name = "ＭＳ ゴシック";
  big.Height = 19;
  big.Style = cl::FontBold;
  big.Color = RGB(0, 0, 128);
  ProductName.SetFont(big);
  ProductName.SetLeft(80);
  ProductName.SetTop(28);
  cl::Font version = font;
  version.Height = 16;
  version.Style = cl::FontBold;
  version.Color = RGB(0, 0, 128);
  Version.SetFont(version);
  Version.SetLeft(112);
  Version.SetTop(56);
  OKButton.SetBounds(124, 178, 65, 33);
  OKButton.SetDefault(true);
  OKButton.SetModalResult(cl::mrOk);
  SetFocusedControl(OKButton);
  // A second box leaves the pointer on the first one.
  if (!AboutBox) AboutBox = this;
}

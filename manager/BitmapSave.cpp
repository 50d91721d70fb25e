#include "BitmapSave.h"

TBmpSaveForm::TBmpSaveForm(cl::Application& app) : Form(app) {
  SetCaption("霧音印鑑");
  SetBorderStyle(cl::BorderStyle::ToolWindow);
  SetPosition(cl::Position::ScreenCenter);
  SetClientSize(276, 119);
  // Top to bottom: the two hints, the name, the note, the buttons at the bottom right.
  Label1.SetLeft(8);
  Label1.SetTop(8);
  Label3.SetLeft(8);
  Label3.SetTop(26);
  Edit.SetBounds(8, 44, 260, 20);
  Label2.SetLeft(8);
  Label2.SetTop(70);
  Button2.SetBounds(112, 88, 75, 25);
  Button1.SetBounds(193, 88, 75, 25);
  // The tab order is the creation order: Edit, Button1, Button2.
  Button1.SetModalResult(cl::mrOk);
  Button2.SetModalResult(cl::mrCancel);
}

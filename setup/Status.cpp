#include <windows.h>

#include "Status.h"

TfrmStatus* frmStatus = nullptr;

TfrmStatus::TfrmStatus(cl::Application& app) : Form(app) {
  frmStatus = this;
  SetCaption("進行状況");
  SetBorderStyle(cl::BorderStyle::Single);
  SetBorderIcons(cl::biSystemMenu);
  SetPosition(cl::Position::ScreenCenter);
  SetClientSize(497, 153);
}

TfrmStatus::~TfrmStatus() {
  if (frmStatus == this) frmStatus = nullptr;
}

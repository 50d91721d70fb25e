/*
 * Holds the dialog's controls as members; the panel is declared first because the image and labels
 * are constructed on it.
 */
#pragma once
// The About box.
#include "cl/cl.h"

class TAboutBox : public cl::Form {
 public:
  explicit TAboutBox(cl::Application& app);

  cl::Panel Panel1{*this};
  cl::Image ProgramIcon{Panel1};
  cl::Label ProductName{Panel1, "霧音印影マネージャー"};
  cl::Label Version{Panel1, "Version　1.33C"};
  cl::Button OKButton{*this, "OK"};
};

extern TAboutBox* AboutBox;

#pragma once
// The colour-reduction dialog of a bitmap seal.
#include "cl/cl.h"

class TMDIChild;

class TDitherForm : public cl::Form {
 public:
  explicit TDitherForm(cl::Application& app);
  ~TDitherForm() override;

  cl::Button bOK{*this, "OK"};
  cl::Button bCancel{*this, "キャンセル"};
  cl::RadioGroup RadioGroup1{*this, "減色後のﾊﾟﾚｯﾄ色数"};
  cl::RadioGroup RadioGroup2{*this, "減色方法"};
  cl::RadioGroup RadioGroup3{*this, "減色時のﾊﾟﾚｯﾄ"};

  // Takes the window and offers the colour counts below its image's own, the largest chosen.
  void Prepare(TMDIChild& window);
  // Centres the dialog over the main window.
  void FormShow(cl::Object& sender);
  // Reduces the window's image as chosen, keeping the previous one as its undo copy.
  void bOKClick(cl::Object& sender);
  void bCancelClick(cl::Object& sender);
  // Black and white takes neither a method nor a palette choice.
  void RadioGroup1Click(cl::Object& sender);

 private:
  TMDIChild* ChildForm = nullptr;
};

extern TDitherForm* DitherForm;

// Places a dialog over the middle of the application's main window (outer sizes).
void CentreOverMainWindow(cl::Form& dialog);

#pragma once
// The resize dialog of a bitmap seal.
#include <string>

#include "cl/cl.h"

class TMDIChild;

class TResizeForm : public cl::Form {
 public:
  explicit TResizeForm(cl::Application& app);
  ~TResizeForm() override;

  cl::Button bOK{*this, "OK"};
  cl::Button bCancel{*this, "キャンセル"};
  cl::RadioGroup RadioGroup{*this, "縦横比率"};
  cl::Edit Edit1{*this};
  cl::Edit Edit2{*this};
  cl::Label Label1{*this, "横"};
  cl::Label Label2{*this, "縦"};
  cl::Label Label3{*this, "ﾋﾟｸｾﾙ"};
  cl::Label Label4{*this, "ﾋﾟｸｾﾙ"};

  // Takes the window; the boxes show its image's size, with the ratio fixed.
  void Prepare(TMDIChild& window);
  // Centres the dialog over the main window.
  void FormShow(cl::Object& sender);
  // Resizes the window's image to the typed size, keeping the previous one as its undo copy;
  // does nothing while either number is not positive.
  void bOKClick(cl::Object& sender);
  void bCancelClick(cl::Object& sender);
  // With the ratio fixed, the user's edit of one box sets the other.
  void Edit1Change(cl::Object& sender);

  int BaseWidth = 0, BaseHeight = 0, WidthPercent = 0, HeightPercent = 0;
  bool SettingText = false;

 private:
  TMDIChild* ChildForm = nullptr;
};

extern TResizeForm* ResizeForm;

// The number at the start of a text: optional blanks and a sign, then decimal digits; 0 when
// there are none. Kept within the 32-bit range.
int LeadingNumber(const std::string& text);

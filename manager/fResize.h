#pragma once
// The resize dialog of a bitmap seal.
#include "cl/cl.h"

class TMDIChild;

class TResizeForm : public cl::Form {
 public:
  explicit TResizeForm(cl::Application& app);

  cl::Button bOK{*this, "OK"};
  cl::Button bCancel{*this, "キャンセル"};
  cl::RadioGroup RadioGroup{*this, "縦横比率"};
  cl::Edit Edit1{*this};
  cl::Edit Edit2{*this};
  cl::Label Label1{*this, "横"};
  cl::Label Label2{*this, "縦"};
  cl::Label Label3{*this, "ﾋﾟｸｾﾙ"};
  cl::Label Label4{*this, "ﾋﾟｸｾﾙ"};

  TMDIChild* ChildForm = nullptr;
  int BaseWidth = 0, BaseHeight = 0, WidthPercent = 0, HeightPercent = 0;
  bool SettingText = false;
};

extern TResizeForm* ResizeForm;

#pragma once
// The colour-reduction dialog of a bitmap seal.
#include "cl/cl.h"

class TMDIChild;

class TDitherForm : public cl::Form {
 public:
  explicit TDitherForm(cl::Application& app);

  cl::Button bOK{*this, "OK"};
  cl::Button bCancel{*this, "キャンセル"};
  cl::RadioGroup RadioGroup1{*this, "減色後のﾊﾟﾚｯﾄ色数"};
  cl::RadioGroup RadioGroup2{*this, "減色方法"};
  cl::RadioGroup RadioGroup3{*this, "減色時のﾊﾟﾚｯﾄ"};

  TMDIChild* ChildForm = nullptr;
};

extern TDitherForm* DitherForm;

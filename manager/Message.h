#pragma once
// The notice form shown when the companion program's registry key cannot be opened.
#include "cl/cl.h"

class TMessageForm : public cl::Form {
 public:
  explicit TMessageForm(cl::Application& app);

  cl::Panel Panel1{*this};
  cl::Label Label1{Panel1, "霧音印鑑が見つかりませんので、霧音印鑑"};
  cl::Label Label2{Panel1, "の機能を利用する操作は行えません。"};
  cl::Button Button1{*this, "OK"};

  void Button1Click(cl::Object& sender);
};

extern TMessageForm* MessageForm;

#pragma once
// The name prompt of a bitmap seal's registration: the file name under which the image is
// stored in the companion program's folder.
#include "cl/cl.h"

class TBmpSaveForm : public cl::Form {
 public:
  explicit TBmpSaveForm(cl::Application& app);

  cl::Label Label1{*this, "ﾋﾞｯﾄﾏｯﾌﾟ印として保存するファイル名を指定します。"};
  cl::Label Label2{*this, "この名前で霧音印鑑のﾌｫﾙﾀﾞｰに保存されます"};
  cl::Label Label3{*this, "ﾄﾞﾗｲﾌﾞ名、ﾌｫﾙﾀﾞｰ名及び拡張子の入力は不要です。"};
  cl::Edit Edit{*this};
  cl::Button Button1{*this, "ＯＫ"};
  cl::Button Button2{*this, "キャンセル"};
};

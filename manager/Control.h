#pragma once
// The editing palette: an always-on-top tool window with one panel per seal kind. Every change
// in a panel is written at once into the records of the seal window named by ChildForm, and
// that window draws its seal again.
#include <string>

#include "cl/cl.h"

class TMDIChild;
class TSealDocument;

class TControlForm : public cl::Form {
 public:
  explicit TControlForm(cl::Application& app);
  ~TControlForm() override;

  // ---- name seal ----
  cl::Panel Panel1{*this};
  cl::Label Label1{Panel1, "認印の編集"};
  cl::Label Label2{Panel1, "テキスト"};
  cl::Edit Edit1{Panel1};
  cl::Edit Edit2{Panel1};
  cl::Edit Edit3{Panel1};
  cl::Edit Edit4{Panel1};
  cl::Button Button1{Panel1, "フォント変更"};
  cl::Button Button2{Panel1, "文字大"};
  cl::Button Button3{Panel1, "文字小"};
  cl::Label Label8{Panel1, "文字間隔"};
  cl::TrackBar TrackBar1{Panel1};
  cl::Label Label4{Panel1, "ﾌｫﾝﾄ位置微調整"};
  cl::TrackBar tbX{Panel1};
  cl::TrackBar tbY{Panel1};
  cl::RadioGroup RadioGroup1{Panel1, "枠線の太さ"};
  cl::GroupBox GroupBox2{Panel1, "印の大きさ"};
  cl::SpeedButton SpeedButton5{GroupBox2, "特大"};
  cl::SpeedButton SpeedButton6{GroupBox2, "大"};
  cl::SpeedButton SpeedButton7{GroupBox2, "中"};
  cl::SpeedButton SpeedButton8{GroupBox2, "小"};
  cl::StaticText StaticText3{GroupBox2};
  cl::UpDown UpDown2{GroupBox2};
  cl::RadioGroup RadioGroup11{Panel1, "印刷解像度"};
  cl::RadioGroup RadioGroup3{Panel1, "印の色"};
  cl::SpeedButton sbColorN{Panel1, "色指定"};
  cl::RadioGroup RadioGroup4{Panel1, "印の形状"};
  // The second text block that can be combined with the name seal.
  // (A panel in a panel: the cast picks the parent constructor, not the copy.)
  cl::Panel Panel4{static_cast<cl::Window&>(Panel1)};
  cl::CheckBox CheckBox1{Panel4, "以下の印を合成する"};
  cl::Label Label5{Panel4, "テキスト"};
  cl::Edit Edit11{Panel4};
  cl::Edit Edit12{Panel4};
  cl::Edit Edit13{Panel4};
  cl::Edit Edit14{Panel4};
  cl::Button Button14{Panel4, "フォント変更"};
  cl::Button Button17{Panel4, "文字大"};
  cl::Button Button20{Panel4, "文字小"};
  cl::Label Label6{Panel4, "文字間隔"};
  cl::TrackBar TrackBar9{Panel4};
  cl::Label Label7{Panel4, "ﾌｫﾝﾄ位置微調整"};
  cl::TrackBar TrackBar10{Panel4};
  cl::TrackBar TrackBar11{Panel4};

  // ---- date seal ----
  cl::Panel Panel2{*this};
  cl::Label Label11{Panel2, "日付印の編集"};
  cl::Label Label26{Panel2, "印上部の文字列"};
  cl::Edit Edit5{Panel2};
  cl::Label Label27{Panel2, "同上２行目"};
  cl::Edit Edit8{Panel2};
  cl::Button Button4{Panel2, "フォント変更"};
  cl::Button Button5{Panel2, "文字大"};
  cl::Button Button6{Panel2, "文字小"};
  cl::Label Label14{Panel2, "高さ位置微調整（全体）"};
  cl::TrackBar TrackBar2{Panel2};
  cl::Label Label15{Panel2, "高さ位置微調整（１行目）"};
  cl::TrackBar TrackBar5{Panel2};
  cl::Label Label28{Panel2, "日付部"};
  cl::Button Button7{Panel2, "フォント変更"};
  cl::Button Button18{Panel2, "大"};
  cl::Button Button19{Panel2, "小"};
  cl::Label Label17{Panel2, "日付部上下幅"};
  cl::TrackBar TrackBar3{Panel2};
  cl::RadioGroup RadioGroup5{Panel2, "年号の形式"};
  cl::Label Label18{Panel2, "日付部前置文字"};
  cl::Edit Edit7{Panel2};
  cl::CheckBox CheckBoxNZ{Panel2, "月日２桁固定しない"};
  cl::Label Label19{Panel2, "印下部の文字列"};
  cl::Edit Edit6{Panel2};
  cl::Button Button8{Panel2, "フォント変更"};
  cl::Button Button9{Panel2, "文字大"};
  cl::Button Button10{Panel2, "文字小"};
  cl::Label Label20{Panel2, "高さ位置微調整"};
  cl::TrackBar TrackBar4{Panel2};
  cl::Label Label21{Panel2, "印下部小さな文字"};
  cl::Edit Edit9{Panel2};
  cl::Label Label22{Panel2, "小さくする比率"};
  cl::TrackBar TrackBar6{Panel2};
  cl::Label Label23{Panel2, "横間隔"};
  cl::TrackBar TrackBar7{Panel2};
  cl::Label Label24{Panel2, "印下部２列目"};
  cl::Edit Edit10{Panel2};
  cl::Label Label25{Panel2, "行間の間隔"};
  cl::TrackBar TrackBar8{Panel2};
  cl::GroupBox GroupBox1{Panel2, "印の大きさ"};
  cl::SpeedButton SpeedButton1{GroupBox1, "特大"};
  cl::SpeedButton SpeedButton2{GroupBox1, "大"};
  cl::SpeedButton SpeedButton3{GroupBox1, "中"};
  cl::SpeedButton SpeedButton4{GroupBox1, "小"};
  cl::StaticText StaticText2{GroupBox1};
  cl::UpDown UpDown1{GroupBox1};
  cl::RadioGroup RadioGroup8{Panel2, "印の色"};
  cl::SpeedButton sbColorD{Panel2, "色"};
  cl::RadioGroup RadioGroup6{Panel2, "枠線の太さ"};
  cl::RadioGroup RadioGroup10{Panel2, "枠線の種類"};

  // ---- bitmap seal ----
  cl::Panel Panel3{*this};
  cl::Label Label3{Panel3, "ビットマップ印の編集"};
  cl::RadioGroup RadioGroup9{Panel3, "印刷解像度"};
  cl::Label Label16{Panel3, "解像度は毎回設定が必要"};
  cl::Button Button11{Panel3, "範囲拡大"};
  cl::Button Button12{Panel3, "範囲縮小"};
  cl::Label Label12{Panel3, "印刷時の大きさ"};
  cl::StaticText StaticText1{Panel3};
  cl::Label Label13{Panel3, "mm"};
  cl::Button Button15{Panel3, "切り取り"};
  cl::Button Button16{Panel3, "減色処理"};
  cl::Button Button13{Panel3, "拡大・縮小"};
  cl::Button btUndo{Panel3, "UNDO"};

  // Working fonts of the text blocks and the colours of the two seal kinds.
  cl::FontDialog FontDialog1;  // name seal
  cl::FontDialog FontDialog5;  // second text block of the name seal
  cl::FontDialog FontDialog2;  // date seal: upper texts
  cl::FontDialog FontDialog3;  // date seal: date line
  cl::FontDialog FontDialog4;  // date seal: lower texts
  cl::ColorDialog ColorDialog1;
  cl::ColorDialog ColorDialog2;

  // The seal window whose records the panels edit; not owned. Set by the main window on every
  // change of the active form; none while no seal window exists.
  TMDIChild* ChildForm = nullptr;

  // Shows the panel of the window's kind, sizes the palette to it and fills it.
  void UpdateControlPanel(TMDIChild& window);
  // The fills of the name and date panels from the window's records.
  void ShowNameSettings(TMDIChild& window);
  void ShowDateSettings(TMDIChild& window);
  // Client size of the collapsed palette: only the caption bar shows.
  void Collapse();

  // The millimetre read-outs of the two size spinners.
  std::string NameSizeText() const;
  std::string DateSizeText() const;
  // The bitmap panel's read-out of a square of that width at the chosen print scale.
  std::string BitmapSizeText(int width) const;

  // Name panel.
  void Edit1Change(cl::Object& sender);
  void Edit2Change(cl::Object& sender);
  void Edit3Change(cl::Object& sender);
  void Edit4Change(cl::Object& sender);
  void Button1Click(cl::Object& sender);
  void Button2Click(cl::Object& sender);
  void Button3Click(cl::Object& sender);
  void TrackBar1Change(cl::Object& sender);
  void tbXChange(cl::Object& sender);
  void tbYChange(cl::Object& sender);
  void RadioGroup1Click(cl::Object& sender);
  void RadioGroup2Click(cl::Object& sender);
  void UpDown2Click(cl::Object& sender, cl::UDButton button);
  void RadioGroup11Click(cl::Object& sender);
  void RadioGroup3Click(cl::Object& sender);
  void sbColorNClick(cl::Object& sender);
  void RadioGroup4Click(cl::Object& sender);
  void CheckBox1Click(cl::Object& sender);
  void Edit11Change(cl::Object& sender);
  void Edit12Change(cl::Object& sender);
  void Edit13Change(cl::Object& sender);
  void Edit14Change(cl::Object& sender);
  void Button14Click(cl::Object& sender);
  void Button17Click(cl::Object& sender);
  void Button20Click(cl::Object& sender);
  void TrackBar9Change(cl::Object& sender);
  void TrackBar10Change(cl::Object& sender);
  void TrackBar11Change(cl::Object& sender);

  // Date panel.
  void Edit5Change(cl::Object& sender);
  void Edit6Change(cl::Object& sender);
  void Edit7Change(cl::Object& sender);
  void Edit10Change(cl::Object& sender);
  void Button4Click(cl::Object& sender);
  void Button5Click(cl::Object& sender);
  void Button6Click(cl::Object& sender);
  void Button7Click(cl::Object& sender);
  void Button18Click(cl::Object& sender);
  void Button19Click(cl::Object& sender);
  void Button8Click(cl::Object& sender);
  void Button9Click(cl::Object& sender);
  void Button10Click(cl::Object& sender);
  void TrackBar2Change(cl::Object& sender);
  void TrackBar3Change(cl::Object& sender);
  void TrackBar4Change(cl::Object& sender);
  void TrackBar8Change(cl::Object& sender);
  void RadioGroup5Click(cl::Object& sender);
  void CheckBoxNZClick(cl::Object& sender);
  void RadioGroup7Click(cl::Object& sender);
  void UpDown1Click(cl::Object& sender, cl::UDButton button);
  void RadioGroup8Click(cl::Object& sender);
  void sbColorDClick(cl::Object& sender);
  void RadioGroup6Click(cl::Object& sender);
  void RadioGroup10Click(cl::Object& sender);

  // Bitmap panel.
  void RadioGroup9Click(cl::Object& sender);
  void Button11Click(cl::Object& sender);
  void Button12Click(cl::Object& sender);
  void Button15Click(cl::Object& sender);
  void Button16Click(cl::Object& sender);
  void Button13Click(cl::Object& sender);
  void btUndoClick(cl::Object& sender);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override;

 private:
  // The window a handler may edit: none without a seal window or while a fill of it runs.
  TSealDocument* Editable() const;
  void LayOutNamePanel();
  void LayOutDatePanel();
  void LayOutBitmapPanel();
  // The window the bitmap panel may edit: none without a seal window or during a fill.
  TMDIChild* EditableWindow() const;
  // The selection square of the window made larger or smaller, within its limits.
  void StepSquare(int by);
  void Wire();
};

extern TControlForm* ControlForm;

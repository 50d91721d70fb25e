#pragma once
// The main window: the MDI frame with the menus, tool buttons and status bar; turns each
// command into work on a new seal window or on the active one.
#include <string>

#include "cl/cl.h"

class TMDIChild;

class TMainForm : public cl::MDIFrame {
 public:
  explicit TMainForm(cl::Application& app);
  ~TMainForm() override;

  cl::MainMenu MainMenu1{*this};
  cl::MenuItem File1{MainMenu1, "ﾌｧｲﾙ(&F)", "ﾌｧｲﾙ操作に関するｺﾏﾝﾄﾞ"};
  cl::MenuItem FileNewItem{File1, "新規作成(&N)", "新規ﾌｧｲﾙの作成"};
  cl::MenuItem mNewName{FileNewItem, "認印の作成"};
  cl::MenuItem mNewDate{FileNewItem, "日付印の作成"};
  cl::MenuItem FileOpenItem{File1, "開く(&O)", "既存のﾌｧｲﾙを開く"};
  cl::MenuItem FileCloseItem{File1, "閉じる(&C)", "ﾌｧｲﾙを閉じる"};
  cl::MenuItem FileSaveItem{File1, "上書き保存(&S)", "ﾌｧｲﾙを保存する"};
  cl::MenuItem FileSaveAsItem{File1, "名前を付けて保存(&A)...", "ﾌｧｲﾙに別の名前を付けて保存"};
  cl::MenuItem N1{File1, "-"};
  cl::MenuItem FileExitItem{File1, "終了(&X)", "ｱﾌﾟﾘｹｰｼｮﾝの終了"};
  cl::MenuItem Edit1{MainMenu1, "編集(&E)"};
  cl::MenuItem CutItem{Edit1, "切り取り(&T)", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞへ切り取り"};
  cl::MenuItem CopyItem{Edit1, "ｺﾋﾟｰ(&C)", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ"};
  cl::MenuItem PasteItem{Edit1, "貼り付け(&P)", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞから貼り付け"};
  cl::MenuItem mReplica{Edit1, "認印・日付印を複製"};
  cl::MenuItem mKirune{MainMenu1, "霧音印鑑(&M)"};
  cl::MenuItem mRegist{mKirune, "この印鑑を霧音印鑑へ登録する(&R)"};
  cl::MenuItem mCurrent{mKirune, "現在の霧音印鑑のﾃﾞｰﾀを取込む(&G)"};
  cl::MenuItem mCurName{mCurrent, "認印の取込み"};
  cl::MenuItem mCurDate{mCurrent, "日付印の取込み"};
  cl::MenuItem mCurBitmap{mCurrent, "ﾋﾞｯﾄﾏｯﾌﾟ印の取込み"};
  cl::MenuItem m083{mKirune, "霧音印鑑０．８３ﾃﾞｰﾀの取込み(&C)"};
  cl::MenuItem m08Name{m083, "認印の取込み"};
  cl::MenuItem m08Date{m083, "日付印の取込み"};
  cl::MenuItem Window1{MainMenu1, "ｳｨﾝﾄﾞｳ(&W)", "ｳｨﾝﾄﾞｳ操作に関するｺﾏﾝﾄﾞ"};
  cl::MenuItem WindowCascadeItem{Window1, "重ねて表示(&C)", "ｳｨﾝﾄﾞｳを重なりあうように並べ直す"};
  cl::MenuItem WindowTileItem{Window1, "並べて表示(&T)", "ｳｨﾝﾄﾞｳを重ならないように並べ直す"};
  cl::MenuItem WindowArrangeItem{Window1, "ｱｲｺﾝの整列(&A)", "ｱｲｺﾝをｳｨﾝﾄﾞｳの下に並べ直す"};
  cl::MenuItem WindowMinimizeItem{Window1, "すべてをｱｲｺﾝ化(&M)", "すべてのｳｨﾝﾄﾞｳをｱｲｺﾝ状態にする"};
  cl::MenuItem Help1{MainMenu1, "ﾍﾙﾌﾟ(&H)", "ﾄﾋﾟｯｸの検索"};
  cl::MenuItem mHelp{Help1, "霧音印影ﾏﾈｰｼﾞｬｰのﾍﾙﾌﾟ(&H)"};
  cl::MenuItem HelpAboutItem{Help1, "ﾊﾞｰｼﾞｮﾝ情報(&A)"};

  cl::Panel SpeedPanel{*this};
  cl::SpeedButton sbNewName{SpeedPanel};
  cl::SpeedButton sbNewDate{SpeedPanel};
  cl::SpeedButton OpenBtn{SpeedPanel};
  cl::SpeedButton SaveBtn{SpeedPanel};
  cl::SpeedButton PasteBtn{SpeedPanel};
  cl::SpeedButton sbToKirune{SpeedPanel};
  cl::SpeedButton ExitBtn{SpeedPanel};
  cl::SpeedButton CutBtn{SpeedPanel};
  cl::SpeedButton CopyBtn{SpeedPanel};
  cl::StatusBar StatusBar{*this};

  cl::OpenDialog OpenDialog;
  cl::SaveDialog SaveDialog;
  cl::OpenDialog OpenDatDialog;
  cl::OpenDialog KiruneFindDialog;

  // Commands.
  void FileNewItemClick(cl::Object& sender);
  void FileOpenItemClick(cl::Object& sender);
  void FileCloseItemClick(cl::Object& sender);
  void FileSaveItemClick(cl::Object& sender);
  void FileSaveAsItemClick(cl::Object& sender);
  void FileExitItemClick(cl::Object& sender);
  void CutItemClick(cl::Object& sender);
  void CopyItemClick(cl::Object& sender);
  void PasteItemClick(cl::Object& sender);
  void WindowCascadeItemClick(cl::Object& sender);
  void WindowTileItemClick(cl::Object& sender);
  void WindowArrangeItemClick(cl::Object& sender);
  void WindowMinimizeItemClick(cl::Object& sender);
  void HelpAboutItemClick(cl::Object& sender);
  void mReplicaClick(cl::Object& sender);
  void mNewNameClick(cl::Object& sender);
  void mRegistClick(cl::Object& sender);
  // Imports of the companion program's seals: the current ones and those of its old data file.
  void mCurNameClick(cl::Object& sender);
  void mCurDateClick(cl::Object& sender);
  void mCurBitmapClick(cl::Object& sender);
  void m08NameClick(cl::Object& sender);
  void m08DateClick(cl::Object& sender);
  void mHelpClick(cl::Object& sender);

  void FormCreate(cl::Object& sender);
  void FormShow(cl::Object& sender);
  void FormDestroy(cl::Object& sender);
  void ShowHintInStatusBar(cl::Object& sender);
  void UpdateMenuItems(cl::Object& sender);

  TMDIChild& CreateMDIChild(const std::string& caption);
  // The active seal window, or none.
  TMDIChild* ActiveSealWindow() const;

  // Finds the companion program's key and folder, once, at the first show.
  void LocateKirune();

  bool KiruneFound = false;
  std::string KiruneFolder;
  // What the imaging kit's binding reported missing at start (empty when complete).
  std::string MissingKitParts;

 private:
  void CreateGlyphs();
  HBITMAP glyphs_[2][7] = {};
};

extern TMainForm* MainForm;

// True when the administrator policy in the companion's key forbids the start.
bool CheckStartupPolicy();
// Sets up the application object and creates the six start-up forms in their order.
void CreateManagerForms(cl::Application& app);
// Clears the global form references after the forms were destroyed.
void ForgetManagerForms();
// Creates the forms, runs the message loop and destroys the forms; returns the exit code.
int RunManager();
// The status-bar text of a bitmap seal's image information.
struct TImageInfo;
std::string ImageInfoText(const TImageInfo& info);

// Compares ASCII letters without regard to case.
bool SameText(const std::string& a, const std::string& b);

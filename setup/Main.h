#pragma once
// The wizard: the form that leads through the setup or the uninstall.
#include <windows.h>

#include <string>

#include "FldrDlg.h"
#include "cl/bitmap.h"
#include "cl/controls.h"
#include "cl/form.h"

// The text of the welcome page for a product name.
std::string WelcomeText(const std::string& program);

// ---- The wizard --------------------------------------------------------------------------------
class TfrmMain : public cl::Form {
 public:
  explicit TfrmMain(cl::Application& app);
  ~TfrmMain() override;

  cl::Label lblFormShare{*this, "Can't Delete"};
  cl::Button btnEvent{*this};                       // main button: its caption is the wizard state
  cl::Button btnEnd{*this, "セットアップ終了(&E)"};  // end button

  void btnEndClick(cl::Object& sender);
  void FormCloseQuery(cl::Object& sender, bool& canClose);
  void FormClose(cl::Object& sender, cl::CloseAction& action);

  // ---- Pages, options and start-up ----
  cl::GroupBox fraReadme{*this};  // licence, readme, a run's failure log
  cl::Memo txtReadme{fraReadme};
  cl::GroupBox fraTitle{*this};   // welcome page
  cl::Label lblTitleA1{fraTitle, "汎用32Bitセットアッププログラム"};
  cl::Label lblTitleA2{fraTitle, "Tarsel! Setup 200x"};
  cl::Image imgTitle1{fraTitle};
  cl::Label lblTitleMessage{fraTitle};
  cl::GroupBox fraSelectType{*this};  // setup-type page
  cl::Label lblSelectTypeMsg{fraSelectType};
  cl::RadioButton optSelectType1{fraSelectType};
  cl::RadioButton optSelectType2{fraSelectType};
  cl::Label lblTitleB1{fraSelectType, "汎用32Bitセットアッププログラム"};
  cl::Label lblTitleB2{fraSelectType, "Tarsel! Setup 200x"};
  cl::Image imgTitle2{fraSelectType};
  cl::GroupBox grpMessage{*this, "メッセージ"};  // option page: message, folder, options
  cl::Label lblMessage{grpMessage};
  cl::GroupBox grpSetupFolder{*this, "セットアップフォルダ"};
  cl::Edit txtFolder{grpSetupFolder};
  cl::Button btnRefer{grpSetupFolder, "参照(&R)"};
  cl::GroupBox grpOption{*this, "セットアップオプション"};
  cl::CheckBox chkOverWrite{grpOption, "自動的に上書きする（同名ファイルが存在した場合は，最新ファイルをコピーします）．"};
  cl::GroupBox fraShortCut{grpOption, "ショートカットの作成"};
  cl::Label lblUnSetupInfo{fraShortCut};
  cl::CheckBox chkSCutDesktop{fraShortCut, "デスクトップ"};
  cl::CheckBox chkSCutStartMenu{fraShortCut, "スタートメニュー"};
  cl::CheckBox chkSCutStartUp{fraShortCut, "スタートアップ"};
  cl::CheckBox chkSCutSendTo{fraShortCut, "送る"};
  TFolderDialog dlgFolder{*this};

  // First activation only (the main button has no caption yet): the whole start-up.
  void FormActivate(cl::Object& sender);
  // The start-up once the environment is read: mode, work folder, description, first page.
  // fatalText holds the fatal lines found so far.
  void StartUp(const std::string& argument, const std::string& fatalText);
  // One wizard step; the main button's old caption and the page flags say which.
  void btnEventClick(cl::Object& sender);
  // The text page instead of the option page (show), or the other way round.
  void ShowReadme(bool show);
  void btnReferClick(cl::Object& sender);
  void txtFolderChange(cl::Object& sender);
  // The runs, started by the main button from inside btnEventClick.
  void RunSetup();
  void RunUnSetup();

 private:
  void DesignPages();
  void FailedStart(const std::string& fatalText);
  void PrepareUnSetupPage();
  // Shows the licence or readme page of section; false when its file is missing or unreadable.
  bool ShowTextPage(const std::string& section);
  void SetButtons(const std::string& event, const std::string& end);
};

extern TfrmMain* frmMain;

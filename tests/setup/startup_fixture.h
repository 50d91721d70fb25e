#pragma once
// The installer's four windows with a scripted seam, the installer state saved and restored,
// and private folders standing for the program's folder, (Tmp) and (Win).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <memory>
#include <vector>

#include "Back.h"
#include "CusDlg.h"
#include "Environment.h"
#include "Main.h"
#include "SetupLists.h"
#include "SetupRun.h"
#include "Status.h"
#include "UnSetupIni.h"
#include "cl/application.h"
#include "installer_state.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

// The seam, with the folder browser answering a path of its own.
class WizardDialogs : public cl::ScriptedDialogs {
 public:
  std::string BrowsedFolder;
  int Custom(const std::string& kind, const std::string& text, const std::function<int()>& real) override {
    int answer = ScriptedDialogs::Custom(kind, text, real);
    if (kind == "BrowseForFolder" && answer && frmMain) frmMain->dlgFolder.SelectedFolder = BrowsedFolder;
    return answer;
  }
};

inline std::vector<DWORD>& Delays() {
  static std::vector<DWORD> delays;
  return delays;
}
inline void RecordDelay(DWORD ms) { Delays().push_back(ms); }

class StartUpTest : public ::testing::Test {
 protected:
  InstallerStateGuard state;
  WizardDialogs ui;
  std::unique_ptr<cl::Application> app;
  TfrmBack* b = nullptr;
  TfrmMain* w = nullptr;
  TfrmStatus* status = nullptr;
  TfrmCustomDlg* confirm = nullptr;
  TempFolder exe, tmp, win;

  // The program's four windows, made anew.
  void Fresh() {
    app.reset();
    app.reset(new cl::Application);
    b = &app->CreateForm<TfrmBack>();
    w = &app->CreateForm<TfrmMain>();
    status = &app->CreateForm<TfrmStatus>();
    confirm = &app->CreateForm<TfrmCustomDlg>();
  }

  StartUpTest() {
    ::GetCurrentDirectoryA(MAX_PATH, savedCwd_);
    Fresh();
    Delays().clear();
    Delay = RecordDelay;
    // Machine folders of the test: everything private, the rest plainly fake.
    const char* values[PathMacroCount] = {
        "(App)", "C:\\Program Files\\", "", "C:\\WINDOWS\\SYSTEM\\", "", "C:\\", "", "C:\\",
        "C:\\Menu\\", "C:\\Menu\\Prog\\", "C:\\Desk\\", "C:\\Menu\\Prog\\Start\\", "C:\\SendTo\\",
        "C:\\All\\Menu\\", "C:\\All\\Prog\\", "C:\\All\\Desk\\", "C:\\All\\Start\\"};
    for (int m = 0; m < PathMacroCount; ++m) PathMacroValues[m] = values[m];
    PathMacroValues[pmWin] = win.Path();
    PathMacroValues[pmTmp] = tmp.Path();
    ExeDir = exe.Path();
  }
  ~StartUpTest() override {
    app.reset();
    ::SetCurrentDirectoryA(savedCwd_);  // the uninstall run moves into (Tmp)
  }

  // The description next to the program, then the start-up with the given argument.
  void Start(const std::string& ini, const std::string& argument = "", const std::string& fatal = "") {
    exe.Write("SETUP.INI", ini);
    w->StartUp(argument, fatal);
  }
  // The control that shows: one of the three pages or the option page.
  std::string Page() const {
    std::string page;
    if (w->fraTitle.Visible()) page += "welcome ";
    if (w->fraReadme.Visible()) page += "text ";
    if (w->fraSelectType.Visible()) page += "type ";
    if (w->grpMessage.Visible() && w->grpSetupFolder.Visible() && w->grpOption.Visible())
      page += "options ";
    if (!page.empty()) page.pop_back();
    return page;
  }

 private:
  char savedCwd_[MAX_PATH] = "";
};

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <vector>

#include "Back.h"
#include "CusDlg.h"
#include "Environment.h"
#include "Main.h"
#include "SetupLists.h"
#include "SetupRun.h"
#include "Status.h"
#include "SystemOps.h"
#include "UnSetupIni.h"
#include "cl/application.h"
#include "installer_state.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

namespace {

const char CloseQuestion[] = "セットアップ・アンセットアップは終了していません．\r\n終了してもよろしいですか？";

std::vector<LONG> notified;
void RecordNotify(LONG eventId) { notified.push_back(eventId); }

// The events that the shell told a listening window of.
const UINT ShellMessage = WM_APP + 7;
LONG shellEvents = 0;
LRESULT CALLBACK ShellListener(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == ShellMessage) {
    shellEvents |= LONG(l);  // the event of the old delivery
    return 0;
  }
  return ::DefWindowProcA(hwnd, message, w, l);
}

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The program's four windows in their order of creation, the scripted seam and a private
// temporary folder standing for (Tmp).
class Installer : public ::testing::Test {
 protected:
  cl::Application app;
  cl::ScriptedDialogs ui;
  TfrmBack& back = app.CreateForm<TfrmBack>();
  TfrmMain& wizard = app.CreateForm<TfrmMain>();
  TfrmStatus& status = app.CreateForm<TfrmStatus>();
  TfrmCustomDlg& confirm = app.CreateForm<TfrmCustomDlg>();
  InstallerStateGuard state;
  TempFolder tmp;
  void (*realNotify)(LONG) = ShellChangeNotify;

  Installer() {
    PathMacroValues[pmTmp] = tmp.Path();
    notified.clear();
    ShellChangeNotify = RecordNotify;
  }
  ~Installer() override {
    app.DestroyForms();
  }
  // A click on a button as the wizard's message loop sees it.
  void PostClick(cl::Button& button) {
    ::PostMessageA(wizard.Handle(), WM_COMMAND, MAKEWPARAM(button.Id(), BN_CLICKED), LPARAM(button.Handle()));
  }
  // A wizard past its first activation, so showing it starts nothing.
  void Started() { wizard.btnEvent.SetCaption("セットアップ続行(&C)"); }
  void MakeWorkFolder(const std::string& name) {
    ::CreateDirectoryA(tmp.File(name).c_str(), nullptr);
    tmp.Write(name + "\\SETUP.INI", "[Title]\r\n");
  }
};

}  // namespace

TEST_F(Installer, WindowsAsDesigned) {
  EXPECT_EQ(&back, app.MainForm());
  EXPECT_EQ(&back, frmBack);
  EXPECT_EQ(&wizard, frmMain);
  EXPECT_EQ(&status, frmStatus);
  EXPECT_EQ(&confirm, frmCustomDlg);
  EXPECT_EQ("Tarsel! Setup 200x", back.Caption());
  EXPECT_FALSE(back.Enabled());
  EXPECT_EQ(RGB(0, 128, 128), back.Color());
  EXPECT_EQ(16, back.lblBackTitle1.Left());
  EXPECT_EQ(16, back.lblBackTitle1.Top());
  EXPECT_TRUE(back.lblBackTitle1.Transparent());
  EXPECT_FALSE(back.lblPrgTitle1.Visible());
  EXPECT_FALSE(back.lblPrgTitle2.Visible());
  EXPECT_EQ("ＭＳ Ｐゴシック", back.lblBackTitle1.Font().Name);
  EXPECT_EQ(32, back.lblBackTitle1.Font().Height);
  EXPECT_EQ("ＭＳ Ｐ明朝", back.lblPrgTitle1.Font().Name);
  EXPECT_EQ("Tarsel! Setup 200x", wizard.Caption());
  EXPECT_EQ(489, wizard.ClientWidth());
  EXPECT_EQ(297, wizard.ClientHeight());
  EXPECT_EQ("", wizard.btnEvent.Caption());
  EXPECT_FALSE(wizard.btnEvent.Enabled());
  EXPECT_EQ("セットアップ終了(&E)", wizard.btnEnd.Caption());
  EXPECT_FALSE(wizard.btnEnd.Enabled());
  EXPECT_EQ("Can't Delete", wizard.lblFormShare.Caption());
  EXPECT_FALSE(wizard.lblFormShare.Visible());
  EXPECT_EQ("進行状況", status.Caption());
  EXPECT_EQ("ファイル削除の確認", confirm.Caption());
  // The task switcher's icon: the window class is registered without one and every window of
  // the class shares it, so it is cleared first; a new background window puts the program's
  // icon there.
  ::SetClassLongPtrA(back.Handle(), GCL_HICON, 0);
  ASSERT_EQ(0, ::GetClassLongPtrA(wizard.Handle(), GCL_HICON));
  TfrmBack& another = app.CreateForm<TfrmBack>();
  ASSERT_NE(nullptr, app.Icon());
  EXPECT_EQ(LONG_PTR(app.Icon()), LONG_PTR(::GetClassLongPtrA(another.Handle(), GCL_HICON)));
}

TEST_F(Installer, EndButtonSetsModalResult) {
  wizard.btnEndClick(wizard.btnEnd);
  EXPECT_EQ(1, wizard.ModalResult());
}

TEST_F(Installer, CloseQuestionByState) {
  struct Case {
    bool finished;
    const char* endCaption;
    int answer;  // 0: no question expected
    bool canClose;
  } cases[] = {
      {true, "セットアップ終了(&E)", 0, true},
      {false, "同意しない(&N)", 0, true},
      {false, "終了(&E)", 0, true},
      {false, "セットアップ終了(&E)", IDNO, false},
      {false, "セットアップ終了(&E)", IDYES, true},
      {false, "アンセットアップ終了(&E)", IDNO, false},
      {false, "アンセットアップ終了(&E)", IDYES, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.endCaption) + (c.finished ? " finished" : "") + " answer " +
                 std::to_string(c.answer));
    back.SetEnabled(c.finished);
    wizard.btnEnd.SetCaption(c.endCaption);
    wizard.SetModalResult(cl::mrNone);
    if (c.answer) ui.ExpectMessage(CloseQuestion, "終了確認", 0x24, c.answer);
    bool canClose = !c.canClose;
    wizard.FormCloseQuery(wizard, canClose);
    ui.Verify();
    EXPECT_EQ(c.canClose, canClose);
    // Yes marks the work finished and closes with result 1; No leaves everything as it was.
    EXPECT_EQ(c.finished || c.answer == IDYES, back.Enabled());
    EXPECT_EQ(c.answer == IDYES ? 1 : 0, wizard.ModalResult());
  }
}

TEST_F(Installer, EndOnWelcomePageAsksAndNoKeepsTheWizard) {
  MakeWorkFolder("TSTMP1");
  MakeWorkFolder("TSTMP2");
  Started();
  wizard.btnEnd.SetEnabled(true);
  PostClick(wizard.btnEnd);  // answered No: the wizard stays
  PostClick(wizard.btnEnd);  // answered Yes: it closes
  ui.ExpectMessage(CloseQuestion, "終了確認", 0x24, IDNO).ExpectMessage(CloseQuestion, "終了確認", 0x24, IDYES);
  EXPECT_EQ(1, wizard.RunModal());
  ui.Verify();
  EXPECT_FALSE(wizard.Visible());
  EXPECT_TRUE(back.Enabled());
  EXPECT_FALSE(Exists(tmp.File("TSTMP1")));
  EXPECT_FALSE(Exists(tmp.File("TSTMP2")));
  EXPECT_TRUE(notified.empty());  // the wizard was never hidden: no run took place
}

TEST_F(Installer, RefusedLicenceClosesWithoutQuestion) {
  Started();
  wizard.btnEnd.SetCaption("同意しない(&N)");
  wizard.btnEnd.SetEnabled(true);
  PostClick(wizard.btnEnd);
  EXPECT_EQ(1, wizard.RunModal());
  EXPECT_TRUE(ui.Calls.empty());
  EXPECT_FALSE(back.Enabled());
}

TEST_F(Installer, CloseSweepsEveryNumberedWorkFolder) {
  for (const char* name : {"TSTMP1", "TSTMP7", "TSTMP99", "TSTMP100", "TSTMP0", "TSTMPX", "OTHER"})
    MakeWorkFolder(name);
  ::CreateDirectoryA(tmp.File("TSTMP7\\deep").c_str(), nullptr);
  tmp.Write("TSTMP7\\deep\\SETUPB.EXE", "MZ");
  tmp.Write("TSTMP3", "a file, not a folder");
  Started();
  wizard.Show();
  cl::CloseAction action = cl::CloseAction::Hide;
  wizard.FormClose(wizard, action);
  for (const char* gone : {"TSTMP1", "TSTMP7", "TSTMP99"}) EXPECT_FALSE(Exists(tmp.File(gone))) << gone;
  for (const char* kept : {"TSTMP100", "TSTMP0", "TSTMPX", "OTHER", "TSTMP3"}) EXPECT_TRUE(Exists(tmp.File(kept))) << kept;
  EXPECT_TRUE(notified.empty());
}

TEST_F(Installer, CloseAfterARunNotifiesTheShellThreeTimes) {
  MakeWorkFolder("TSTMP4");
  wizard.Hide();  // a run hides the wizard while it works
  cl::CloseAction action = cl::CloseAction::Hide;
  wizard.FormClose(wizard, action);
  EXPECT_FALSE(Exists(tmp.File("TSTMP4")));
  EXPECT_EQ((std::vector<LONG>{SHCNE_ASSOCCHANGED, SHCNE_UPDATEITEM, SHCNE_UPDATEDIR}), notified);
}

TEST_F(Installer, CloseAfterARunWithTheRealShell) {
  ShellChangeNotify = realNotify;
  // A window that the shell tells of changes anywhere in the name space.
  HWND listener = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, listener);
  ::SetWindowLongPtrA(listener, GWLP_WNDPROC, LONG_PTR(&ShellListener));
  shellEvents = 0;
  LPITEMIDLIST desktop = nullptr;
  ASSERT_TRUE(SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop)));
  SHChangeNotifyEntry entry{desktop, TRUE};
  const ULONG registration =
      ::SHChangeNotifyRegister(listener, SHCNRF_ShellLevel | SHCNRF_InterruptLevel,
                               SHCNE_ASSOCCHANGED | SHCNE_UPDATEITEM | SHCNE_UPDATEDIR, ShellMessage, 1, &entry);
  ASSERT_NE(0u, registration);
  MakeWorkFolder("TSTMP5");
  cl::CloseAction action = cl::CloseAction::Hide;
  wizard.FormClose(wizard, action);
  EXPECT_FALSE(Exists(tmp.File("TSTMP5")));
  MSG message;
  const DWORD until = ::GetTickCount() + 5000;
  while (!(shellEvents & SHCNE_ASSOCCHANGED) && ::GetTickCount() < until) {
    if (::PeekMessageA(&message, listener, 0, 0, PM_REMOVE))
      ::DispatchMessageA(&message);
    else
      ::Sleep(10);
  }
  ::SHChangeNotifyDeregister(registration);
  ::CoTaskMemFree(desktop);
  ::DestroyWindow(listener);
  // The association change reaches every listener; the other two name no item, so the shell
  // passes them to none.
  EXPECT_EQ(SHCNE_ASSOCCHANGED, shellEvents & SHCNE_ASSOCCHANGED);
}

TEST_F(Installer, FirstResizeRunsTheWizardOnceThenCloses) {
  int shown = 0;
  ui.ExpectModal([&](cl::Form& form) {
    ++shown;
    EXPECT_EQ(&wizard, &form);
    // The caption is set before the wizard shows; the test program has no version resource.
    EXPECT_EQ("Tarsel! Setup 200x Version0.00β3(Build:0000)", back.Caption());
    EXPECT_EQ(back.lblBackTitle1.Left() + 2, back.lblBackTitle2.Left());
    EXPECT_EQ(back.lblBackTitle1.Top() + 2, back.lblBackTitle2.Top());
    EXPECT_TRUE(back.Visible());
    EXPECT_TRUE(::IsZoomed(back.Handle()));
    back.SetEnabled(true);
    return 1;
  });
  back.SetBounds(0, 0, 300, 200);  // hidden: not yet the first resize
  EXPECT_EQ(0, shown);
  back.Show();  // maximised: the first resize
  ui.Verify();
  EXPECT_EQ(1, shown);
  EXPECT_EQ("Tarsel! Setup 200x Version0.00β3(Build:0000)", back.VersionCaption);
  EXPECT_TRUE(app.Terminated());  // the background window closed
  back.Show();
  back.SetBounds(10, 10, 400, 300);
  back.FormResize(back);
  EXPECT_EQ(1, shown);
}

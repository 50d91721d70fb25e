// The editing palette with the manager's main window: the main window hands the palette the
// active seal window, so switching and closing seal windows resize, refill and collapse it.
// The main window reads the companion's registry key at its first show.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ChildWin.h"
#include "Control.h"
#include "Main.h"
#include "palette_user.h"
#include "scripted_dialogs.h"

namespace {

using namespace palette_user;

// The manager's start-up forms with the main window shown; the main window hands the palette
// the active seal window on every change of the active form.
class EditingPaletteMainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cl::Registry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("Software\\Pyk\\Kirune", true));
    reg.WriteString("SetupRoot", "C:\\kirune");  // a known companion folder: the first show asks nothing
    app_ = std::make_unique<cl::Application>();
    CreateManagerForms(*app_);
    MainForm->Show();
    app_->ProcessMessages();
  }
  void TearDown() override {
    app_->DestroyForms();
    ForgetManagerForms();
    app_.reset();
    ui_.Verify();
  }
  TMDIChild& New(cl::MenuItem& command) {
    command.Click();
    app_->ProcessMessages();
    return *MainForm->ActiveSealWindow();
  }
  void Select(TMDIChild& w) {
    w.BringToFront();
    app_->ProcessMessages();
  }

  cl::ScriptedDialogs ui_;
  std::unique_ptr<cl::Application> app_;
};

TEST_F(EditingPaletteMainWindowTest, SwitchingBetweenNameAndDateWindowsResizesAndRefills) {
  TControlForm& palette = *ControlForm;
  EXPECT_EQ(2, palette.ClientHeight());  // collapsed until a seal window shows its settings
  TMDIChild& name = New(MainForm->mNewName);
  EXPECT_EQ(&name, palette.ChildForm);
  EXPECT_EQ(537, palette.ClientHeight());
  EXPECT_EQ("名", palette.Edit1.Text());
  SetFieldText(name.NameStamp.Text1, "佐");
  TMDIChild& date = New(MainForm->mNewDate);
  SetFieldText(date.DateStamp.Text1, "総務");
  EXPECT_EQ(&date, palette.ChildForm);
  EXPECT_EQ(173, palette.ClientWidth());
  EXPECT_EQ(581, palette.ClientHeight());
  EXPECT_EQ("組織", palette.Edit5.Text());
  const int left = palette.Left(), top = palette.Top();

  Select(name);
  EXPECT_EQ(&name, palette.ChildForm);
  EXPECT_EQ(173, palette.ClientWidth());
  EXPECT_EQ(537, palette.ClientHeight());
  EXPECT_TRUE(palette.Panel1.Visible());
  EXPECT_FALSE(palette.Panel2.Visible());
  EXPECT_EQ("佐", palette.Edit1.Text());

  Select(date);
  EXPECT_EQ(&date, palette.ChildForm);
  EXPECT_EQ(581, palette.ClientHeight());
  EXPECT_TRUE(palette.Panel2.Visible());
  EXPECT_FALSE(palette.Panel1.Visible());
  EXPECT_EQ("総務", palette.Edit5.Text());
  EXPECT_EQ(left, palette.Left());
  EXPECT_EQ(top, palette.Top());

  // An edit goes to the active window only.
  TypeInto(palette.Edit5, "部");
  EXPECT_EQ("総務部", FieldText(date.DateStamp.Text1));
  EXPECT_EQ("佐", FieldText(name.NameStamp.Text1));
  EXPECT_EQ("", FieldText(name.DateStamp.Text1));
}

TEST_F(EditingPaletteMainWindowTest, TwoNameWindowsEachShowTheirOwnRecords) {
  TControlForm& palette = *ControlForm;
  TMDIChild& a = New(MainForm->mNewName);
  a.NameStamp.StampSize = 104;
  a.NameStamp.LineWidth = 6;
  TMDIChild& b = New(MainForm->mNewName);
  b.NameStamp.StampSize = 143;
  b.NameStamp.LineWidth = 3;
  Select(a);
  EXPECT_EQ(104, palette.UpDown2.Position());
  EXPECT_EQ(0, palette.RadioGroup1.ItemIndex());
  Select(b);
  EXPECT_EQ(143, palette.UpDown2.Position());
  EXPECT_EQ(3, palette.RadioGroup1.ItemIndex());
  EXPECT_EQ(104, a.NameStamp.StampSize);
  EXPECT_EQ(6, a.NameStamp.LineWidth);
}

TEST_F(EditingPaletteMainWindowTest, ClosingTheLastWindowCollapsesThePalette) {
  TControlForm& palette = *ControlForm;
  TMDIChild& name = New(MainForm->mNewName);
  New(MainForm->mNewDate);
  const int left = palette.Left(), top = palette.Top();
  MainForm->FileCloseItem.Click();
  app_->ProcessMessages();
  EXPECT_EQ(1, MainForm->MDIChildCount());
  EXPECT_EQ(&name, palette.ChildForm);
  EXPECT_EQ(537, palette.ClientHeight());
  MainForm->FileCloseItem.Click();
  app_->ProcessMessages();
  EXPECT_EQ(0, MainForm->MDIChildCount());
  EXPECT_EQ(nullptr, palette.ChildForm);
  EXPECT_EQ(173, palette.ClientWidth());
  EXPECT_EQ(2, palette.ClientHeight());
  EXPECT_EQ(left, palette.Left());
  EXPECT_EQ(top, palette.Top());
  EXPECT_TRUE(palette.Visible());
  // The panel's controls lead nowhere now.
  TypeInto(palette.Edit1, "x");
  Click(palette.Button1);
  EXPECT_TRUE(ui_.Calls.empty());
}

// The palette keeps following the active window when the main window comes back to the front:
// the window created last stays active, it does not hand the focus back to an older one.
TEST_F(EditingPaletteMainWindowTest, ComingBackToTheMainWindowKeepsTheActiveWindow) {
  TControlForm& palette = *ControlForm;
  TMDIChild& name = New(MainForm->mNewName);
  palette.BringToFront();  // the user works in the palette: the main window is in the background
  app_->ProcessMessages();
  MainForm->mNewDate.Click();
  app_->ProcessMessages();
  TMDIChild* date = MainForm->ActiveSealWindow();
  ASSERT_NE(nullptr, date);
  ASSERT_NE(&name, date);
  MainForm->BringToFront();
  app_->ProcessMessages();
  EXPECT_EQ(date, MainForm->ActiveSealWindow());
  EXPECT_EQ(date, palette.ChildForm);
  EXPECT_EQ(581, palette.ClientHeight());
}

}  // namespace

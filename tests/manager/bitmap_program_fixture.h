// Shared by the bitmap-seal tests of the whole program: the start-up forms with a known
// companion folder, and no kit image left once they are gone.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "ImgKit.h"
#include "Main.h"
#include "bitmap_fixture.h"
#include "cl/registry.h"
#include "scripted_dialogs.h"

namespace bitmap_test {

// The six forms; the kit's live images are counted from before the main window loads it to
// after every form is destroyed. The clipboard is emptied before and after.
class BitmapProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      cl::Registry reg(HKEY_CURRENT_USER);
      ASSERT_TRUE(reg.OpenKey("Software\\Pyk\\Kirune", true));
      reg.WriteString("SetupRoot", "C:\\kirune");
    }
    live_ = ImageKitLiveImages();
    app_ = std::make_unique<cl::Application>();
    CreateManagerForms(*app_);
    MainForm->Show();
    app_->ProcessMessages();
    EmptyTheClipboard();
  }
  void TearDown() override {
    app_->DestroyForms();
    ForgetManagerForms();
    app_.reset();
    ui_.Verify();
    EXPECT_EQ(live_, ImageKitLiveImages()) << "kit images left over";
    EmptyTheClipboard();
  }

  cl::ScriptedDialogs ui_;
  std::unique_ptr<cl::Application> app_;
  int live_ = 0;
};

}  // namespace bitmap_test

// Bitmap editing in the whole program: the palette's buttons on a window opened through the main
// window, the dialogs created at start, the status bar after an undo, and pasted images of each
// colour depth.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ChildWin.h"
#include "Control.h"
#include "ImgKit.h"
#include "Main.h"
#include "bitmap_fixture.h"
#include "cl/registry.h"
#include "fDither.h"
#include "fResize.h"
#include "palette_user.h"
#include "scripted_dialogs.h"

using namespace bitmap_test;
using namespace palette_user;

namespace {

int BitsOf(HGLOBAL image) {
  auto* h = static_cast<BITMAPINFOHEADER*>(::GlobalLock(image));
  if (!h) return 0;
  const int bits = h->biBitCount;
  ::GlobalUnlock(image);
  return bits;
}

// The start-up forms with a known companion folder; no kit image is left once they are gone.
class BitmapEditingProgram : public ::testing::Test {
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

  // A DIB of the size and depth pasted through Edit > Paste; the new window or none.
  TMDIChild* Paste(int w, int h, int bpp) {
    DibSpec s;
    s.width = w;
    s.height = h;
    s.bpp = bpp;
    if (bpp <= 8) s.palette = ColourTable(1 << bpp);
    EXPECT_TRUE(PutOnClipboard(CF_DIB, MakeDib(s, [&](int x, int y) {
      return bpp <= 8 ? std::uint32_t((x * 2 / w) + 2 * (y * 2 / h)) % (1u << bpp) : QuarterColour(x, y, w, h);
    })));
    MainForm->PasteItem.Click();
    app_->ProcessMessages();
    return MainForm->ActiveSealWindow();
  }

  cl::ScriptedDialogs ui_;
  std::unique_ptr<cl::Application> app_;
  int live_ = 0;
};

}  // namespace

TEST_F(BitmapEditingProgram, PastedImagesAreConvertedFromSixteenBitsOnly) {
  const struct { int bpp; int type; int storedBits; } cases[] = {
      {8, 3, 8}, {4, 2, 4}, {24, 5, 24}, {16, 6, 24}, {32, 7, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bpp);
    TMDIChild* w = Paste(60, 50, c.bpp);
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(c.type, w->ImageInfo.ColorType);
    EXPECT_EQ(c.storedBits, BitsOf(w->ImageHandle));
    EXPECT_EQ((std::vector<int>{5, 0, 50, 50}),
              (std::vector<int>{w->RectShape.Left(), w->RectShape.Top(), w->RectShape.Width(), w->RectShape.Height()}));
    EXPECT_TRUE(ControlForm->Panel3.Visible());
    EXPECT_FALSE(ControlForm->btUndo.Enabled());
    EXPECT_EQ(live_ + 1, ImageKitLiveImages());
    w->Close();
    app_->ProcessMessages();
  }
}

TEST_F(BitmapEditingProgram, DialogsOfTheProgramEditTheActiveWindowAndUndoRefreshesTheStatusBar) {
  TMDIChild* w = Paste(200, 100, 24);
  ASSERT_NE(nullptr, w);
  ASSERT_EQ(w, ControlForm->ChildForm);
  EXPECT_EQ("画像情報 ： 横[200], 縦[100], 色数[1600000]", MainForm->StatusBar.SimpleText());

  ui_.ExpectModal([&](cl::Form& form) {
    EXPECT_EQ(DitherForm, &form);
    EXPECT_EQ(0, DitherForm->RadioGroup1.ItemIndex());
    Click(DitherForm->bOK);
    return form.ModalResult();
  });
  Click(ControlForm->Button16);
  EXPECT_EQ(8, BitsOf(w->ImageHandle));
  EXPECT_TRUE(ControlForm->btUndo.Enabled());
  // The reduction leaves the status bar as it was.
  EXPECT_EQ("画像情報 ： 横[200], 縦[100], 色数[1600000]", MainForm->StatusBar.SimpleText());

  ui_.ExpectModal([&](cl::Form& form) {
    EXPECT_EQ(ResizeForm, &form);
    SetEditText(ResizeForm->Edit2, "50");
    EXPECT_EQ("100", ResizeForm->Edit1.Text());
    Click(ResizeForm->bOK);
    return form.ModalResult();
  });
  Click(ControlForm->Button13);
  EXPECT_EQ(100, w->ImageInfo.Width);
  EXPECT_EQ(50, w->ImageInfo.Height);
  EXPECT_EQ(live_ + 2, ImageKitLiveImages());

  // Undo goes back to the reduced image and shows its information.
  Click(ControlForm->btUndo);
  EXPECT_EQ(200, w->ImageInfo.Width);
  EXPECT_EQ(3, w->ImageInfo.ColorType);
  EXPECT_EQ("画像情報 ： 横[200], 縦[100], 色数[256]", MainForm->StatusBar.SimpleText());
  EXPECT_FALSE(ControlForm->btUndo.Enabled());
  EXPECT_EQ(live_ + 1, ImageKitLiveImages());
}

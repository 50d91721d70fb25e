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
#include "bitmap_program_fixture.h"
#include "cl/registry.h"
#include "fDither.h"
#include "fResize.h"
#include "palette_user.h"
#include "scripted_dialogs.h"

using namespace bitmap_test;
using namespace palette_user;

namespace {

// The start-up forms; images come in through Edit > Paste.
class BitmapEditingProgram : public BitmapProgram {
 protected:
  // A DIB of the size and depth pasted through Edit > Paste; the new window or none.
  TMDIChild* Paste(int w, int h, int bpp) {
    EXPECT_TRUE(PutOnClipboard(CF_DIB, QuarterDib(w, h, bpp)));
    MainForm->PasteItem.Click();
    app_->ProcessMessages();
    return MainForm->ActiveSealWindow();
  }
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

// Editing bitmap seals as the user does: dragging the selection square with real mouse messages
// on the image, the bitmap panel's buttons, the cut and its undo, and the colour-reduction and
// resize dialogs driven on the real forms. Every test ends with no kit image left over.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChildWin.h"
#include "Control.h"
#include "ImgKit.h"
#include "bitmap_fixture.h"
#include "fDither.h"
#include "fResize.h"
#include "palette_user.h"
#include "scripted_dialogs.h"

using namespace bitmap_test;
using namespace palette_user;

namespace {

// The bytes of a kit image.
std::vector<std::uint8_t> Bytes(HGLOBAL image) {
  std::vector<std::uint8_t> out;
  if (!image) return out;
  const auto* p = static_cast<const std::uint8_t*>(::GlobalLock(image));
  if (!p) return out;
  out.assign(p, p + ::GlobalSize(image));
  ::GlobalUnlock(image);
  return out;
}

// The frame (the main window), the palette, the two dialogs and the kit; seal windows opened
// from BMP files of the test's own folder.
class BitmapEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ("", LoadImageKit());
    live_ = ImageKitLiveImages();
    dir_ = std::string("bitmapedit_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    RemoveFolder();
    ASSERT_TRUE(::CreateDirectoryA(dir_.c_str(), nullptr));
    app_ = std::make_unique<cl::Application>();
    frame_ = &app_->CreateForm<cl::MDIFrame>();
    frame_->SetBounds(10, 20, 1100, 900);
    frame_->Show();
    palette_ = &app_->CreateForm<TControlForm>();
    palette_->Show();
    dither_ = &app_->CreateForm<TDitherForm>();
    resize_ = &app_->CreateForm<TResizeForm>();
    ASSERT_EQ(palette_, ControlForm);
    ASSERT_EQ(dither_, DitherForm);
    ASSERT_EQ(resize_, ResizeForm);
    app_->ProcessMessages();
  }
  void TearDown() override {
    ui_.Verify();
    app_->DestroyForms();
    app_.reset();
    EXPECT_EQ(nullptr, ControlForm);
    EXPECT_EQ(nullptr, DitherForm);
    EXPECT_EQ(nullptr, ResizeForm);
    EXPECT_EQ(live_, ImageKitLiveImages()) << "kit images left over";
    FreeImageKit();
    RemoveFolder();
  }

  // A seal window opened from a BMP of the four coloured quarters (indices 0..3 when indexed),
  // handed to the palette as the main window does.
  TMDIChild& Open(int w, int h, int bpp = 24, bool grey = false) {
    DibSpec s;
    s.width = w;
    s.height = h;
    s.bpp = bpp;
    if (bpp <= 8) s.palette = grey ? GreyTable(1 << bpp) : ColourTable(1 << bpp);
    const std::string path = dir_ + "\\" + std::to_string(++files_) + ".bmp";
    EXPECT_TRUE(WriteBmp(path, MakeDib(s, [&](int x, int y) {
      if (bpp <= 8) return std::uint32_t((x * 2 / w) + 2 * (y * 2 / h)) % (1u << bpp);
      // A colour ramp, so that the ways of reducing give different images.
      return std::uint32_t((x * 255 / w) << 16 | (y * 255 / h) << 8 | ((x + y) * 127 / (w + h)));
    })));
    TMDIChild& child = app_->CreateForm<TMDIChild>();
    child.SetCaption(path);
    palette_->ChildForm = &child;
    EXPECT_TRUE(child.LoadFromFile(path));
    app_->ProcessMessages();
    return child;
  }

  // Mouse messages on the image, at its client coordinates.
  static void Press(TMDIChild& w, bool left, int x, int y) {
    ::SendMessageA(w.Image1.Handle(), left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, left ? MK_LBUTTON : MK_RBUTTON,
                   MAKELPARAM(x, y));
  }
  static void MoveTo(TMDIChild& w, int x, int y, WPARAM keys = MK_LBUTTON) {
    ::SendMessageA(w.Image1.Handle(), WM_MOUSEMOVE, keys, MAKELPARAM(x, y));
  }
  static void Release(TMDIChild& w, bool left, int x, int y) {
    ::SendMessageA(w.Image1.Handle(), left ? WM_LBUTTONUP : WM_RBUTTONUP, 0, MAKELPARAM(x, y));
  }
  // A drag from (x, y) by each step in turn, then the release.
  static void Drag(TMDIChild& w, bool left, std::vector<POINT> steps, int x = 200, int y = 200) {
    Press(w, left, x, y);
    POINT at{x, y};
    for (POINT d : steps) {
      at = POINT{x + d.x, y + d.y};
      MoveTo(w, at.x, at.y, left ? MK_LBUTTON : MK_RBUTTON);
    }
    Release(w, left, at.x, at.y);
  }
  // A square's left, top, width and height.
  static std::vector<int> Square(TMDIChild& w) {
    const cl::Shape& s = w.RectShape;
    return {s.Left(), s.Top(), s.Width(), s.Height()};
  }

  // The next modal dialog, acted on by the test as the user; its answer is the form's result.
  void OnModal(cl::Form& expected, std::function<void()> act) {
    ui_.ExpectModal([&expected, act](cl::Form& form) {
      EXPECT_EQ(&expected, &form);
      form.SetModalResult(cl::mrNone);
      act();
      return form.ModalResult();
    });
  }

  cl::ScriptedDialogs ui_;
  std::unique_ptr<cl::Application> app_;
  cl::MDIFrame* frame_ = nullptr;
  TControlForm* palette_ = nullptr;
  TDitherForm* dither_ = nullptr;
  TResizeForm* resize_ = nullptr;
  int live_ = 0;

 private:
  void RemoveFolder() { test_files::RemoveFolder(dir_); }
  std::string dir_;
  int files_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The bitmap panel

TEST_F(BitmapEditing, PanelHoldsItsControlsAndShowsTheWindowsSettings) {
  cl::Panel& p = palette_->Panel3;
  EXPECT_EQ(169, p.Width());
  EXPECT_EQ(225, p.Height());
  const struct {
    cl::Button& button;
    const char* caption;
  } buttons[] = {{palette_->Button11, "範囲拡大"}, {palette_->Button12, "範囲縮小"}, {palette_->Button15, "切り取り"},
                 {palette_->Button16, "減色処理"}, {palette_->Button13, "拡大・縮小"}, {palette_->btUndo, "UNDO"}};
  for (const auto& b : buttons) {
    EXPECT_EQ(b.caption, b.button.Caption());
    EXPECT_EQ(&p, b.button.Parent());
    EXPECT_LE(b.button.Top() + b.button.Height(), p.Height()) << b.caption;
  }
  EXPECT_EQ("ビットマップ印の編集", palette_->Label3.Caption());
  EXPECT_TRUE(palette_->Label3.Font().Style & cl::FontUnderline);
  EXPECT_EQ("解像度は毎回設定が必要", palette_->Label16.Caption());
  EXPECT_EQ(RGB(0, 0, 128), palette_->Label16.Font().Color);
  EXPECT_TRUE(palette_->Label16.Font().Style & cl::FontBold);
  EXPECT_EQ("印刷時の大きさ", palette_->Label12.Caption());
  EXPECT_EQ("mm", palette_->Label13.Caption());
  EXPECT_EQ(41, palette_->StaticText1.Width());
  EXPECT_EQ("印刷解像度", palette_->RadioGroup9.Caption());
  ASSERT_EQ(2, palette_->RadioGroup9.ItemCount());
  EXPECT_EQ("260ﾋﾟｸｾﾙ/cm ( =認印 )", palette_->RadioGroup9.Items(0));
  EXPECT_EQ("153ﾋﾟｸｾﾙ/cm ( =日付印 )", palette_->RadioGroup9.Items(1));
  EXPECT_EQ(-1, palette_->RadioGroup9.ItemIndex());

  // The fill chooses the window's scale and shows its square's size; a new image has no undo.
  TMDIChild& w = Open(300, 249);
  w.BmpResolution = 1;
  w.UpdateControlPanel();
  EXPECT_TRUE(p.Visible());
  EXPECT_EQ(1, palette_->RadioGroup9.ItemIndex());
  EXPECT_EQ("16.34", palette_->StaticText1.Caption());
  EXPECT_FALSE(palette_->btUndo.Enabled());
  w.HasUndo = true;  // the fill follows the flag alone
  w.UpdateControlPanel();
  EXPECT_TRUE(palette_->btUndo.Enabled());
  w.HasUndo = false;
}

TEST_F(BitmapEditing, ReadOutIsTheWidthPlusOneAtTheChosenScale) {
  const struct { int side; int item; const char* text; } cases[] = {
      {249, 0, "9.62"}, {249, 1, "16.34"}, {259, 0, "10.00"}, {152, 1, "10.00"}, {100, 0, "3.88"}, {450, 1, "29.48"},
  };
  TMDIChild& w = Open(640, 480);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    w.RectShape.SetBounds(0, 0, c.side, c.side);
    ClickItem(palette_->RadioGroup9, c.item);
    EXPECT_EQ(c.item, w.BmpResolution);
    ClickItem(palette_->RadioGroup9, c.item);  // a click on the chosen item changes nothing
    w.ShowBitmapSize();
    EXPECT_EQ(c.text, palette_->StaticText1.Caption());
  }
  // The scale is the palette's choice, not the window's.
  w.BmpResolution = 0;
  w.RectShape.SetBounds(0, 0, 249, 249);
  w.ShowBitmapSize();
  ASSERT_EQ(1, palette_->RadioGroup9.ItemIndex());
  EXPECT_EQ("16.34", palette_->StaticText1.Caption());
}

TEST_F(BitmapEditing, SizeButtonsStepByFourWithinTheLimitsButNotTheClient) {
  TMDIChild& w = Open(640, 480);
  ClickItem(palette_->RadioGroup9, 0);
  const struct { int from; cl::Button* button; int to; } cases[] = {
      {448, &palette_->Button11, 450}, {450, &palette_->Button11, 450}, {250, &palette_->Button11, 254},
      {102, &palette_->Button12, 100}, {100, &palette_->Button12, 100}, {250, &palette_->Button12, 246},
      {90, &palette_->Button11, 100},  {460, &palette_->Button12, 450},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + c.button->Caption());
    w.RectShape.SetBounds(390, 230, c.from, c.from);  // at the bottom right corner of the client
    Click(*c.button);
    EXPECT_EQ((std::vector<int>{390, 230, c.to, c.to}), Square(w));
    char text[16];
    std::snprintf(text, sizeof text, "%2.2f", double(float((c.to + 1) / 260.0 * 10)));
    EXPECT_EQ(text, palette_->StaticText1.Caption());
  }
  // While the window is being filled the buttons do nothing.
  w.Updating = true;
  Click(palette_->Button11);
  w.Updating = false;
  EXPECT_EQ(450, w.RectShape.Width());
}

// ---------------------------------------------------------------------------------------------
// The selection square and the mouse

TEST_F(BitmapEditing, LeftDragMovesTheSquareWithinTheClient) {
  // A 640 × 480 image: the square is 250 at (195, 115).
  const struct { std::vector<POINT> steps; int left, top; } cases[] = {
      {{{-50, -50}}, 145, 65},
      {{{-300, 0}}, 0, 115},
      {{{0, -200}}, 195, 0},
      {{{400, 0}}, 390, 115},
      {{{0, 400}}, 195, 230},
      {{{-1000, 1000}}, 0, 230},
      {{{1000, -1000}}, 390, 0},
      {{{-50, 0}, {-60, 10}}, 135, 125},  // each step relative to the press, not to the last step
      {{{0, 0}}, 195, 115},
  };
  TMDIChild& w = Open(640, 480);
  ASSERT_EQ(640, w.ClientWidth());
  ASSERT_EQ(480, w.ClientHeight());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
    w.ResetSelection();
    ClickItem(palette_->RadioGroup9, 0);
    palette_->StaticText1.SetCaption("x");
    Drag(w, true, c.steps);
    EXPECT_EQ((std::vector<int>{c.left, c.top, 250, 250}), Square(w));
    EXPECT_EQ("x", palette_->StaticText1.Caption());  // moving keeps the read-out
    EXPECT_FALSE(w.Moving);
    EXPECT_FALSE(w.Resizing);
  }
  // The press keeps the screen position of the pointer and the square's corner.
  w.ResetSelection();
  Press(w, true, 7, 9);
  POINT screen{7, 9};
  ::ClientToScreen(w.Image1.Handle(), &screen);
  EXPECT_EQ(screen.x, w.LastMouse.x);
  EXPECT_EQ(screen.y, w.LastMouse.y);
  EXPECT_EQ(195, w.StartShapePos.x);
  EXPECT_EQ(115, w.StartShapePos.y);
  EXPECT_TRUE(w.Moving);
  // A right press while moving starts a resize too, but the square only moves.
  Press(w, false, 7, 9);
  EXPECT_TRUE(w.Resizing);
  MoveTo(w, 37, 9, MK_LBUTTON | MK_RBUTTON);
  EXPECT_EQ((std::vector<int>{225, 115, 250, 250}), Square(w));
  Release(w, false, 37, 9);  // any release ends both
  EXPECT_FALSE(w.Moving);
  EXPECT_FALSE(w.Resizing);
  MoveTo(w, 100, 100, 0);
  EXPECT_EQ((std::vector<int>{225, 115, 250, 250}), Square(w));
  // A middle press does nothing.
  ::SendMessageA(w.Image1.Handle(), WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(5, 5));
  MoveTo(w, 50, 50, MK_MBUTTON);
  ::SendMessageA(w.Image1.Handle(), WM_MBUTTONUP, 0, MAKELPARAM(50, 50));
  EXPECT_EQ((std::vector<int>{225, 115, 250, 250}), Square(w));
}

TEST_F(BitmapEditing, RightDragResizesHorizontallyWithinTheLimitsAndTheClient) {
  // A 640 × 480 image: the square is 250 at (195, 115); it grows to the right and downwards.
  const struct { std::vector<POINT> steps; int side; } cases[] = {
      {{{50, 0}}, 300},
      {{{10, 0}, {20, 0}}, 270},        // each step from the last one
      {{{-200, 0}}, 100},               // no less than 100
      {{{-200, 0}, {-100, 0}}, 200},    // held at 100, then 100 more
      {{{300, 0}}, 365},                // 450, then the right edge (445), then the bottom (365)
      {{{0, 120}}, 250},                // vertical movement counts for nothing
      {{{0, -120}, {30, 40}}, 280},
  };
  TMDIChild& w = Open(640, 480);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    w.ResetSelection();
    ClickItem(palette_->RadioGroup9, 1);
    Drag(w, false, c.steps);
    EXPECT_EQ((std::vector<int>{195, 115, c.side, c.side}), Square(w));
    char text[16];
    std::snprintf(text, sizeof text, "%2.2f", double(float((c.side + 1) / 153.0 * 10)));
    EXPECT_EQ(text, palette_->StaticText1.Caption());
  }
}

TEST_F(BitmapEditing, ClientEdgesLimitTheSquareBelowTheMinimum) {
  {
    // 100 pixels from the right edge of a 500-pixel-wide client it cannot grow.
    TMDIChild& w = Open(500, 400);
    EXPECT_EQ((std::vector<int>{125, 75, 250, 250}), Square(w));
    Drag(w, false, {{-150, 0}});
    Drag(w, true, {{275, 0}});
    EXPECT_EQ((std::vector<int>{400, 75, 100, 100}), Square(w));
    Drag(w, false, {{50, 0}});
    EXPECT_EQ((std::vector<int>{400, 75, 100, 100}), Square(w));
    w.Close();
  }
  {
    // A client 90 high holds no more than 90, whatever the minimum.
    TMDIChild& w = Open(120, 90);
    EXPECT_EQ((std::vector<int>{15, 0, 90, 90}), Square(w));
    Drag(w, false, {{-10, 0}}, 50, 50);
    EXPECT_EQ((std::vector<int>{15, 0, 90, 90}), Square(w));
    w.Close();
  }
  app_->ProcessMessages();
}

// ---------------------------------------------------------------------------------------------
// Cut and undo

TEST_F(BitmapEditing, CutTakesTheSquareAndUndoBringsTheImageBack) {
  TMDIChild& w = Open(640, 480);
  const std::vector<std::uint8_t> original = Bytes(w.ImageHandle);
  Drag(w, false, {{50, 0}});
  ASSERT_EQ((std::vector<int>{195, 115, 300, 300}), Square(w));
  ClickItem(palette_->RadioGroup9, 1);
  const std::string readout = palette_->StaticText1.Caption();
  EXPECT_FALSE(palette_->btUndo.Enabled());

  Click(palette_->Button15);
  EXPECT_EQ(300, w.ImageInfo.Width);
  EXPECT_EQ(300, w.ImageInfo.Height);
  EXPECT_EQ(300, w.ClientWidth());
  EXPECT_EQ(300, w.ClientHeight());
  EXPECT_EQ((std::vector<int>{25, 25, 250, 250}), Square(w));
  EXPECT_EQ(1, w.BmpResolution);  // the cut leaves the scale and the read-out alone
  EXPECT_EQ(readout, palette_->StaticText1.Caption());
  EXPECT_TRUE(w.HasUndo);
  EXPECT_EQ(original, Bytes(w.UndoHandle));
  EXPECT_TRUE(palette_->btUndo.Enabled());
  EXPECT_EQ(live_ + 2, ImageKitLiveImages());
  // The picture is the square's part of the ramp: its corners are the image's (195, 115) and
  // (494, 414).
  const cl::Bitmap& b = w.Image1.Bitmap();
  ASSERT_EQ(300, b.Width());
  EXPECT_EQ(RGB(195 * 255 / 640, 115 * 255 / 480, (195 + 115) * 127 / 1120), ::GetPixel(b.DC(), 0, 0));
  EXPECT_EQ(RGB(494 * 255 / 640, 414 * 255 / 480, (494 + 414) * 127 / 1120), ::GetPixel(b.DC(), 299, 299));

  // A second cut replaces the undo copy.
  const std::vector<std::uint8_t> first = Bytes(w.ImageHandle);
  Click(palette_->Button15);
  EXPECT_EQ(250, w.ImageInfo.Width);
  EXPECT_EQ(first, Bytes(w.UndoHandle));
  EXPECT_EQ(live_ + 2, ImageKitLiveImages());

  // Undo: the image before the last cut, at its size, scale 0, and no undo left.
  Click(palette_->btUndo);
  EXPECT_EQ(first, Bytes(w.ImageHandle));
  EXPECT_EQ(300, w.ImageInfo.Width);
  EXPECT_EQ(300, w.ClientWidth());
  EXPECT_EQ((std::vector<int>{25, 25, 250, 250}), Square(w));
  EXPECT_EQ(0, w.BmpResolution);
  EXPECT_EQ(0, palette_->RadioGroup9.ItemIndex());
  EXPECT_FALSE(w.HasUndo);
  EXPECT_EQ(nullptr, w.UndoHandle);
  EXPECT_FALSE(palette_->btUndo.Enabled());
  EXPECT_EQ(live_ + 1, ImageKitLiveImages());

  // A second undo does nothing.
  HGLOBAL image = w.ImageHandle;
  palette_->btUndoClick(palette_->btUndo);
  EXPECT_EQ(image, w.ImageHandle);
  EXPECT_EQ(300, w.ImageInfo.Width);
  EXPECT_EQ(live_ + 1, ImageKitLiveImages());
}

TEST_F(BitmapEditing, ASquareBeyondTheImageCutsWhatIsInside) {
  TMDIChild& w = Open(640, 480);
  w.RectShape.SetBounds(400, 300, 300, 300);
  Click(palette_->Button15);
  EXPECT_EQ(240, w.ImageInfo.Width);
  EXPECT_EQ(180, w.ImageInfo.Height);
  EXPECT_NE(nullptr, w.ImageHandle);
  // Entirely outside: the kit gives nothing, the window keeps the whole image.
  w.RectShape.SetBounds(500, 500, 100, 100);
  Click(palette_->Button15);
  EXPECT_NE(nullptr, w.ImageHandle);
  EXPECT_EQ(240, w.ImageInfo.Width);
  EXPECT_EQ(180, w.ImageInfo.Height);
  EXPECT_EQ(live_ + 2, ImageKitLiveImages());
}

// ---------------------------------------------------------------------------------------------
// The colour-reduction dialog

TEST_F(BitmapEditing, ColourReductionOffersTheCountsBelowTheImagesOwn) {
  struct Case {
    int bpp;
    bool grey;
    int type;
    bool group1;
    bool items[3];
    int chosen;
    bool groups23;
    int choice2, choice3;
  };
  // Before: a full-colour use that left "近似色" and "固定" chosen and black and white.
  const Case cases[] = {
      {24, false, 5, true, {true, true, true}, 0, true, 0, 0},
      {4, false, 2, true, {false, false, true}, 2, false, 1, 1},
      {4, true, 1, true, {false, false, true}, 2, false, 1, 1},
      {8, false, 3, true, {false, true, true}, 1, true, 0, 0},
      {8, true, 4, true, {false, true, true}, 1, true, 0, 0},
      {1, false, 0, false, {true, true, true}, 2, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    {
      TMDIChild& full = Open(40, 30);
      OnModal(*dither_, [&] {
        ClickItem(dither_->RadioGroup2, 1);
        ClickItem(dither_->RadioGroup3, 1);
        ClickItem(dither_->RadioGroup1, 2);
        Click(dither_->bCancel);
      });
      Click(palette_->Button16);
      full.Close();
    }
    TMDIChild& w = Open(40, 30, c.bpp, c.grey);
    ASSERT_EQ(c.type, w.ImageInfo.ColorType);
    OnModal(*dither_, [&] {
      EXPECT_EQ(c.group1, dither_->RadioGroup1.Enabled());
      for (int i = 0; i < 3; ++i) EXPECT_EQ(c.items[i], dither_->RadioGroup1.Controls()[i]->Enabled()) << i;
      EXPECT_EQ(c.chosen, dither_->RadioGroup1.ItemIndex());
      EXPECT_EQ(c.groups23, dither_->RadioGroup2.Enabled());
      EXPECT_EQ(c.groups23, dither_->RadioGroup3.Enabled());
      EXPECT_EQ(c.choice2, dither_->RadioGroup2.ItemIndex());
      EXPECT_EQ(c.choice3, dither_->RadioGroup3.ItemIndex());
      Click(dither_->bCancel);
    });
    Click(palette_->Button16);
    w.Close();
    app_->ProcessMessages();
  }
}

TEST_F(BitmapEditing, BlackAndWhiteTakesNeitherMethodNorPalette) {
  TMDIChild& w = Open(40, 30);
  OnModal(*dither_, [&] {
    ClickItem(dither_->RadioGroup2, 1);
    ClickItem(dither_->RadioGroup1, 2);
    EXPECT_FALSE(dither_->RadioGroup2.Enabled());
    EXPECT_FALSE(dither_->RadioGroup3.Enabled());
    ClickItem(dither_->RadioGroup1, 1);
    EXPECT_TRUE(dither_->RadioGroup2.Enabled());
    EXPECT_TRUE(dither_->RadioGroup3.Enabled());
    EXPECT_EQ(1, dither_->RadioGroup2.ItemIndex());
    EXPECT_EQ(0, dither_->RadioGroup3.ItemIndex());
    Click(dither_->bCancel);
    EXPECT_EQ(cl::mrCancel, dither_->ModalResult());
  });
  Click(palette_->Button16);
  EXPECT_FALSE(w.HasUndo);
}

TEST_F(BitmapEditing, ColourReductionConvertsAsChosenAndKeepsTheUndoCopy) {
  // Items of the three groups, and the kit's arguments they stand for.
  const struct { int count, method, palette; int bits, fixed, diffusion; int type; } cases[] = {
      {0, 0, 0, 8, 0, 1, 3}, {0, 1, 1, 8, 1, 0, 3}, {1, 0, 1, 4, 1, 1, 2},
      {1, 1, 0, 4, 0, 0, 2}, {2, 1, 0, 1, 0, 0, 0}, {2, 0, 1, 1, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + std::to_string(c.method) + std::to_string(c.palette));
    TMDIChild& w = Open(64, 48);
    w.BmpResolution = 1;
    w.RectShape.SetBounds(3, 4, 40, 40);
    const std::vector<std::uint8_t> before = Bytes(w.ImageHandle);
    HGLOBAL copy = ImgKitCopy(w.ImageHandle, "", "");
    HGLOBAL want = ImgKitConvertColor(copy, c.bits, c.fixed, c.diffusion, "", "");
    const std::vector<std::uint8_t> expected = Bytes(want);
    ImgKitMemFree(want);
    ImgKitMemFree(copy);
    ProgressRecorder progress;
    OnModal(*dither_, [&] {
      ClickItem(dither_->RadioGroup2, c.method);
      ClickItem(dither_->RadioGroup3, c.palette);
      ClickItem(dither_->RadioGroup1, c.count);
      Click(dither_->bOK);
    });
    Click(palette_->Button16);
    EXPECT_EQ(cl::mrOk, dither_->ModalResult());
    EXPECT_EQ((std::vector<std::string>{"霧音印影ＭＧＲ", "減色処理中"}), progress.shown);
    EXPECT_EQ(c.bits, BitsOf(w.ImageHandle));
    EXPECT_EQ(expected, Bytes(w.ImageHandle));
    EXPECT_EQ(c.type, w.ImageInfo.ColorType);
    EXPECT_EQ(before, Bytes(w.UndoHandle));
    EXPECT_TRUE(palette_->btUndo.Enabled());
    // Size, square and scale stay.
    EXPECT_EQ(64, w.ImageInfo.Width);
    EXPECT_EQ((std::vector<int>{3, 4, 40, 40}), Square(w));
    EXPECT_EQ(1, w.BmpResolution);
    EXPECT_EQ(live_ + 2, ImageKitLiveImages());
    w.Close();
    app_->ProcessMessages();
  }
}

TEST_F(BitmapEditing, ColourReductionOfASixteenColourImageAsksForOneBit) {
  TMDIChild& w = Open(40, 30, 4);
  OnModal(*dither_, [&] { Click(dither_->bOK); });
  Click(palette_->Button16);
  EXPECT_EQ(1, BitsOf(w.ImageHandle));
  EXPECT_EQ(0, w.ImageInfo.ColorType);
  EXPECT_EQ(4, BitsOf(w.UndoHandle));
  // A two-colour image on the first use after start offers nothing: OK changes nothing.
  TDitherForm fresh(*app_);
  TMDIChild& two = Open(40, 30, 1);
  HGLOBAL image = two.ImageHandle;
  fresh.Prepare(two);
  EXPECT_EQ(-1, fresh.RadioGroup1.ItemIndex());
  fresh.bOKClick(fresh.bOK);
  EXPECT_EQ(image, two.ImageHandle);
  EXPECT_FALSE(two.HasUndo);
}

TEST_F(BitmapEditing, CancelChangesNothingButTheResizeDialogPlacesTheSquareAnew) {
  TMDIChild& w = Open(64, 48);
  w.SaveUndo();  // an undo copy to keep
  ASSERT_TRUE(w.HasUndo);
  EXPECT_TRUE(palette_->btUndo.Enabled());
  w.BmpResolution = 1;
  w.RectShape.SetBounds(1, 2, 30, 30);
  const HGLOBAL image = w.ImageHandle, undo = w.UndoHandle;
  OnModal(*dither_, [&] { Click(dither_->bCancel); });
  Click(palette_->Button16);
  EXPECT_EQ((std::vector<int>{1, 2, 30, 30}), Square(w));
  OnModal(*resize_, [&] {
    SetEditText(resize_->Edit1, "10");
    Click(resize_->bCancel);
  });
  Click(palette_->Button13);
  EXPECT_EQ(image, w.ImageHandle);
  EXPECT_EQ(undo, w.UndoHandle);
  EXPECT_TRUE(w.HasUndo);
  EXPECT_EQ(1, w.BmpResolution);
  EXPECT_EQ((std::vector<int>{8, 0, 48, 48}), Square(w));
  EXPECT_EQ(live_ + 2, ImageKitLiveImages());
}

// ---------------------------------------------------------------------------------------------
// The resize dialog

TEST_F(BitmapEditing, ResizeDialogShowsTheImagesSizeWithTheRatioFixed) {
  TMDIChild& w = Open(640, 480);
  OnModal(*resize_, [&] {
    EXPECT_EQ(640, resize_->BaseWidth);
    EXPECT_EQ(480, resize_->BaseHeight);
    EXPECT_EQ(133, resize_->WidthPercent);
    EXPECT_EQ(75, resize_->HeightPercent);
    EXPECT_EQ("640", resize_->Edit1.Text());
    EXPECT_EQ("480", resize_->Edit2.Text());
    EXPECT_EQ(0, resize_->RadioGroup.ItemIndex());
    const struct { cl::Edit* typed; const char* text; const char* width; const char* height; } steps[] = {
        {&resize_->Edit1, "320", "320", "240"}, {&resize_->Edit2, "300", "399", "300"},
        {&resize_->Edit1, "320abc", "320abc", "240"}, {&resize_->Edit1, "", "", "0"},
        {&resize_->Edit2, "-8", "-10", "-8"}, {&resize_->Edit1, " +64", " +64", "48"},
    };
    for (const auto& s : steps) {
      SetEditText(*s.typed, s.text);
      EXPECT_EQ(s.width, resize_->Edit1.Text()) << s.text;
      EXPECT_EQ(s.height, resize_->Edit2.Text()) << s.text;
    }
    // Any ratio: only the box typed in changes; switching back changes neither box, and the
    // next edit couples again.
    ClickItem(resize_->RadioGroup, 1);
    SetEditText(resize_->Edit1, "500");
    EXPECT_EQ("48", resize_->Edit2.Text());
    ClickItem(resize_->RadioGroup, 0);
    EXPECT_EQ("500", resize_->Edit1.Text());
    EXPECT_EQ("48", resize_->Edit2.Text());
    SetEditText(resize_->Edit1, "100");
    EXPECT_EQ("75", resize_->Edit2.Text());
    Click(resize_->bCancel);
  });
  Click(palette_->Button13);
  w.Close();
  app_->ProcessMessages();

  // An image of another size after that use: the boxes show its size exactly.
  TMDIChild& other = Open(333, 250);
  OnModal(*resize_, [&] {
    EXPECT_EQ("333", resize_->Edit1.Text());
    EXPECT_EQ("250", resize_->Edit2.Text());
    EXPECT_EQ(133, resize_->WidthPercent);
    EXPECT_EQ(75, resize_->HeightPercent);
    EXPECT_EQ(0, resize_->RadioGroup.ItemIndex());
    Click(resize_->bCancel);
  });
  Click(palette_->Button13);
  EXPECT_EQ(333, other.ImageInfo.Width);
}

TEST_F(BitmapEditing, ResizeRefusesSizesThatAreNotPositiveNumbers) {
  const struct { const char* width; const char* height; } cases[] = {
      {"", "10"}, {"10", ""}, {"abc", "10"}, {"10", "x5"}, {"0", "10"}, {"10", "0"}, {"-5", "10"}, {"10", "-1"},
      {" ", " "},
  };
  TMDIChild& w = Open(64, 48);
  w.BmpResolution = 1;
  const HGLOBAL image = w.ImageHandle;
  OnModal(*resize_, [&] {
    ClickItem(resize_->RadioGroup, 1);
    for (const auto& c : cases) {
      SetEditText(resize_->Edit1, c.width);
      SetEditText(resize_->Edit2, c.height);
      Click(resize_->bOK);
      EXPECT_EQ(cl::mrNone, resize_->ModalResult()) << c.width << "/" << c.height;
    }
    EXPECT_EQ(image, w.ImageHandle);
    EXPECT_FALSE(w.HasUndo);
    EXPECT_EQ(1, w.BmpResolution);
    EXPECT_EQ(live_ + 1, ImageKitLiveImages());
    Click(resize_->bCancel);
  });
  Click(palette_->Button13);

  // A 1000 × 1 image: a typed width sets the height to 0, and OK refuses.
  TMDIChild& flat = Open(1000, 1);
  OnModal(*resize_, [&] {
    EXPECT_EQ(0, resize_->HeightPercent);
    EXPECT_EQ(100000, resize_->WidthPercent);
    SetEditText(resize_->Edit1, "500");
    EXPECT_EQ("0", resize_->Edit2.Text());
    Click(resize_->bOK);
    EXPECT_EQ(cl::mrNone, resize_->ModalResult());
    Click(resize_->bCancel);
  });
  Click(palette_->Button13);
  EXPECT_FALSE(flat.HasUndo);
  EXPECT_EQ(1000, flat.ImageInfo.Width);
}

TEST_F(BitmapEditing, ResizeScalesTheImageAndKeepsTheUndoCopy) {
  TMDIChild& w = Open(640, 480);
  w.BmpResolution = 1;
  const std::vector<std::uint8_t> before = Bytes(w.ImageHandle);
  ProgressRecorder progress;
  OnModal(*resize_, [&] {
    SetEditText(resize_->Edit1, "320xyz");
    Click(resize_->bOK);
  });
  Click(palette_->Button13);
  EXPECT_EQ(cl::mrOk, resize_->ModalResult());
  EXPECT_EQ((std::vector<std::string>{"QUORIN", "拡大縮小処理中"}), progress.shown);
  EXPECT_EQ(320, w.ImageInfo.Width);
  EXPECT_EQ(240, w.ImageInfo.Height);
  EXPECT_EQ(320, w.ViewWidth);
  EXPECT_EQ(240, w.ClientHeight());
  EXPECT_EQ(320, w.Image1.Bitmap().Width());
  EXPECT_EQ((std::vector<int>{40, 0, 240, 240}), Square(w));
  EXPECT_EQ(0, w.BmpResolution);
  EXPECT_EQ(before, Bytes(w.UndoHandle));
  EXPECT_EQ(live_ + 2, ImageKitLiveImages());

  // The same size: the kit gives back the very image, which stays the window's.
  const HGLOBAL image = w.ImageHandle;
  const std::vector<std::uint8_t> same = Bytes(image);
  OnModal(*resize_, [&] { Click(resize_->bOK); });
  Click(palette_->Button13);
  EXPECT_EQ(image, w.ImageHandle);
  EXPECT_EQ(same, Bytes(w.ImageHandle));
  EXPECT_EQ(same, Bytes(w.UndoHandle));
  EXPECT_EQ(live_ + 2, ImageKitLiveImages());

  // Undo brings back the size before the last resize.
  Click(palette_->btUndo);
  EXPECT_EQ(320, w.ImageInfo.Width);
  EXPECT_FALSE(w.HasUndo);
  EXPECT_EQ(live_ + 1, ImageKitLiveImages());
}

TEST_F(BitmapEditing, ResizeTheKitCannotDoKeepsTheImage) {
  TMDIChild& w = Open(64, 48);
  const HGLOBAL image = w.ImageHandle;
  const std::vector<std::uint8_t> before = Bytes(image);
  // 100000 × 75000 pixels do not fit in memory: the kit gives no image.
  OnModal(*resize_, [&] {
    SetEditText(resize_->Edit1, "100000");
    Click(resize_->bOK);
  });
  Click(palette_->Button13);
  EXPECT_EQ(image, w.ImageHandle);
  EXPECT_EQ(before, Bytes(w.ImageHandle));
  EXPECT_EQ(64, w.ImageInfo.Width);
  EXPECT_EQ(48, w.ImageInfo.Height);
  EXPECT_EQ(64, w.Image1.Bitmap().Width());
  EXPECT_EQ(live_ + 2, ImageKitLiveImages());  // the image and its undo copy
  Click(palette_->btUndo);
  EXPECT_EQ(before, Bytes(w.ImageHandle));
  EXPECT_EQ(live_ + 1, ImageKitLiveImages());
}

TEST(LeadingNumber, ReadsTheDigitsAtTheStart) {
  const struct { const char* text; int value; } cases[] = {
      {"12", 12},       {"12abc", 12},        {"  7", 7},          {"+5", 5},           {"-3", -3},
      {"", 0},          {"abc", 0},           {"-", 0},            {"a12", 0},          {"0012", 12},
      {"3 4", 3},       {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN}, {"１２", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, LeadingNumber(c.text)) << c.text;
}

TEST_F(BitmapEditing, DialogsAreCentredOverTheMainWindowAndEndTheirModalLoop) {
  TMDIChild& w = Open(64, 48);
  for (cl::Form* dialog : {static_cast<cl::Form*>(dither_), static_cast<cl::Form*>(resize_)}) {
    SCOPED_TRACE(dialog->Caption());
    cl::Button& cancel = dialog == dither_ ? dither_->bCancel : resize_->bCancel;
    cl::Button& ok = dialog == dither_ ? dither_->bOK : resize_->bOK;
    for (cl::Button* button : {&cancel, &ok}) {
      int top = 0, left = 0;
      ui_.ExpectModal([&](cl::Form& form) {
        // The real modal loop: the click waits in the queue until the dialog shows.
        ::PostMessageA(button->Handle(), BM_CLICK, 0, 0);
        const int result = form.RunModal();
        top = form.Top();
        left = form.Left();
        return result;
      });
      Click(dialog == dither_ ? palette_->Button16 : palette_->Button13);
      EXPECT_EQ(button == &ok ? cl::mrOk : cl::mrCancel, dialog->ModalResult());
      EXPECT_FALSE(dialog->Visible());
      EXPECT_EQ(20 + (900 - dialog->Height()) / 2, top);
      EXPECT_EQ(10 + (1100 - dialog->Width()) / 2, left);
    }
  }
  EXPECT_TRUE(w.HasUndo);
  EXPECT_EQ(live_ + 2, ImageKitLiveImages());
}

namespace {

// Width of a window's text in the font the window draws it with.
int TextWidth(HWND hwnd) {
  char text[256] = {};
  ::GetWindowTextA(hwnd, text, sizeof text);
  HDC dc = ::GetDC(hwnd);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(hwnd, WM_GETFONT, 0, 0)));
  SIZE size = {};
  ::GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
  return size.cx;
}

// Every radio item of the group shows its whole caption beside its round box.
void ExpectItemsFit(const cl::RadioGroup& group) {
  SCOPED_TRACE(group.Caption());
  ASSERT_GT(group.ItemCount(), 0);
  int seen = 0;
  for (HWND item = ::GetWindow(group.Handle(), GW_CHILD); item; item = ::GetWindow(item, GW_HWNDNEXT)) {
    RECT rc;
    ::GetClientRect(item, &rc);
    char text[256] = {};
    ::GetWindowTextA(item, text, sizeof text);
    EXPECT_LE(TextWidth(item) + ::GetSystemMetrics(SM_CXMENUCHECK) + 4, rc.right) << text;
    ++seen;
  }
  EXPECT_EQ(group.ItemCount(), seen);
}

}  // namespace

TEST_F(BitmapEditing, DialogItemsShowTheirWholeCaptions) {
  for (const cl::RadioGroup* group : {&dither_->RadioGroup1, &dither_->RadioGroup2, &dither_->RadioGroup3,
                                      &resize_->RadioGroup})
    ExpectItemsFit(*group);
}

// Bitmap seals through the main window: open, status bar, Save As, copy and paste through the
// real clipboard, and no kit image left once the windows are gone.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ChildWin.h"
#include "Control.h"
#include "ImgKit.h"
#include "Main.h"
#include "bitmap_program_fixture.h"
#include "cl/registry.h"
#include "scripted_dialogs.h"

using namespace bitmap_test;

namespace {

const char kCaption[] = "霧音印影ＭＧＲ";
// A pasted image comes from no file, so its window carries this text both as Caption and as
// FileName.
const char kNewBitmap[] = "新規ビットマップ印";

// Binary mode keeps line-end bytes as they are in image data. A missing file gives an empty
// string, which then fails the signature comparison.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every pixel of a window's picture.
std::vector<COLORREF> Pixels(TMDIChild& w) {
  // Reads the picture the window holds through GDI, not the kit's block, so it checks what was
  // drawn. Pixels are stored row by row from the top, so x, y is found at y * width + x.
  cl::Bitmap& b = w.Image1.Bitmap();
  std::vector<COLORREF> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) out.push_back(::GetPixel(b.DC(), x, y));
  return out;
}

// The six forms with a folder of the test's own for the pictures it opens.
class BitmapMainWindow : public BitmapProgram {
 protected:
  void SetUp() override {
    BitmapProgram::SetUp();
    char base[MAX_PATH];
    ::GetTempPathA(MAX_PATH, base);
    // Process id and tick count keep runs apart. There is no trailing backslash, so callers add
    // one before the file name.
    folder_ = std::string(base) + "bitmapmain_" + std::to_string(::GetCurrentProcessId()) + "_" +
              std::to_string(::GetTickCount());
    ::CreateDirectoryA(folder_.c_str(), nullptr);
  }
  // The base goes first and the folder after it. The error_code overload keeps a failed delete
  // from throwing out of the teardown.
  void TearDown() override {
    BitmapProgram::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // A 24-bit BMP of the four coloured quarters, opened through File > Open.
  TMDIChild& OpenBmp(const std::string& name, int w, int h, int bpp = 24) {
    const std::string path = folder_ + "\\" + name;
    EXPECT_TRUE(WriteBmp(path, QuarterDib(w, h, bpp)));
    // The answer has to be queued before the click, because the dialog is asked for while Click
    // runs.
    ui_.ExpectOpen([path](cl::OpenDialog& d) {
      d.FileName = path;
      return true;
    });
    MainForm->FileOpenItem.Click();
    app_->ProcessMessages();
    TMDIChild* child = MainForm->ActiveSealWindow();
    EXPECT_NE(nullptr, child);
    EXPECT_EQ(path, child->Caption());
    return *child;
  }
  // Pumps the message queue after the click, so that work posted by the command is done before a
  // test looks at the windows.
  void Paste() {
    MainForm->PasteItem.Click();
    app_->ProcessMessages();
  }

  std::string folder_;
};

}  // namespace

TEST_F(BitmapMainWindow, StatusBarShowsTheImageInformation) {
  const struct { int bpp; const char* text; } cases[] = {
      {24, "画像情報 ： 横[300], 縦[200], 色数[1600000]"},
      {4, "画像情報 ： 横[300], 縦[200], 色数[16]"},
      {8, "画像情報 ： 横[300], 縦[200], 色数[256]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bpp);
    // Windows from earlier cases stay open, so the status bar and ControlForm must follow the
    // newest one. The depth in the name gives each window its own path and caption.
    TMDIChild& w = OpenBmp("status" + std::to_string(c.bpp) + ".bmp", 300, 200, c.bpp);
    EXPECT_EQ(KindBitmap, w.Kind);
    EXPECT_EQ(c.text, MainForm->StatusBar.SimpleText());
    EXPECT_TRUE(MainForm->CopyItem.Enabled());
    EXPECT_FALSE(MainForm->PasteBtn.Enabled());
    EXPECT_FALSE(MainForm->mReplica.Enabled());
    EXPECT_EQ(&w, ControlForm->ChildForm);
    EXPECT_TRUE(ControlForm->Panel3.Visible());
  }
}

TEST_F(BitmapMainWindow, SaveAsOffersTheImageFormatsAndAddsTheChosenExtension) {
  // The filter index counts from 1: 1 is BMP and 2 is JPEG. It only decides when the typed name
  // has no extension; def.bmp is written as BMP even with filter 2, and an extension of neither
  // kind is refused.
  const struct { const char* typed; int filter; const char* written; const char* magic; } cases[] = {
      {"abc", 2, "abc.jpg", "\xFF\xD8"},
      {"abc", 1, "abc.bmp", "BM"},
      {"def.bmp", 2, "def.bmp", "BM"},
      {"abc.png", 1, nullptr, nullptr},
  };
  TMDIChild& w = OpenBmp("seal.bmp", 60, 40);
  const std::string opened = w.Caption();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string typed = folder_ + "\\" + c.typed;
    ui_.ExpectSave([&](cl::SaveDialog& d) {
      EXPECT_EQ("ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp)|*.bmp|JPEGﾌｧｲﾙ (*.jpg)|*.jpg", d.Filter);
      d.FileName = typed;
      d.FilterIndex = c.filter;
      return true;
    });
    // Taken anew for each case, because every successful save renames the window. For the refused
    // abc.png it is the path of def.bmp, not of the file first opened.
    const std::string before = w.Caption();
    if (!c.written) ui_.ExpectMessage("保存形式が違います", kCaption, MB_OK, IDOK);
    MainForm->FileSaveAsItem.Click();
    ui_.Verify();
    if (c.written) {
      const std::string path = folder_ + "\\" + c.written;
      EXPECT_EQ(path, w.Caption());
      EXPECT_EQ(path, w.FileName);
      EXPECT_EQ(std::string(c.magic), ReadAll(path).substr(0, 2));
    } else {
      EXPECT_EQ(before, w.Caption());
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(typed.c_str()));
    }
  }
  EXPECT_NE(opened, w.Caption());
}

TEST_F(BitmapMainWindow, CopyAndPasteRoundTripAnImageOfTheSameSize) {
  TMDIChild& original = OpenBmp("copy.bmp", 120, 90);
  MainForm->CopyItem.Click();
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(live_ + 1, ImageKitLiveImages());  // the copy left the window's image its own

  Paste();
  ASSERT_EQ(2, MainForm->MDIChildCount());
  TMDIChild* pasted = MainForm->ActiveSealWindow();
  ASSERT_NE(&original, pasted);
  EXPECT_EQ(kNewBitmap, pasted->Caption());
  EXPECT_EQ(kNewBitmap, pasted->FileName);
  EXPECT_EQ(KindBitmap, pasted->Kind);
  EXPECT_EQ(0, pasted->BmpResolution);
  EXPECT_EQ(120, pasted->ImageInfo.Width);
  EXPECT_EQ(90, pasted->ImageInfo.Height);
  EXPECT_EQ(120, pasted->ClientWidth());
  EXPECT_EQ(90, pasted->ClientHeight());
  EXPECT_TRUE(pasted->RectShape.Visible());
  // The shape is a square as wide as the shorter side, 90, centred in the window: (120 - 90) / 2 =
  // 15 from the left and 0 from the top.
  EXPECT_EQ(90, pasted->RectShape.Width());
  EXPECT_EQ(15, pasted->RectShape.Left());
  EXPECT_EQ(0, pasted->RectShape.Top());
  EXPECT_EQ(Pixels(original), Pixels(*pasted));
  EXPECT_EQ("画像情報 ： 横[120], 縦[90], 色数[1600000]", MainForm->StatusBar.SimpleText());
  EXPECT_EQ(pasted, ControlForm->ChildForm);
  // One image for each of the two windows. A higher count would mean that the paste kept an extra
  // block.
  EXPECT_EQ(live_ + 2, ImageKitLiveImages());

  // A window with an undo copy, left open: the exit frees both of its images.
  pasted->UndoHandle = ImgKitCopy(pasted->ImageHandle, "", "");
  pasted->HasUndo = true;
  EXPECT_EQ(live_ + 3, ImageKitLiveImages());
}

TEST_F(BitmapMainWindow, PastedFullColourIsConvertedTo24Bits) {
  const int w = 40, h = 30;
  DibSpec s;
  s.width = w;
  s.height = h;
  s.bpp = 32;
  ASSERT_TRUE(PutOnClipboard(CF_DIB, MakeDib(s, [&](int x, int y) { return QuarterColour(x, y, w, h); })));
  Paste();
  TMDIChild* pasted = MainForm->ActiveSealWindow();
  ASSERT_NE(nullptr, pasted);
  // ImageInfo still describes the 32-bit image that was pasted, type 7, while the block itself is
  // already 24 bits, type 5. Code that needs the present format has to ask the kit, as done below.
  EXPECT_EQ(7, pasted->ImageInfo.ColorType);  // not read again after the conversion
  TImageInfo now{};
  ImgKitImageInfo(pasted->ImageHandle, &now);
  EXPECT_EQ(5, now.ColorType);
  EXPECT_EQ(w, now.Width);
  EXPECT_EQ(h, now.Height);
  std::vector<COLORREF> px = Pixels(*pasted);
  ASSERT_EQ(std::size_t(w * h), px.size());
  // Pixel 35, 25 of the 40 by 30 picture is in the lower right quarter: 70 / 40 = 1 and 50 / 30 =
  // 1 select entry 1 + 2 = 3, white. Upside down it would be green.
  EXPECT_EQ(ToColorRef(QuarterColour(35, 25, w, h)), px[std::size_t(25 * w + 35)]);
  // One image only: the 32-bit block must be freed once the 24-bit one replaces it.
  EXPECT_EQ(live_ + 1, ImageKitLiveImages());
}

TEST_F(BitmapMainWindow, PasteWithoutABitmapDoesNothing) {
  // The clipboard isn't empty here but holds no image, which is a different case from the empty
  // clipboard tried afterwards.
  ASSERT_TRUE(PutOnClipboard(CF_TEXT, {'a', 'b', 'c', 0}));
  const std::string status = MainForm->StatusBar.SimpleText();
  Paste();  // no message expected
  EXPECT_EQ(0, MainForm->MDIChildCount());
  EXPECT_EQ(status, MainForm->StatusBar.SimpleText());
  EmptyTheClipboard();
  Paste();
  EXPECT_EQ(0, MainForm->MDIChildCount());
}

TEST_F(BitmapMainWindow, PasteOfABitmapTheKitCannotTakeClosesTheNewWindow) {
  // A DIB the kit refuses (2 bits per pixel); the clipboard offers it as a bitmap too.
  DibSpec s;
  s.width = 4;
  s.height = 4;
  s.bpp = 24;
  std::vector<std::uint8_t> dib = MakeDib(s, [](int, int) { return 0u; });
  const std::uint16_t bits = 2;
  // Offset 14 is biBitCount, after the size, width, height and planes fields (4 + 4 + 4 + 2
  // bytes). The block is built as 24 bits first, so only this field is off.
  std::memcpy(dib.data() + 14, &bits, 2);
  ASSERT_TRUE(PutOnClipboard(CF_DIB, dib));
  // Windows offers CF_BITMAP by itself when CF_DIB is present, without looking at the data. The
  // paste therefore gets past a format check and fails only when the kit reads the block.
  ASSERT_TRUE(::IsClipboardFormatAvailable(CF_BITMAP));
  ui_.ExpectMessage("画像取込時にｴﾗｰが発生しました", kCaption, MB_OK, IDOK);
  Paste();
  ui_.Verify();
  // The failed paste must leave neither its new window nor a kit image behind.
  EXPECT_EQ(0, MainForm->MDIChildCount());
  EXPECT_EQ(live_, ImageKitLiveImages());
}

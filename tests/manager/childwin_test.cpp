// The seal window: life cycle, open, save, layout, and the seals rendered through GDI.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ChildWin.h"
#include "FileNames.h"
#include "cl/application.h"
#include "cl/form.h"
#include "fixed_date.h"
#include "scripted_dialogs.h"
#include "test_files.h"

namespace {

// The scripted dialogs compare these message and caption texts, and the katakana in the error
// messages is half-width while the caption's letters are full-width.
const char kCaption[] = "霧音印影ＭＧＲ";
const char kReadError[] = "ﾌｧｲﾙ読込時にｴﾗｰが発生しました";
const char kSaveError[] = "ﾌｧｲﾙ保存時にｴﾗｰが発生しました";
const char kUnsupported[] = "ｻﾎﾟｰﾄされていないﾌｧｲﾙの種類です";
const char kWrongFormat[] = "保存形式が違います";

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);  // the seal colour 0x0000FF

// True for a folder as well as a file, because GetFileAttributesA succeeds for both.
bool FileExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

using test_files::Bytes;
using test_files::ReadAll;

// One GDI read per call, which suits a handful of points; areas are counted on a Shot instead.
COLORREF Pixel(TMDIChild& child, int x, int y) { return child.Image1.Bitmap().Canvas().Pixel(x, y); }

// All pixels of a window's image, copied out at once.
struct Shot {
  int w = 0, h = 0;
  // Rows from top to bottom without padding, so (148, 31) of a 297 wide picture is at 31 * 297 +
  // 148 = 9355.
  std::vector<COLORREF> px;
  // There is no range check, so callers keep x below w and y below h.
  COLORREF At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
  // The sizes are compared too, because two pictures of different shape can hold the same number
  // of pixels.
  bool operator==(const Shot& o) const { return w == o.w && h == o.h && px == o.px; }
};

// Copies the window's bitmap into a 32-bit DIB section and turns its memory into COLORREF values,
// so that later counts and comparisons need no GDI call per pixel.
Shot Picture(TMDIChild& child) {
  cl::Bitmap& b = child.Image1.Bitmap();
  Shot s;
  s.w = b.Width();
  s.h = b.Height();
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = s.w;
  // A negative height makes the DIB top-down, so the first row in memory is y = 0; a positive one
  // would turn the picture upside down.
  bi.bmiHeader.biHeight = -s.h;
  bi.bmiHeader.biPlanes = 1;
  // At 32 bits a row needs no alignment padding, which lets the loop below run over the pixels
  // with a single index.
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The pixel memory behind bits belongs to the DIB section and goes with it, so it is read before
  // DeleteObject.
  HBITMAP dib = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = ::CreateCompatibleDC(nullptr);
  // The former bitmap is kept so that it can be selected back; a bitmap still selected into a DC
  // cannot be deleted.
  HGDIOBJ old = ::SelectObject(dc, dib);
  ::BitBlt(dc, 0, 0, s.w, s.h, b.DC(), 0, 0, SRCCOPY);
  ::GdiFlush();
  // GDI may batch its calls, so the GdiFlush above has to come before the memory is read directly.
  const auto* p = static_cast<const std::uint32_t*>(bits);
  s.px.reserve(size_t(s.w) * size_t(s.h));
  // A DIB pixel is 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so the channels are taken apart and
  // put together again: 0x00FF0000 becomes RGB(255, 0, 0), which is kRed.
  for (size_t i = 0; i < size_t(s.w) * size_t(s.h); ++i)
    s.px.push_back(RGB((p[i] >> 16) & 255, (p[i] >> 8) & 255, p[i] & 255));
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(dib);
  return s;
}

// An application with an MDI frame as its main form, a folder of the test's own, and the
// palette's hook replaced by a recorder.
class SealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder is relative to the current directory and carries the test's name, so tests of
    // this fixture do not share files.
    dir_ = std::string("sealwindow_") + info->name();
    // A folder left by a run that was broken off would make CreateDirectoryA fail, so it is
    // removed first.
    RemoveFolder();
    ASSERT_TRUE(::CreateDirectoryA(dir_.c_str(), nullptr));
    // The frame is created before any seal window, as the application's first form; app_ owns it
    // and frame_ just points to it.
    frame_ = &app_.CreateForm<cl::MDIFrame>();
    frame_->SetClientSize(800, 600);
    frame_->Show();
    // The hook is a static member of TMDIChild and captures this fixture, so TearDown has to clear
    // it before the fixture goes away.
    TMDIChild::ControlPanelHook = [this](TMDIChild& child) {
      // Updating is recorded as it stands during the call, which tells a fill from Redraw (true)
      // from a fill after a load (false).
      panelCalls_.push_back(child.Updating);
      if (onPanel_) onPanel_(child);
    };
  }
  void TearDown() override {
    // The hook goes first, so that destroying the forms cannot call into the fixture.
    TMDIChild::ControlPanelHook = nullptr;
    app_.DestroyForms();
    RemoveFolder();
  }

  // The application owns the window. The reference is good until the window is closed and its
  // messages are processed.
  TMDIChild& NewChild(const std::string& caption = "新規認印") {
    TMDIChild& child = app_.CreateForm<TMDIChild>();
    child.SetCaption(caption);
    return child;
  }
  std::string Path(const std::string& name) const { return dir_ + "\\" + name; }

  // The file is written by a bare TSealDocument, so the open tests do not depend on a window's
  // SaveToFile. A failed ASSERT leaves just this helper, not the calling test.
  void WriteNameSeal(const std::string& path) {
    TSealDocument doc;
    SetNewNameStamp(doc.NameStamp, doc.NameStampEx);
    ASSERT_TRUE(doc.WriteNameFile(path));
  }
  void WriteDateSeal(const std::string& path) {
    TSealDocument doc;
    SetNewDateStamp(doc.DateStamp, doc.DateStampEx);
    ASSERT_TRUE(doc.WriteDateFile(path));
  }

  cl::Application app_;
  cl::MDIFrame* frame_ = nullptr;
  std::vector<bool> panelCalls_;  // Updating at each palette fill
  // Runs inside the palette hook, after the recording. Tests store lambdas here that refer to
  // their loop variables, so they set it back to nullptr before those end.
  std::function<void(TMDIChild&)> onPanel_;
  // Pins the current date to 7 May 2024, which the date seal shows as 24.05.07.
  FixedDate today_{2024, 5, 7};

 private:
  void RemoveFolder() { test_files::RemoveFolder(dir_); }
  std::string dir_;
};

}  // namespace

TEST(SealFileExtension, LastDotOfTheFileName) {
  // A dot counts when it follows the last separator: "dir.krn\\file" has no extension, "e." has
  // just the dot. The case is kept, and the second byte of 表, which equals a backslash, is no
  // separator.
  const struct { const char* path; const char* ext; } cases[] = {
      {"a.krn", ".krn"},          {"C:\\x\\A.KRN", ".krn"},   {"b.Krd", ".krd"},
      {"c.jpeg", ".jpeg"},        {"d.tar.krn", ".krn"},      {"noext", ""},
      {"dir.krn\\file", ""},      {"dir.krn/file", ""},       {"e.", "."},
      {"表\\f", ""},              {"表.krn", ".krn"},         {"C:.krn", ".krn"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.ext, FileExtension(c.path)) << c.path;
}

TEST_F(SealWindow, InitialState) {
  TMDIChild& child = NewChild();
  EXPECT_EQ(KindEmpty, child.Kind);
  EXPECT_EQ("", child.FileName);
  EXPECT_FALSE(child.Updating);
  EXPECT_FALSE(child.Moving);
  EXPECT_FALSE(child.Resizing);
  EXPECT_FALSE(child.HasUndo);
  EXPECT_EQ(nullptr, child.ImageHandle);
  EXPECT_EQ(nullptr, child.UndoHandle);
  EXPECT_EQ(0, child.ViewWidth);
  EXPECT_EQ(0, child.ViewHeight);
  EXPECT_EQ(0, child.BmpResolution);
  // One sum covers the coordinates of both points.
  EXPECT_EQ(0, child.LastMouse.x + child.LastMouse.y + child.StartShapePos.x + child.StartShapePos.y);
  // Bytes gives a record as its raw bytes, so these lines pin the record sizes as well as the
  // zeros. The sizes matter for the files: 168 + 1144 = 1312 for a name seal and 224 + 4096 = 4320
  // for a date seal.
  EXPECT_EQ(std::vector<char>(20, 0), Bytes(child.ImageInfo));
  EXPECT_EQ(std::vector<char>(168, 0), Bytes(child.NameStamp));
  EXPECT_EQ(std::vector<char>(1144, 0), Bytes(child.NameStampEx));
  EXPECT_EQ(std::vector<char>(224, 0), Bytes(child.DateStamp));
  EXPECT_EQ(std::vector<char>(4096, 0), Bytes(child.DateStampEx));

  // Shown and active at creation, a tool window of 307 x 217 filled by its image.
  EXPECT_TRUE(child.Visible());
  EXPECT_EQ(&child, frame_->ActiveMDIChild());
  EXPECT_NE(0, ::GetWindowLongA(child.Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_EQ(307, child.ClientWidth());
  EXPECT_EQ(217, child.ClientHeight());
  EXPECT_EQ(307, child.Image1.Width());
  EXPECT_EQ(217, child.Image1.Height());
  // Creating and showing a window does not fill the palette.
  EXPECT_TRUE(panelCalls_.empty());
}

TEST_F(SealWindow, ClosingFreesTheWindow) {
  TMDIChild& child = NewChild();
  // Starts at a value other than Free, so the check proves that FormClose set it.
  cl::CloseAction action = cl::CloseAction::Minimize;
  child.FormClose(child, action);
  EXPECT_EQ(cl::CloseAction::Free, action);

  const int forms = app_.FormCount();
  // Read before closing, because child must not be used once the messages are processed.
  HWND handle = child.Handle();
  child.Close();
  app_.ProcessMessages();
  EXPECT_FALSE(::IsWindow(handle));
  EXPECT_EQ(forms - 1, app_.FormCount());
  EXPECT_EQ(nullptr, frame_->ActiveMDIChild());
}

TEST_F(SealWindow, OpensNameAndDateFiles) {
  // The extension decides the kind, whatever its case. The view is 297 pixels square for a new
  // name seal and 350 for a new date seal.
  const struct { const char* name; bool date; int view; } cases[] = {
      {"a.krn", false, 297}, {"B.KRN", false, 297}, {"c.Krd", true, 350}, {"D.KRD", true, 350},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.name);
    if (c.date)
      WriteDateSeal(path);
    else
      WriteNameSeal(path);
    TMDIChild& child = NewChild(path);
    // Drops whatever was recorded so far, so that the single entry expected below comes from
    // LoadFromFile.
    panelCalls_.clear();
    // The palette is filled after the seal is drawn: the frame is already there.
    COLORREF topOfFrame = 0;
    // The top of the frame is the centre less the radius: 148 - 117 = 31 for a name seal, 175 -
    // 115 = 60 for a date seal. The pixel is read during the fill, which proves that the drawing
    // came first.
    onPanel_ = [&](TMDIChild& w) { topOfFrame = Pixel(w, c.view / 2, c.view / 2 - (c.date ? 115 : 117)); };
    cl::ScriptedDialogs ui;
    ASSERT_TRUE(child.LoadFromFile(path));
    EXPECT_EQ(c.date ? KindDate : KindName, child.Kind);
    EXPECT_EQ(path, child.FileName);
    EXPECT_EQ(c.view, child.ViewWidth);
    EXPECT_EQ(c.view, child.ViewHeight);
    EXPECT_EQ(c.view, child.Image1.Width());
    EXPECT_EQ(c.view, child.Image1.Height());
    EXPECT_EQ(c.view, child.ClientWidth());
    EXPECT_EQ(c.view, child.ClientHeight());
    // Exactly one fill, with Updating off; Redraw fills with Updating on.
    EXPECT_EQ(std::vector<bool>{false}, panelCalls_);
    EXPECT_EQ(kRed, topOfFrame);
    EXPECT_EQ(path, child.Caption());
    // The lambda refers to c and topOfFrame, which end with this pass of the loop.
    onPanel_ = nullptr;
    child.Close();
    app_.ProcessMessages();
  }
}

TEST_F(SealWindow, OpenFailuresShowTheirMessage) {
  // 100 bytes are too few for a name seal, whose file has 1312.
  std::vector<char> shortFile(100, 'x');
  {
    HANDLE f = ::CreateFileA(Path("short.krn").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put;
    ::WriteFile(f, shortFile.data(), 100, &put, nullptr);
    ::CloseHandle(f);
  }
  WriteNameSeal(Path("seal.jpeg"));  // a name seal under a name that is not opened
  WriteNameSeal(Path("seal.txt"));
  // "noextension" and "x.krn\\noext" do not exist on disk and still give the unsupported message,
  // so the extension is judged before the file is opened. In the last path the dot belongs to the
  // folder.
  const struct { std::string path; const char* message; } cases[] = {
      {Path("missing.krn"), kReadError}, {Path("missing.krd"), kReadError},
      {Path("short.krn"), kReadError},   {Path("seal.jpeg"), kUnsupported},
      {Path("seal.txt"), kUnsupported},  {Path("noextension"), kUnsupported},
      {Path("x.krn\\noext"), kUnsupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TMDIChild& child = NewChild(c.path);
    panelCalls_.clear();
    cl::ScriptedDialogs ui;
    // The answer has to be scripted before the call, since LoadFromFile shows its message box
    // while it runs.
    ui.ExpectMessage(c.message, kCaption, MB_OK, IDOK);
    EXPECT_FALSE(child.LoadFromFile(c.path));
    ui.Verify();
    EXPECT_TRUE(panelCalls_.empty());
    child.Close();  // as the open command does
    app_.ProcessMessages();
  }
  EXPECT_EQ(nullptr, frame_->ActiveMDIChild());
}

TEST_F(SealWindow, SaveByExtensionAndKind) {
  // A null message marks a save that succeeds. The sizes are the two records of the kind written
  // one after the other, 168 + 1144 and 224 + 4096. An extension that does not fit the kind is
  // refused, even for a filled record.
  const struct { int kind; const char* name; const char* message; size_t size; } cases[] = {
      {KindName, "a.krn", nullptr, 1312},      {KindName, "b.KRN", nullptr, 1312},
      {KindDate, "c.krd", nullptr, 4320},      {KindDate, "d.Krd", nullptr, 4320},
      {KindName, "e.krd", kWrongFormat, 0},    {KindDate, "f.krn", kWrongFormat, 0},
      {KindEmpty, "g.krn", kWrongFormat, 0},   {KindBitmap, "h.krd", kWrongFormat, 0},
      {KindName, "i.txt", kWrongFormat, 0},    {KindName, "j", kWrongFormat, 0},
      {KindBitmap, "k.jpeg", kWrongFormat, 0}, {KindName, "l.bmp", kWrongFormat, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMDIChild& child = NewChild("新規認印");
    if (c.kind == KindName) SetNewNameStamp(child.NameStamp, child.NameStampEx);
    if (c.kind == KindDate) SetNewDateStamp(child.DateStamp, child.DateStampEx);
    child.Kind = c.kind;
    // A marker that shows whether SaveToFile touched the name: it stays on a refusal and gives way
    // to the path on success.
    child.FileName = "before";
    cl::ScriptedDialogs ui;
    if (c.message) ui.ExpectMessage(c.message, kCaption, MB_OK, IDOK);
    const std::string path = Path(c.name);
    EXPECT_EQ(c.message == nullptr, child.SaveToFile(path));
    ui.Verify();
    if (c.message) {
      EXPECT_FALSE(FileExists(path));  // nothing written
      EXPECT_EQ("before", child.FileName);
    } else {
      std::vector<char> file = ReadAll(path);
      ASSERT_EQ(c.size, file.size());
      // The file begins with the kind's main record, so its first 168 or 224 bytes must equal the
      // record in the window.
      std::vector<char> head = c.kind == KindName ? Bytes(child.NameStamp) : Bytes(child.DateStamp);
      EXPECT_EQ(head, std::vector<char>(file.begin(), file.begin() + head.size()));
      EXPECT_EQ(path, child.FileName);
    }
    EXPECT_EQ("新規認印", child.Caption());  // Save As sets the caption, not SaveToFile
    child.Close();
    app_.ProcessMessages();
  }
}

TEST_F(SealWindow, FailedSaveKeepsFileNameAndFile) {
  TMDIChild& child = NewChild();
  SetNewNameStamp(child.NameStamp, child.NameStampEx);
  child.Kind = KindName;
  const std::string first = Path("first.krn"), locked = Path("locked.krn");
  {
    cl::ScriptedDialogs ui;
    ASSERT_TRUE(child.SaveToFile(first));
  }
  // The successful save gives the window a name, which the failed save below has to leave alone.
  EXPECT_EQ(first, child.FileName);

  std::vector<char> old(10, 'o');
  HANDLE f = ::CreateFileA(locked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD put;
  ::WriteFile(f, old.data(), 10, &put, nullptr);
  ::CloseHandle(f);
  // The read-only attribute makes opening the file for writing fail, so the error comes from the
  // file system and not from the kind or the extension.
  ASSERT_TRUE(::SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));
  cl::ScriptedDialogs ui;
  ui.ExpectMessage(kSaveError, kCaption, MB_OK, IDOK);
  EXPECT_FALSE(child.SaveToFile(locked));
  ui.Verify();
  EXPECT_EQ(first, child.FileName);
  // The ten old bytes are still there, so the file was not truncated before the failure.
  EXPECT_EQ(old, ReadAll(locked));
}

TEST_F(SealWindow, RedrawLaysOutFillsThePaletteAndDraws) {
  const struct { int kind; int view; } cases[] = {{KindName, 297}, {KindDate, 350}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TMDIChild& child = NewChild();
    if (c.kind == KindName)
      SetNewNameStamp(child.NameStamp, child.NameStampEx);
    else
      SetNewDateStamp(child.DateStamp, child.DateStampEx);
    child.Kind = c.kind;
    panelCalls_.clear();
    // The palette is filled under Updating, before the seal is drawn.
    bool drawnBeforeFill = true;
    onPanel_ = [&](TMDIChild& w) { drawnBeforeFill = !w.Image1.Bitmap().Empty(); };
    child.Redraw();
    // One fill, made while Updating was on, the reverse of the fill after a load.
    EXPECT_EQ(std::vector<bool>{true}, panelCalls_);
    EXPECT_FALSE(drawnBeforeFill);
    EXPECT_FALSE(child.Updating);
    EXPECT_EQ(c.view, child.ViewWidth);
    EXPECT_EQ(c.view, child.ViewHeight);
    EXPECT_EQ(c.view, child.Image1.Width());
    EXPECT_EQ(c.view, child.Image1.Height());
    EXPECT_EQ(c.view, child.ClientWidth());
    EXPECT_EQ(c.view, child.ClientHeight());
    // Asserted because the size and pixel checks that follow need a bitmap.
    ASSERT_FALSE(child.Image1.Bitmap().Empty());
    EXPECT_EQ(c.view, child.Image1.Bitmap().Width());
    EXPECT_EQ(kRed, Pixel(child, c.view / 2, c.view / 2 - (c.kind == KindName ? 117 : 115)));
    onPanel_ = nullptr;
  }
}

TEST_F(SealWindow, RedrawOfOtherKindsDoesNothing) {
  for (int kind : {KindEmpty, KindBitmap}) {
    SCOPED_TRACE(kind);
    TMDIChild& child = NewChild();
    // Both sets of records are filled, so the kind alone can be what stops the drawing.
    SetNewNameStamp(child.NameStamp, child.NameStampEx);
    SetNewDateStamp(child.DateStamp, child.DateStampEx);
    child.Kind = kind;
    panelCalls_.clear();
    child.Redraw();
    EXPECT_TRUE(panelCalls_.empty());
    // The client area keeps its 307 x 217 from creation.
    EXPECT_EQ(307, child.ClientWidth());
    EXPECT_EQ(217, child.ClientHeight());
    EXPECT_EQ(0, child.ViewWidth);
    EXPECT_TRUE(child.Image1.Bitmap().Empty());
  }
}

// A seal window closed while it holds no images frees nothing; the palette hook is optional.
TEST_F(SealWindow, WorksWithoutAPalette) {
  // Takes away the recorder that SetUp installed. TearDown sets the same null again, which does no
  // harm.
  TMDIChild::ControlPanelHook = nullptr;
  TMDIChild& child = NewChild();
  SetNewNameStamp(child.NameStamp, child.NameStampEx);
  child.Kind = KindName;
  child.Redraw();
  EXPECT_EQ(297, child.ClientWidth());
  EXPECT_EQ(kRed, Pixel(child, 148, 31));
}

// ----- the seals rendered through GDI

namespace {

struct Counts {
  int seal = 0;   // the seal colour
  int other = 0;  // neither white nor the seal colour
};

// Pixels of a rectangle: an anti-aliased red text on white has full red and equal green and blue.
Counts Count(const Shot& shot, int left, int top, int right, int bottom, int* mixed = nullptr) {
  // The rectangle excludes right and bottom, so neighbouring rectangles share no pixel and (0, 0,
  // 297, 297) covers a whole name seal.
  Counts c;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      COLORREF p = shot.At(x, y);
      if (p == kRed)
        ++c.seal;
      else if (p != kWhite) {
        // RGB(255, 128, 128) is a blend of red and white and goes to mixed, RGB(200, 0, 0) goes to
        // other. Without a mixed pointer the blends count as other too.
        if (mixed && GetRValue(p) == 255 && GetGValue(p) == GetBValue(p))
          ++*mixed;
        else
          ++c.other;
      }
    }
  return c;
}

}  // namespace

TEST_F(SealWindow, RendersTheNewNameSeal) {
  TMDIChild& child = NewChild();
  SetNewNameStamp(child.NameStamp, child.NameStampEx);
  child.Kind = KindName;
  child.Redraw();
  // The bitmap's own canvas also serves to measure text further down; setting its font changes no
  // pixel.
  cl::GdiCanvas& canvas = child.Image1.Bitmap().Canvas();
  const Shot shot = Picture(child);

  // White around the circle, red on it (centre 148, radius 117, pen 4), only red and white.
  for (auto p : {POINT{0, 0}, POINT{296, 0}, POINT{0, 296}, POINT{296, 296}, POINT{148, 25}, POINT{40, 40}})
    EXPECT_EQ(kWhite, Pixel(child, p.x, p.y)) << p.x << "," << p.y;
  // The circle runs at 148 - 117 = 31 and 148 + 117 = 265. With a pen of 4 pixels, 264 still lies
  // on the line.
  for (auto p : {POINT{148, 31}, POINT{148, 264}, POINT{31, 148}, POINT{264, 148}})
    EXPECT_EQ(kRed, Pixel(child, p.x, p.y)) << p.x << "," << p.y;
  int mixed = 0;
  Counts all = Count(shot, 0, 0, 297, 297, &mixed);
  EXPECT_EQ(0, all.other);

  // The two rows: 名 in the upper, 字 in the lower half of the block, nothing above or below.
  canvas.SetFontName("ＭＳ 明朝");
  // Name, size and style must be those of the new name seal, or the measured rows would not match
  // the drawn ones.
  canvas.SetFontSize(76);
  canvas.SetFontStyle(cl::FontBold);
  const int h = canvas.TextHeight("名");
  const int w = canvas.TextWidth("名");
  // Without a usable text size the rectangles below would be empty or misplaced, so the test stops
  // here.
  ASSERT_GT(h, 60);
  ASSERT_GT(w, 60);
  // Two rows of height h are centred as one block. If h and w were both 100, y0 would be (297 -
  // 200) / 2 = 48 and x0 would be (297 - 100) / 2 = 98.
  const int y0 = (297 - 2 * h) / 2, x0 = (297 - w) / 2;
  Counts row1 = Count(shot, x0, y0, x0 + w, y0 + h);
  Counts row2 = Count(shot, x0, y0 + h, x0 + w, y0 + 2 * h);
  EXPECT_GT(row1.seal, 300);
  EXPECT_GT(row2.seal, 300);
  // At x = 110 the circle is 38 from the centre column, so its line is near 148 - 111 = 37. With
  // half the pen it ends before row 42, and the ring is not counted here.
  EXPECT_EQ(0, Count(shot, 110, 42, 186, y0).seal);               // inside the ring, above the block
  EXPECT_EQ(0, Count(shot, 110, y0 + 2 * h + 1, 186, 254).seal);  // below it
  EXPECT_EQ(0, Count(shot, 60, 100, x0 - 4, 196).seal);           // left of the rows

  // Written to the current directory, outside the test's folder, so the picture is still there
  // after TearDown.
  EXPECT_TRUE(child.Image1.Bitmap().SaveToFile("name_seal.bmp"));
  EXPECT_TRUE(FileExists("name_seal.bmp"));
}

TEST_F(SealWindow, RendersTheNewDateSeal) {
  TMDIChild& child = NewChild("新規日付印");
  SetNewDateStamp(child.DateStamp, child.DateStampEx);
  child.Kind = KindDate;
  child.Redraw();
  cl::GdiCanvas& canvas = child.Image1.Bitmap().Canvas();
  const Shot shot = Picture(child);

  for (auto p : {POINT{0, 0}, POINT{349, 349}, POINT{175, 52}, POINT{70, 70}})
    EXPECT_EQ(kWhite, Pixel(child, p.x, p.y)) << p.x << "," << p.y;
  // The ring (centre 175, radius 115) and the band lines at rows 139 and 210.
  for (auto p : {POINT{175, 60}, POINT{175, 289}, POINT{60, 175}, POINT{289, 175}, POINT{100, 139},
                 POINT{250, 139}, POINT{100, 210}, POINT{250, 210}})
    EXPECT_EQ(kRed, Pixel(child, p.x, p.y)) << p.x << "," << p.y;
  int mixed = 0;
  // Passing mixed lets the blended edges of the text through; anything else that is not white or
  // red fails.
  EXPECT_EQ(0, Count(shot, 0, 0, 350, 350, &mixed).other);

  // 組織 stands on the upper line, 名字 hangs below the lower one, the date between them.
  canvas.SetFontName("ＭＳ 明朝");
  canvas.SetFontSize(46);
  canvas.SetFontStyle(cl::FontBold);
  const int hu = canvas.TextHeight("組織");
  // The upper band line is at 175 - 36 = 139 and the text ends 2 rows above it. With hu = 60 its
  // top would be 175 - 60 - 36 - 2 = 77.
  const int topU = 175 - hu - 36 - 2;
  EXPECT_GT(Count(shot, 110, topU, 240, 137).seal, 300);
  canvas.SetFontSize(48);
  const int hl = canvas.TextHeight("名字");
  // Starts at row 213, below the lower band line at 210 and its pen, so the line adds nothing to
  // the count.
  EXPECT_GT(Count(shot, 110, 213, 240, 212 + hl).seal, 300);
  canvas.SetFontName("ＭＳ ゴシック");
  canvas.SetFontSize(36);
  // Measured from the same text that the pinned date gives, in the font and size of the middle
  // line.
  const int wl = canvas.TextWidth("24.05.07");
  // The date is centred on column 175: a width of 120 would put it between 115 and 235.
  const int xl = 175 - wl / 2;
  ASSERT_GT(wl, 100);
  EXPECT_GT(Count(shot, xl, 143, 175 + wl / 2, 207).seal, 300);  // 24.05.07
  // Starts at column 68 because the ring, near 65 in these rows, would be counted otherwise.
  EXPECT_EQ(0, Count(shot, 68, 143, xl - 1, 207).seal);          // the band left of the date

  EXPECT_TRUE(child.Image1.Bitmap().SaveToFile("date_seal.bmp"));
  EXPECT_TRUE(FileExists("date_seal.bmp"));
}

// Values no palette makes, drawn for real: the window survives and draws.
TEST_F(SealWindow, ExtremeValuesDrawWithoutHarm) {
  // The ends of the int range, where a sum or product of two fields would overflow, then zero, a
  // small negative value and large values of both signs.
  const int values[] = {INT_MIN, -100000, -1, 0, 100000, INT_MAX};
  for (int v : values) {
    SCOPED_TRACE(v);
    TMDIChild& child = NewChild();
    SetNewNameStamp(child.NameStamp, child.NameStampEx);
    child.Kind = KindName;
    child.NameStamp.StampSize = v;
    child.NameStamp.LineWidth = v;
    child.NameStamp.FontSize = v;
    child.NameStamp.TextSpace = v;
    child.NameStamp.CircleParameter = v;
    child.Redraw();
    TMDIChild& date = NewChild();
    SetNewDateStamp(date.DateStamp, date.DateStampEx);
    date.Kind = KindDate;
    date.DateStamp.StampSize = v;
    date.DateStamp.LineWidth = v;
    date.DateStamp.FontSizeM = v;
    date.DateStamp.SpaceM = v;
    // TwinRing 3 and a filled Text4 bring the second text of the lower half, with its own font
    // size, into play.
    date.DateStamp.TwinRing = 3;
    SetFieldText(date.DateStampEx.Text4, "印");
    date.DateStampEx.L_T2FontSize = v;
    date.Redraw();
    EXPECT_FALSE(date.Image1.Bitmap().Empty());
    child.Close();
    date.Close();
    app_.ProcessMessages();
  }
}

// ----- the frame kept between drawings


// A drawing whose frame is the one of the last drawing copies it, and the picture is the one
// that GDI draws from scratch; a changed frame is drawn anew.
TEST_F(SealWindow, KeptFrameGivesTheSamePicture) {
  TMDIChild& edited = NewChild();
  SetNewNameStamp(edited.NameStamp, edited.NameStampEx);
  edited.Kind = KindName;
  edited.Redraw();
  // The first drawing has no earlier frame to copy.
  EXPECT_EQ(0, edited.FrameCanvas.Reused);

  // The changes add up from step to step. Text, its spacing, offset and font size leave the circle
  // alone, while size, circle parameter, pen and colour change it. 0xFF0000 is blue, as a COLORREF
  // holds blue in its high byte.
  const struct { const char* change; std::function<void(TMDIChild&)> apply; bool sameFrame; } steps[] = {
      {"TextSpace", [](TMDIChild& w) { w.NameStamp.TextSpace = 12; }, true},
      {"OffsetX", [](TMDIChild& w) { w.NameStamp.OffsetX = -30; }, true},
      {"Text1", [](TMDIChild& w) { SetFieldText(w.NameStamp.Text1, "山"); }, true},
      {"StampSize", [](TMDIChild& w) { w.NameStamp.StampSize = 130; }, false},
      {"CircleParameter", [](TMDIChild& w) { w.NameStamp.CircleParameter = 0; }, false},
      {"FontSize", [](TMDIChild& w) { w.NameStamp.FontSize = 60; }, true},
      {"LineWidth", [](TMDIChild& w) { w.NameStamp.LineWidth = 6; }, false},
      {"StampColor", [](TMDIChild& w) { w.NameStamp.StampColor = 0xFF0000; }, false},
      {"nothing", [](TMDIChild&) {}, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply(edited);
    // Reused is a running count, so it is read just before the drawing and compared with the value
    // after it.
    const int reused = edited.FrameCanvas.Reused;
    edited.DrawNameStamp();
    EXPECT_EQ(reused + (step.sameFrame ? 1 : 0), edited.FrameCanvas.Reused);

    TMDIChild& fresh = NewChild();
    // A second window gets the same records but has no earlier frame, so its picture is the
    // reference drawn from scratch.
    fresh.Kind = KindName;
    fresh.NameStamp = edited.NameStamp;
    fresh.NameStampEx = edited.NameStampEx;
    fresh.Redraw();
    EXPECT_EQ(0, fresh.FrameCanvas.Reused);
    // Compares the size and every pixel, so a stale ring left by a wrong reuse would show.
    EXPECT_TRUE(Picture(fresh) == Picture(edited));
    fresh.Close();
    app_.ProcessMessages();
  }
}

TEST_F(SealWindow, KeptRingGivesTheSameDateSeal) {
  TMDIChild& edited = NewChild();
  SetNewDateStamp(edited.DateStamp, edited.DateStampEx);
  edited.Kind = KindDate;
  edited.Redraw();
  // The changes add up here as well. TwinRing makes the ring new, while spacing, position and
  // Years touch the texts alone. The last step shows that the absence of a ring is remembered like
  // a ring.
  const struct { const char* change; std::function<void(TMDIChild&)> apply; bool sameRing; } steps[] = {
      {"SpaceM", [](TMDIChild& w) { w.DateStamp.SpaceM = 4; }, true},
      {"TwinRing 2", [](TMDIChild& w) { w.DateStamp.TwinRing = 2; }, false},
      {"PositionU", [](TMDIChild& w) { w.DateStamp.PositionU = -10; }, true},
      {"TwinRing 1", [](TMDIChild& w) { w.DateStamp.TwinRing = 1; }, false},
      {"Years", [](TMDIChild& w) { w.DateStamp.Years = 2; }, true},
      {"TwinRing 4", [](TMDIChild& w) { w.DateStamp.TwinRing = 4; }, false},
      {"still no ring", [](TMDIChild& w) { w.DateStamp.SpaceM = 0; }, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply(edited);
    // Read before drawing, because the count goes on from step to step.
    const int reused = edited.FrameCanvas.Reused;
    edited.DrawDateStamp();
    EXPECT_EQ(reused + (step.sameRing ? 1 : 0), edited.FrameCanvas.Reused);

    TMDIChild& fresh = NewChild();
    fresh.Kind = KindDate;
    fresh.DateStamp = edited.DateStamp;
    fresh.DateStampEx = edited.DateStampEx;
    fresh.Redraw();
    EXPECT_TRUE(Picture(fresh) == Picture(edited));
    fresh.Close();
    app_.ProcessMessages();
  }
}

/*
 * Loads, shows, saves and releases the seal held by one window. Name and date seals are drawn
 * through ImageCanvas and ImageChanged, while a bitmap seal lives in ImageHandle and reaches
 * Image1 as a copy made by ShowImage. File loading and pasting both hand their image to
 * TakeNewImage, which takes ownership and rebuilds everything that depends on it. ImageInfo has to
 * be filled before the view is sized or the image shown, and the view sized before the selection
 * square is placed.
 */
#include "ChildWin.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Control.h"
#include "Dib.h"
#include "FileNames.h"
#include "cl/dialogs.h"

// ---------------------------------------------------------------------------------------------
// Seal window

namespace {

using sealfiles::kFileCaption;
using sealfiles::kReadError;

const char kSaveError[] = "ﾌｧｲﾙ保存時にｴﾗｰが発生しました";
const char kUnsupported[] = "ｻﾎﾟｰﾄされていないﾌｧｲﾙの種類です";
const char kWrongFormat[] = "保存形式が違います";
const char kJpegColours[] = "JPEG保存は24ﾋﾞｯﾄｶﾗｰまたは8ﾋﾞｯﾄｸﾞﾚｰ画像のみ可能です";
const char kPasteError[] = "画像取込時にｴﾗｰが発生しました";
const char kLoadingText[] = "画像読込中";

// Side of the selection square on an image that is large enough.
const int kSelectionSide = 250;

void Message(const char* text) { cl::UI().MessageBox(text, kFileCaption, MB_OK); }

}  // namespace

std::function<void(TMDIChild&)> TMDIChild::ControlPanelHook;

TMDIChild::TMDIChild(cl::Application& app) : cl::MDIChild(app) {
  SetBorderStyle(cl::BorderStyle::ToolWindow);
  SetClientSize(307, 217);
  Image1.SetAlign(cl::Align::Client);
  OnClose = [this](cl::Object& sender, cl::CloseAction& action) { FormClose(sender, action); };
  // A yellow XOR frame that lets the mouse through to the image; shown by ResetSelection.
  RectShape.SetBrushStyle(cl::BrushStyle::Clear);
  RectShape.SetPenColor(RGB(255, 255, 0));
  RectShape.SetPenMode(cl::PenMode::Xor);
  RectShape.SetPenWidth(3);
  RectShape.SetEnabled(false);
  RectShape.Hide();
  Image1.OnMouseDown = [this](cl::Object& s, cl::MouseButton b, unsigned shift, int x, int y) {
    RectShapeMouseDown(s, b, shift, x, y);
  };
  Image1.OnMouseMove = [this](cl::Object& s, unsigned shift, int x, int y) { RectShapeMouseMove(s, shift, x, y); };
  Image1.OnMouseUp = [this](cl::Object& s, cl::MouseButton b, unsigned shift, int x, int y) {
    RectShapeMouseUp(s, b, shift, x, y);
  };
}

TMDIChild::~TMDIChild() { ReleaseImages(); }

// Clearing the handles makes a second call harmless: DestroyHandle may run first and the
// destructor calls this again.
void TMDIChild::ReleaseImages() {
  if (ImageHandle) ImgKitMemFree(ImageHandle);
  if (HasUndo && UndoHandle) ImgKitMemFree(UndoHandle);
  ImageHandle = nullptr;
  UndoHandle = nullptr;
  HasUndo = false;
}

void TMDIChild::DestroyHandle() {
  ReleaseImages();
  cl::MDIChild::DestroyHandle();
}

void TMDIChild::FormClose(cl::Object&, cl::CloseAction& action) { action = cl::CloseAction::Free; }

void TMDIChild::SetView(int width, int height) {
  ViewWidth = width;
  ViewHeight = height;
  Image1.SetHeight(ViewHeight);
  Image1.SetWidth(ViewWidth);
  SetClientHeight(ViewHeight);
  SetClientWidth(ViewWidth);
}

// A name or date file is drawn before the palette panel is refreshed. An image file goes to
// TakeNewImage, which does both. Each failure shows one message and returns before the view is
// touched.
bool TMDIChild::LoadFromFile(const std::string& path) {
  const std::string ext = FileExtension(path);
  if (ext == ".krn") {
    if (!ReadNameFile(path)) {
      Message(kReadError);
      return false;
    }
    SetView(NameViewSize, NameViewSize);
    DrawNameStamp();
    UpdateControlPanel();
    return true;
  }
  if (ext == ".krd") {
    if (!ReadDateFile(path)) {
      Message(kReadError);
      return false;
    }
    SetView(DateViewSize, DateViewSize);
    DrawDateStamp();
    UpdateControlPanel();
    return true;
  }
  if (ext == ".bmp" || ext == ".jpg") {
    HGLOBAL image = ImgKitFileLoad(path.c_str(), kFileCaption, kLoadingText);
    if (!image) {
      Message(kReadError);
      return false;
    }
    TakeNewImage(image, path);
    return true;
  }
  Message(kUnsupported);
  return false;
}

// Ends with one owned handle whichever way it goes: the copy if it could be made, with result
// freed, or else result itself. The old image is freed in both cases, so callers must not keep its
// handle. ImageInfo is left unchanged.
void TMDIChild::TakeResult(HGLOBAL result) {
  // The same handle holds the result already; no result leaves the image as it was.
  if (!result || result == ImageHandle) return;
  HGLOBAL copy = ImgKitCopy(result, "", "");
  ImgKitMemFree(ImageHandle);
  if (copy) {
    ImageHandle = copy;
    ImgKitMemFree(result);
  } else {
    ImageHandle = result;
  }
}

void TMDIChild::ConvertFullColour() {
  // Types 0 to 5 stay as they are. The conversion changes the pixel format but not the size, so
  // the width and height in ImageInfo still hold for FitToImage.
  if (ImageInfo.ColorType >= 6) TakeResult(ImgKitConvertColor(ImageHandle, 24, 0, 1, "", ""));
}

bool TMDIChild::SaveBmpFile(const std::string& path) {
  return ImgKitBmpFileSave(path.c_str(), ImageHandle, "", "", 0) != 0;
}

bool TMDIChild::SaveJpegFile(const std::string& path) {
  // Types 0 to 3 are the mono, 4-bit and 8-bit colour palette formats. Type 4, 8-bit grey, and the
  // full-colour types above it go on to the encoder.
  if (ImageInfo.ColorType < 4) {
    Message(kJpegColours);
    return false;
  }
  return ImgKitJpegFileSave(path.c_str(), ImageHandle, "", "", 80, 0) != 0;
}

void TMDIChild::ShowImage() {
  const int n = ImgKitSystemPalette();
  // The colour reduction works on this copy, so ImageHandle keeps its full colours for saving and
  // undo.
  HGLOBAL shown = ImgKitCopy(ImageHandle, "", "");
  if (!shown) {
    // Nothing to show: an empty picture rather than the one of an older image.
    Image1.Bitmap().Clear();
    Refresh();
    return;
  }
  int bits = 0;
  // A 256-colour palette image (type 3) is reduced to 4 bits when n is 16 but left alone when n is
  // 256, where a 24-bit image (type 5) drops to 8 bits.
  if (ImageInfo.ColorType >= 3 && n == 16)
    bits = 4;
  else if (ImageInfo.ColorType >= 5 && n == 256)
    bits = 8;
  if (bits) {
    HGLOBAL reduced = ImgKitConvertColor(shown, bits, 0, 1, "", "");
    // The conversion may give back its input or nothing. In either case shown stays the handle to
    // draw and free.
    if (reduced && reduced != shown) {
      ImgKitMemFree(shown);
      shown = reduced;
    }
  }
  {
    // The block ends the life of view before the handle it was built on is freed.
    TMDIB view(shown);
    view.CopyToImage(Image1);
    Refresh();
  }
  ImgKitMemFree(shown);
}

void TMDIChild::FitToImage() { SetView(ImageInfo.Width, ImageInfo.Height); }

void TMDIChild::ResetSelection() {
  int side = kSelectionSide;
  const int w = Image1.Width(), h = Image1.Height();
  // An image of 400 by 180 gets a side of 180 at left 110, top 0. A small image can give a side
  // below the 100 that dragging keeps.
  if (w < kSelectionSide || h < kSelectionSide) side = w < h ? w : h;
  RectShape.SetBounds((w - side) / 2, (h - side) / 2, side, side);
  RectShape.Show();
}

bool TMDIChild::PasteFromClipboard() {
  HGLOBAL image = ImgKitGetFromClipBrd(Handle());
  if (!image) {
    Message(kPasteError);
    return false;
  }
  TakeNewImage(image, "新規ビットマップ印");
  return true;
}

// The order matters: the old image goes first, ImageInfo is read before the conversion that tests
// it, and the selection comes after FitToImage because it is centred on Image1's size.
void TMDIChild::TakeNewImage(HGLOBAL image, const std::string& name) {
  if (ImageHandle) ImgKitMemFree(ImageHandle);
  ImageHandle = image;
  ImgKitImageInfo(ImageHandle, &ImageInfo);
  ConvertFullColour();
  BmpResolution = 0;
  FitToImage();
  ShowImage();
  FileName = name;
  Kind = KindBitmap;
  ResetSelection();
  UpdateControlPanel();
}

bool TMDIChild::SaveToFile(const std::string& path) {
  const std::string ext = FileExtension(path);
  bool written;
  // Extension and kind must agree: ".krd" for a name seal falls through to the wrong-format
  // message and nothing is written.
  if (ext == ".krn" && Kind == KindName) {
    written = WriteNameFile(path);
  } else if (ext == ".krd" && Kind == KindDate) {
    written = WriteDateFile(path);
  } else if (ext == ".bmp" && Kind == KindBitmap) {
    written = SaveBmpFile(path);
  } else if (ext == ".jpg" && Kind == KindBitmap) {
    written = SaveJpegFile(path);
  } else {
    Message(kWrongFormat);
    return false;
  }
  if (!written) {
    Message(kSaveError);
    return false;
  }
  // The window takes the new name only after a successful write, so a failed save leaves the old
  // one.
  FileName = path;
  return true;
}

void TMDIChild::Redraw() {
  if (Kind == KindName) {
    SetView(NameViewSize, NameViewSize);
    {
      // Updating is set while the panel is filled, so that control handlers do not take the
      // filling for user input and write it back.
      FlagScope filling(Updating);
      UpdateControlPanel();
    }
    DrawNameStamp();
  } else if (Kind == KindDate) {
    SetView(DateViewSize, DateViewSize);
    {
      FlagScope filling(Updating);
      UpdateControlPanel();
    }
    DrawDateStamp();
  }
}

void TMDIChild::UpdateControlPanel() {
  // Without an installed hook this does nothing, so a window also works before the palette exists.
  if (ControlPanelHook) ControlPanelHook(*this);
}

// Starts a drawing that ImageChanged must finish, since Begin here is matched by End there.
// Returns null, with nothing begun, when the control has no area.
cl::Canvas* TMDIChild::ImageCanvas() {
  cl::Bitmap& bitmap = Image1.Bitmap();
  const int w = Image1.Width(), h = Image1.Height();
  if (w <= 0 || h <= 0) return nullptr;
  // The drawing fills the whole control: the bitmap follows the control's size.
  if (!bitmap.Empty() && (bitmap.Width() != w || bitmap.Height() != h)) bitmap.SetSize(w, h);
  Image1.Canvas();  // creates the bitmap when there is none, and schedules the repaint
  FrameCanvas.Begin(bitmap);
  return &FrameCanvas;
}

int TMDIChild::ImageWidth() const { return Image1.Width(); }
int TMDIChild::ImageHeight() const { return Image1.Height(); }

void TMDIChild::ImageChanged() {
  FrameCanvas.End();
  Image1.Invalidate();
}

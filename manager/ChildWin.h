#pragma once
// Seal window: the seal records, the seal document (files and drawing) and the MDI child.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cl/bitmap.h"
#include "cl/canvas.h"
#include "cl/controls.h"
#include "cl/form.h"
#include "cl/registry.h"

#include "ImgKit.h"

// ---------------------------------------------------------------------------------------------
// Seal records. Stored byte for byte in the seal files, so every offset is fixed.
// Texts are NUL-terminated code-page-932 bytes in fixed fields; a field read from a file or the
// registry may lack its NUL, so read them only through FieldText.

enum : std::size_t {
  NameStampSize = 168,
  NameStampExSize = 1144,
  DateStampSize = 224,
  DateStampExSize = 4096,
  NameFileSize = NameStampSize + NameStampExSize,   // 1312
  DateFileSize = DateStampSize + DateStampExSize,   // 4320
  KiruneDataSize = NameStampSize + DateStampSize,   // 392
};

// Seal kinds of a window.
enum : int { KindEmpty = 0, KindName = 1, KindDate = 2, KindBitmap = 3 };

struct TNameStamp {
  char Text1[20];
  char Text2[20];
  char Text3[20];
  char Text4[20];
  char FontName[40];
  std::uint8_t FontStyle;  // bit 0 bold, bit 1 italic
  std::uint8_t Padding1[3];
  std::int32_t FontSize;
  std::int32_t StampSize;
  std::int32_t TextSpace;
  std::int32_t StampColor;
  std::int32_t LineWidth;
  std::int32_t CircleParameter;
  std::int32_t OffsetX;
  std::int32_t OffsetY;
  std::int32_t Resolution;
  std::int32_t Reserved1;
  std::int32_t Reserved2;
};

struct TNameStampEx {
  std::int32_t UseNameEX;
  char ExText1[20];
  char ExText2[20];
  char ExText3[20];
  char ExText4[20];
  char ExFontName[40];
  std::uint8_t ExFontStyle;
  std::uint8_t Padding1[3];
  std::int32_t ExFontSize;
  std::int32_t ExTextSpace;
  std::int32_t ExOffsetX;
  std::int32_t ExOffsetY;
  std::uint8_t Reserved[1000];
};

struct TDateStamp {
  char Text1[20];
  char Text2[20];
  char FontNameU[40];
  char FontNameM[40];
  char FontNameL[40];
  std::uint8_t FontStyleU;
  std::uint8_t FontStyleM;
  std::uint8_t FontStyleL;
  std::uint8_t Padding1;
  std::int32_t FontSizeU;
  std::int32_t FontSizeM;
  std::int32_t FontSizeL;
  std::int32_t StampSize;
  std::int32_t StampColor;
  std::int32_t LineWidth;
  std::int32_t SpaceM;
  std::int32_t PositionU;
  std::int32_t PositionL;
  std::int32_t Years;
  char Header[8];
  std::int32_t TwinRing;
  std::int32_t Reserved1;
  std::int32_t Reserved2;
};

struct TDateStampEx {
  char Text3[20];
  std::int32_t U_T2Space;
  char Text4[20];
  std::int32_t L_T2FontSize;
  std::int32_t L_T2Space;
  char Text5[20];
  std::int32_t L_T3Space;
  std::int32_t DateNZ;
  std::uint8_t Reserved[4016];
};

static_assert(sizeof(TNameStamp) == NameStampSize, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Text1) == 0, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Text2) == 20, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Text3) == 40, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Text4) == 60, "TNameStamp layout");
static_assert(offsetof(TNameStamp, FontName) == 80, "TNameStamp layout");
static_assert(offsetof(TNameStamp, FontStyle) == 120, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Padding1) == 121, "TNameStamp layout");
static_assert(offsetof(TNameStamp, FontSize) == 124, "TNameStamp layout");
static_assert(offsetof(TNameStamp, StampSize) == 128, "TNameStamp layout");
static_assert(offsetof(TNameStamp, TextSpace) == 132, "TNameStamp layout");
static_assert(offsetof(TNameStamp, StampColor) == 136, "TNameStamp layout");
static_assert(offsetof(TNameStamp, LineWidth) == 140, "TNameStamp layout");
static_assert(offsetof(TNameStamp, CircleParameter) == 144, "TNameStamp layout");
static_assert(offsetof(TNameStamp, OffsetX) == 148, "TNameStamp layout");
static_assert(offsetof(TNameStamp, OffsetY) == 152, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Resolution) == 156, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Reserved1) == 160, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Reserved2) == 164, "TNameStamp layout");

static_assert(sizeof(TNameStampEx) == NameStampExSize, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, UseNameEX) == 0, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExText1) == 4, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExText2) == 24, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExText3) == 44, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExText4) == 64, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExFontName) == 84, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExFontStyle) == 124, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, Padding1) == 125, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExFontSize) == 128, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExTextSpace) == 132, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExOffsetX) == 136, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExOffsetY) == 140, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, Reserved) == 144, "TNameStampEx layout");

static_assert(sizeof(TDateStamp) == DateStampSize, "TDateStamp layout");
static_assert(offsetof(TDateStamp, Text1) == 0, "TDateStamp layout");
static_assert(offsetof(TDateStamp, Text2) == 20, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontNameU) == 40, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontNameM) == 80, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontNameL) == 120, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontStyleU) == 160, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontStyleM) == 161, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontStyleL) == 162, "TDateStamp layout");
static_assert(offsetof(TDateStamp, Padding1) == 163, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontSizeU) == 164, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontSizeM) == 168, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontSizeL) == 172, "TDateStamp layout");
static_assert(offsetof(TDateStamp, StampSize) == 176, "TDateStamp layout");
static_assert(offsetof(TDateStamp, StampColor) == 180, "TDateStamp layout");
static_assert(offsetof(TDateStamp, LineWidth) == 184, "TDateStamp layout");
static_assert(offsetof(TDateStamp, SpaceM) == 188, "TDateStamp layout");
static_assert(offsetof(TDateStamp, PositionU) == 192, "TDateStamp layout");
static_assert(offsetof(TDateStamp, PositionL) == 196, "TDateStamp layout");
static_assert(offsetof(TDateStamp, Years) == 200, "TDateStamp layout");
static_assert(offsetof(TDateStamp, Header) == 204, "TDateStamp layout");
static_assert(offsetof(TDateStamp, TwinRing) == 212, "TDateStamp layout");
static_assert(offsetof(TDateStamp, Reserved1) == 216, "TDateStamp layout");
static_assert(offsetof(TDateStamp, Reserved2) == 220, "TDateStamp layout");

static_assert(sizeof(TDateStampEx) == DateStampExSize, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, Text3) == 0, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, U_T2Space) == 20, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, Text4) == 24, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, L_T2FontSize) == 44, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, L_T2Space) == 48, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, Text5) == 52, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, L_T3Space) == 72, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, DateNZ) == 76, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, Reserved) == 80, "TDateStampEx layout");

// The text of a fixed field: up to its NUL, or the whole field when it has none.
std::string FieldText(const char* field, std::size_t size);
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}
// Stores text and its NUL in a field, cut to size - 1 bytes without splitting a double-byte
// character. The bytes after the NUL keep what they held.
void SetFieldText(char* field, std::size_t size, const std::string& text);
template <std::size_t N>
void SetFieldText(char (&field)[N], const std::string& text) {
  SetFieldText(field, N, text);
}

// The values of a new name seal and a new date seal, written over zeroed records.
void SetNewNameStamp(TNameStamp& stamp, TNameStampEx& ex);
void SetNewDateStamp(TDateStamp& stamp, TDateStampEx& ex);

// View sizes of the two drawn seal kinds.
enum : int { NameViewSize = 297, DateViewSize = 350 };

// ---------------------------------------------------------------------------------------------
// The seal document: what a seal window holds apart from its window. Reads and writes the
// seal files and draws name and date seals on the canvas that the window supplies.
class TSealDocument {
 public:
  TSealDocument();
  virtual ~TSealDocument();
  TSealDocument(const TSealDocument&) = delete;
  TSealDocument& operator=(const TSealDocument&) = delete;

  // Seal files (".krn", ".krd") and the companion's old data file.
  bool ReadNameFile(const std::string& path);
  bool ReadDateFile(const std::string& path);
  bool ReadKiruneData(const std::string& path);  // shows its own message on failure
  bool WriteNameFile(const std::string& path);
  bool WriteDateFile(const std::string& path);

  // Drawing on the image canvas.
  void ClearImage();
  void DrawNameStamp();
  void DrawDateStamp();

  std::string FileName;
  TNameStamp NameStamp;
  TNameStampEx NameStampEx;
  TDateStamp DateStamp;
  TDateStampEx DateStampEx;
  int Kind = KindEmpty;
  bool Updating = false;

 protected:
  // The canvas of the seal's image and its size; none means nothing is drawn.
  virtual cl::Canvas* ImageCanvas() { return nullptr; }
  virtual int ImageWidth() const { return 0; }
  virtual int ImageHeight() const { return 0; }
  // Called after the image was drawn, so that the window can show it.
  virtual void ImageChanged() {}

 private:
  void PaintWhite(cl::Canvas& canvas);
  void DrawTextBlock(cl::Canvas& canvas, const std::string (&rows)[4], std::int64_t spacing,
                     std::int64_t offsetX, std::int64_t offsetY);
};

// ---------------------------------------------------------------------------------------------
// A canvas in front of a bitmap's GDI canvas. Every drawing of a seal opens with the white
// fill and the frame's ellipses, and GDI takes milliseconds for an ellipse with a wide pen.
// This canvas holds that opening back until the first other drawing call: when it is the same
// as the last time, the bitmap gets a copy of what GDI drew then; otherwise GDI draws it and
// the result is kept. Everything else goes straight to the GDI canvas.
class TFrameCacheCanvas : public cl::Canvas {
 public:
  // A drawing on the bitmap starts / has ended.
  void Begin(cl::Bitmap& bitmap);
  void End();
  int Reused = 0;  // openings copied instead of drawn

  void SetPenColor(COLORREF color) override;
  void SetPenWidth(int width) override;
  int PenWidth() const override;
  void SetBrushColor(COLORREF color) override;
  void SetBrushStyle(cl::BrushStyle style) override;
  void SetFontName(const std::string& face) override;
  void SetFontSize(int points) override;
  int FontSize() const override;
  void SetFontStyle(unsigned styleBits) override;
  void SetFontCharset(int charset) override;
  void SetFontColor(COLORREF color) override;
  void FillRect(int left, int top, int right, int bottom) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void RoundRect(int left, int top, int right, int bottom, int w, int h) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const std::string& text) override;
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;

 private:
  struct Shape {
    int op;  // 0 FillRect, 1 Ellipse, 2 RoundRect
    int a[6];
    COLORREF penColor, brushColor;
    int penWidth;
    cl::BrushStyle brushStyle;
    bool operator==(const Shape& o) const;
  };
  void Add(int op, int a0, int a1, int a2, int a3, int a4 = 0, int a5 = 0);
  void Flush();
  cl::Bitmap* bitmap_ = nullptr;
  bool opening_ = false;
  std::vector<Shape> shapes_;
  // Pen and brush as the drawing has set them during the opening.
  COLORREF penColor_ = 0, brushColor_ = 0;
  int penWidth_ = 1;
  cl::BrushStyle brushStyle_ = cl::BrushStyle::Solid;
  std::vector<Shape> keptShapes_;
  cl::Bitmap kept_;
};

// ---------------------------------------------------------------------------------------------
// The seal window: one MDI child of the main window holding one seal document.
class TMDIChild : public cl::MDIChild, public TSealDocument {
 public:
  explicit TMDIChild(cl::Application& app);
  ~TMDIChild() override;

  cl::Image Image1{*this};  // fills the client area; the seal is drawn on its bitmap
  cl::Shape RectShape{Image1};  // the selection square of a bitmap seal, in image pixels

  bool Moving = false;
  bool Resizing = false;
  POINT LastMouse{0, 0};
  POINT StartShapePos{0, 0};
  HGLOBAL ImageHandle = nullptr;  // the kit image of a bitmap seal, owned; null = none
  TImageInfo ImageInfo{};
  int ViewWidth = 0;
  int ViewHeight = 0;
  HGLOBAL UndoHandle = nullptr;   // owned while HasUndo is set
  bool HasUndo = false;
  int BmpResolution = 0;

  void FormClose(cl::Object& sender, cl::CloseAction& action);

  // Fills this new window from a file chosen by its extension; false after its message.
  bool LoadFromFile(const std::string& path);
  // Writes the window to a file chosen by extension and kind; false after its message.
  bool SaveToFile(const std::string& path);
  // Lays out a name or date seal window, refills the palette and draws the seal.
  void Redraw();
  // The two image writers of SaveToFile; false when the image cannot be written so.
  bool SaveBmpFile(const std::string& path);
  bool SaveJpegFile(const std::string& path);

  // Shows ImageHandle in Image1, with fewer colours on a 16- or 256-colour display.
  void ShowImage();
  // View size = image size, then Image1 and the client area sized to it.
  void FitToImage();
  // The selection square: 250 pixels or the image's smaller side, centred, shown.
  void ResetSelection();
  // Makes this new window a bitmap seal from the clipboard; false after its message.
  bool PasteFromClipboard();
  // Shows and fills the palette panel of this window's kind (through ControlPanelHook).
  void UpdateControlPanel();

  // Installed by the editing palette; UpdateControlPanel calls it with the window.
  static std::function<void(TMDIChild&)> ControlPanelHook;

  // ---- bitmap editing ----
  // The palette's print scale chosen as BmpResolution, then the size read-out.
  void ShowBitmapSettings();
  // The printed width of the selection square, in millimetres, into the palette's read-out.
  void ShowBitmapSize();
  // Keeps a copy of the current image as the one undo step (replacing an older one).
  void SaveUndo();
  // Restores the undo copy; nothing without one.
  void Undo();
  // Left drag moves the selection square, right drag resizes it (horizontal movement only).
  void RectShapeMouseDown(cl::Object& sender, cl::MouseButton button, unsigned shift, int x, int y);
  void RectShapeMouseMove(cl::Object& sender, unsigned shift, int x, int y);
  void RectShapeMouseUp(cl::Object& sender, cl::MouseButton button, unsigned shift, int x, int y);
  // The dialogs replace the image with the results of their kit operations.
  friend class TDitherForm;
  friend class TResizeForm;

  // Make this window's seal the companion program's current seal of its kind. Each shows its
  // own messages; a registry failure is shown and ends the operation with what was written.
  void RegisterNameStamp();
  void RegisterDateStamp();
  void RegisterBitmapStamp();

  TFrameCacheCanvas FrameCanvas;  // what the seal is drawn through

 protected:
  // The images go with the window: at exit every handle is destroyed before any form object,
  // and the main window frees the kit when its own handle goes.
  void DestroyHandle() override;
  cl::Canvas* ImageCanvas() override;
  int ImageWidth() const override;
  int ImageHeight() const override;
  void ImageChanged() override;

 private:
  void SetView(int width, int height);
  // Replaces ImageHandle by the result of a kit operation that may give back its input.
  void TakeResult(HGLOBAL result);
  // ImageHandle converted to 24 bits when its colour type is 6 or 7 (16 or 32 bits).
  void ConvertFullColour();
  // Frees ImageHandle and, while HasUndo is set, UndoHandle.
  void ReleaseImages();
};

// The extension of a path's file name from its last dot, in lower case ("" when none).
std::string FileExtension(const std::string& path);

// ---------------------------------------------------------------------------------------------
// The companion program's settings: string values under HKEY_CURRENT_USER\Software\Pyk\Kirune.
//
//   cl::Registry reg(HKEY_CURRENT_USER);
//   if (OpenKiruneKey(reg, true, "NameStamp")) ReadNameStampValues(reg, stamp, ex);
//
// Every read of a value of another type than a string, and every failed write, throws
// cl::RegistryError; a missing value reads as the empty text.

// Opens Software, Pyk, Kirune and then sub (when not empty), each relative to the one before,
// creating missing keys when canCreate. False when one of them cannot be opened; no key is
// open then, so nothing can be read from or written into another key.
bool OpenKiruneKey(cl::Registry& reg, bool canCreate, const std::string& sub = std::string());
// The same, throwing cl::RegistryError when a key cannot be opened.
void RequireKiruneKey(cl::Registry& reg, bool canCreate, const std::string& sub = std::string());

// Number values: blanks, an optional sign, then digits up to the first other character; no
// digits give 0, values beyond 32 bits are held at the nearest limit.
std::int32_t KiruneNumber(const std::string& text);

std::string ReadKiruneText(cl::Registry& reg, const std::string& name);        // as stored
std::string ReadKiruneMarkedText(cl::Registry& reg, const std::string& name);  // "_" is empty
std::int32_t ReadKiruneNumber(cl::Registry& reg, const std::string& name);
bool ReadKiruneFlag(cl::Registry& reg, const std::string& name);               // only "1" is set
// A style set from its Bold and then its Italic flag alone.
std::uint8_t ReadKiruneStyle(cl::Registry& reg, const std::string& bold, const std::string& italic);

void WriteKiruneText(cl::Registry& reg, const std::string& name, const std::string& text);
void WriteKiruneMarkedText(cl::Registry& reg, const std::string& name, const std::string& text);
void WriteKiruneNumber(cl::Registry& reg, const std::string& name, std::int32_t value);
void WriteKiruneFlag(cl::Registry& reg, const std::string& name, bool set);
// Bold then Italic for the sets {}, {bold}, {italic}, {bold, italic}; a set with any other
// member writes neither, so the stored values stay.
void WriteKiruneStyle(cl::Registry& reg, const std::string& bold, const std::string& italic, std::uint8_t set);

// The seal records from and to the opened subkey NameStamp or DateStamp, value by value in
// the companion's order. A read stores each field at once, so a failure keeps what was read.
// Reading the date seal first writes the defaults of missing extension values.
void ReadNameStampValues(cl::Registry& reg, TNameStamp& stamp, TNameStampEx& ex);
void ReadDateStampValues(cl::Registry& reg, TDateStamp& stamp, TDateStampEx& ex);
void WriteNameStampValues(cl::Registry& reg, const TNameStamp& stamp, const TNameStampEx& ex);
void WriteDateStampValues(cl::Registry& reg, const TDateStamp& stamp, const TDateStampEx& ex);
// What those two write, name and text, in the order of writing.
using KiruneValues = std::vector<std::pair<std::string, std::string>>;
KiruneValues NameStampValues(const TNameStamp& stamp, const TNameStampEx& ex);
KiruneValues DateStampValues(const TDateStamp& stamp, const TDateStampEx& ex);

// The name that a bitmap seal is registered under: the last component of typed (after the last
// "\", "/" or ":") with its extension replaced by ".bmp".
std::string BitmapSealFileName(const std::string& typed);
// A path's file name: what follows its last "\", "/" or ":".
std::string FileNameOf(const std::string& path);
// A path's file name without folder and extension.
std::string BareFileName(const std::string& path);
// Whether path (folder, "\\" and name) names name in folder itself: not a device, nothing outside.
bool InFolder(const std::string& folder, const std::string& name, const std::string& path);

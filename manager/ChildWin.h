#pragma once
// Seal window: the MDI child that holds one seal document.
#include <windows.h>

#include <functional>
#include <string>

#include "cl/bitmap.h"
#include "cl/canvas.h"
#include "cl/controls.h"
#include "cl/form.h"

#include "ImgKit.h"
#include "SealDrawing.h"
#include "SealFiles.h"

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
  // Makes this window a bitmap seal of image (owned from now on) under the name.
  void TakeNewImage(HGLOBAL image, const std::string& name);
  // ImageHandle converted to 24 bits when its colour type is 6 or 7 (16 or 32 bits).
  void ConvertFullColour();
  // Frees ImageHandle and, while HasUndo is set, UndoHandle.
  void ReleaseImages();
};

// A side of the selection square held within the limits that the mouse and the size buttons
// keep (100 to 450 pixels).
int SquareWithinLimits(int side);

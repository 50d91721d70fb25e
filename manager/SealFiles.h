#pragma once
// The seal document: the records of one seal, read from and written to the seal files.
#include <windows.h>

#include <cstdint>
#include <string>

#include "cl/canvas.h"

#include "SealRecords.h"

// Caption of the seal files' messages and the message of a failed read.
namespace sealfiles {
extern const char kFileCaption[];
extern const char kReadError[];
// MoveFileExA, which replaces a seal file by its new version, and MoveFileA, the steps used
// where the system has no MoveFileExA; tests put stand-ins here.
extern BOOL(WINAPI* MoveFileExStep)(LPCSTR from, LPCSTR to, DWORD flags);
extern BOOL(WINAPI* MoveFileStep)(LPCSTR from, LPCSTR to);
}  // namespace sealfiles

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

// Sets a flag (a document's Updating during a fill) and clears it when it goes out of scope,
// also when the code between throws.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

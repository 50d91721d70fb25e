// Shared by the four kit DLLs: kit image handles in movable global memory, the
// progress window and file access.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "imgkit/image.h"

#define IMGKIT_EXPORT extern "C" __declspec(dllexport)

namespace imgkit {

// Result record of ImgKitImageInfo.
struct ImageInfoRecord {
  int32_t width;
  int32_t height;
  int32_t colorType;
  int32_t bitsPerPixel;
  int32_t paletteEntries;
};

// A new movable block holding img as a packed DIB, 0 when memory runs out.
HGLOBAL NewImageHandle(const Image& img);
// Reads a kit image handle (or any CF_DIB block); false for 0 or a bad block.
bool ReadImageHandle(HGLOBAL h, Image& img);

bool ReadWholeFile(const char* path, std::vector<uint8_t>& data, uint64_t limit);
bool WriteWholeFile(const char* path, const uint8_t* data, size_t size);

// Shows a small window with the caption and text for its lifetime, unless both
// are empty.
class Progress {
 public:
  Progress(const char* title, const char* message);
  ~Progress();
  // When the DLL goes: its window procedure must not stay registered.
  static void Unregister(HINSTANCE module);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

 private:
  HWND wnd_ = nullptr;
};

}  // namespace imgkit

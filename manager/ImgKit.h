// Binding of the imaging kit's four DLLs. Every entry point is bound by name
// at start; a call of an entry point that could not be bound fails with the
// operation's own failure result (0) instead of calling through null.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

// Filled by ImgKitImageInfo: 20 bytes, five 32-bit integers.
struct TImageInfo {
  int32_t Width;
  int32_t Height;
  int32_t ColorType;  // 0 two colours, 1-2 sixteen, 3-4 256 (4 grey), 5-7 full colour
  int32_t Reserved1;
  int32_t Reserved2;
};
static_assert(sizeof(TImageInfo) == 20, "TImageInfo is five 32-bit integers");

// A kit image handle: a movable global-memory block holding a packed DIB.
typedef HGLOBAL TKitImage;

// Loads "ImgCOM3.DLL", "ImgETC3.DLL", "ImgFILE3.DLL" and "ImgCUT3.DLL" by their
// bare names and binds the 32 entry points. Returns what is missing: one line
// per DLL that could not be loaded and per DLL with entry points the manager
// calls that it lacks ("ImgETC3.DLL: ImgKitCopy, ImgKitImageSize"); empty when
// everything the manager calls is there.
std::string LoadImageKit();
// The same from a folder (with or without a trailing backslash); an empty
// folder means the bare names.
std::string LoadImageKitFrom(const std::string& folder);
// Frees the four DLLs and forgets every address.
void FreeImageKit();

// Whether the entry point of that name is bound now.
bool ImageKitHasEntry(const char* name);
// Images that the kit returned through these calls and that ImgKitMemFree has
// not freed yet, so that tests can find leaked handles.
int ImageKitLiveImages();
// Makes ImgKitSystemPalette report this palette size instead of the display's
// (16 or 256 stand for palette displays in tests); a negative value ends that.
void ImageKitOverrideSystemPalette(int entries);

// The calls, as the kit's entry points take them.
int ImgKitMemFree(TKitImage image);
int ImgKitSystemPalette();
TKitImage ImgKitImageSize(TKitImage image, const char* title, const char* message, int width, int height);
int ImgKitImageInfo(TKitImage image, TImageInfo* info);
TKitImage ImgKitCopy(TKitImage image, const char* title, const char* message);
TKitImage ImgKitFileLoad(const char* path, const char* title, const char* message);
int ImgKitBmpFileSave(const char* path, TKitImage image, const char* title, const char* message, int option);
int ImgKitJpegFileSave(const char* path, TKitImage image, const char* title, const char* message, int quality,
                       int option);
TKitImage ImgKitRectCut(TKitImage image, const char* title, const char* message, int left, int top, int right,
                        int bottom);
TKitImage ImgKitGetFromClipBrd(HWND window);
int ImgKitSetToClipBrd(HWND window, TKitImage image);
TKitImage ImgKitConvertColor(TKitImage image, int bits, int fixedPalette, int errorDiffusion, const char* title,
                             const char* message);

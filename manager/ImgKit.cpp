/*
 * Loads four imaging DLLs at run time and forwards calls to addresses held in one table. Loading
 * fills g_modules and g_procs; a wrapper casts its slot to the signature it needs and gives 0 or
 * null when the slot is empty. Wrappers that return an image count it in g_live, and a successful
 * free takes it off again. The state is plain globals without locking.
 */
#include "ImgKit.h"

#include <cstring>

namespace {

// The enum below gives the positions here, and the same numbers index g_modules.
const char* const kDllNames[4] = {"ImgCOM3.DLL", "ImgETC3.DLL", "ImgFILE3.DLL", "ImgCUT3.DLL"};
enum { kCom, kEtc, kFile, kCut };

struct Entry {
  const char* name;
  int dll;
  bool called;  // the manager calls it; the others are bound and never called
};

// In the order they are bound.
const Entry kEntries[32] = {
    {"ImgKitMemSize", kCom, false},        {"ImgKitMemFree", kCom, true},
    {"ImgKitSystemPalette", kCom, true},   {"ImgKitRotation", kEtc, false},
    {"ImgKitBit24To8", kEtc, false},       {"ImgKitBit8To4", kEtc, false},
    {"ImgKitSetGray", kEtc, false},        {"ImgKitImageSize", kEtc, true},
    {"ImgKitImageInfo", kEtc, true},       {"ImgKitEmboss", kEtc, false},
    {"ImgKitColorReverse", kEtc, false},   {"ImgKitColor24And8", kEtc, false},
    {"ImgKitMosaic", kEtc, false},         {"ImgKitFilter", kEtc, false},
    {"ImgKitCopy", kEtc, true},            {"ImgKitFileLoad", kFile, true},
    {"ImgKitJpegFileLoad", kFile, false},  {"ImgKitBmpFileSave", kFile, true},
    {"ImgKitJpegFileSave", kFile, true},   {"ImgKitSuperFileSave", kFile, false},
    {"ImgKitGifFileSave", kFile, false},   {"ImgKitGifInterFileSave", kFile, false},
    {"ImgKitGifFileLoad", kFile, false},   {"ImgKitCut", kCut, false},
    {"ImgKitRectCut", kCut, true},         {"ImgKitGetFromClipBrd", kEtc, true},
    {"ImgKitSetToClipBrd", kEtc, true},    {"ImgKitBright", kEtc, false},
    {"ImgKitRGB", kEtc, false},            {"ImgKitFileType", kFile, false},
    {"ImgKitImageAdd", kEtc, false},       {"ImgKitConvertColor", kEtc, true},
};

HMODULE g_modules[4] = {};
FARPROC g_procs[32] = {};

// Index of an entry in the binding table.
enum {
  // Positions in kEntries counted from 0, so ImgKitCopy, the fifteenth entry, is 14. Moving an
  // entry there without changing these makes a wrapper call another function with the wrong
  // arguments.
  eMemFree = 1, eSystemPalette = 2, eImageSize = 7, eImageInfo = 8, eCopy = 14, eFileLoad = 15,
  eBmpFileSave = 17, eJpegFileSave = 18, eRectCut = 24, eGetFromClipBrd = 25, eSetToClipBrd = 26,
  eConvertColor = 31,
};

int g_live = 0;
// -1 means no override; 0 is a valid override.
int g_paletteOverride = -1;

// Counts a new image; an operation that gives back the image it was passed
// made nothing new.
TKitImage Counted(TKitImage result, TKitImage input = nullptr) {
  if (result && result != input) ++g_live;
  return result;
}

template <class Fn>
Fn Proc(int index) {
  // The cast checks nothing: Fn must carry the entry point's exact parameters and calling
  // convention.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(g_procs[index]));
}

}  // namespace

std::string LoadImageKitFrom(const std::string& folder) {
  // Starting empty releases the modules of an earlier load and leaves no old address behind for a
  // DLL that fails to load this time.
  FreeImageKit();
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/') prefix += '\\';
  for (int i = 0; i < 4; ++i) g_modules[i] = LoadLibraryA((prefix + kDllNames[i]).c_str());
  std::string missing[4];
  for (int i = 0; i < 32; ++i) {
    const Entry& e = kEntries[i];
    g_procs[i] = g_modules[e.dll] ? GetProcAddress(g_modules[e.dll], e.name) : nullptr;
    // Entry points of a DLL that did not load are not listed one by one; the DLL's name alone
    // stands for them in the report.
    if (!g_procs[i] && e.called && g_modules[e.dll]) {
      if (!missing[e.dll].empty()) missing[e.dll] += ", ";
      missing[e.dll] += e.name;
    }
  }
  std::string report;
  for (int i = 0; i < 4; ++i) {
    if (!g_modules[i]) {
      report += kDllNames[i];
    } else if (!missing[i].empty()) {
      report += kDllNames[i];
      report += ": ";
      report += missing[i];
    } else {
      // A complete DLL adds no line break either, so a full load returns an empty string.
      continue;
    }
    report += "\r\n";
  }
  return report;
}

std::string LoadImageKit() { return LoadImageKitFrom(std::string()); }

void FreeImageKit() {
  // The addresses go before the modules, so no slot points into an unloaded DLL. Free images
  // before this: afterwards ImgKitMemFree finds no entry point and returns 0.
  for (FARPROC& p : g_procs) p = nullptr;
  for (HMODULE& m : g_modules) {
    if (m) FreeLibrary(m);
    m = nullptr;
  }
}

int ImageKitLiveImages() { return g_live; }

void ImageKitOverrideSystemPalette(int entries) { g_paletteOverride = entries < 0 ? -1 : entries; }

bool ImageKitHasEntry(const char* name) {
  for (int i = 0; i < 32; ++i)
    if (name && std::strcmp(kEntries[i].name, name) == 0) return g_procs[i] != nullptr;
  return false;
}

int ImgKitMemFree(TKitImage image) {
  auto f = Proc<int(WINAPI*)(TKitImage)>(eMemFree);
  if (!f || !image) return 0;
  const int r = f(image);
  // A free that the kit refuses leaves the image counted as live.
  if (r) --g_live;
  return r;
}

int ImgKitSystemPalette() {
  auto f = Proc<int(WINAPI*)()>(eSystemPalette);
  if (!f) return 0;
  // The override needs the bound entry point too; without it the result is 0 whatever was set.
  return g_paletteOverride >= 0 ? g_paletteOverride : f();
}

TKitImage ImgKitImageSize(TKitImage image, const char* title, const char* message, int width, int height) {
  auto f = Proc<TKitImage(WINAPI*)(TKitImage, const char*, const char*, int, int)>(eImageSize);
  // The result can be the same handle as image, so a caller must compare the two before freeing
  // both.
  return f ? Counted(f(image, title, message, width, height), image) : nullptr;
}

int ImgKitImageInfo(TKitImage image, TImageInfo* info) {
  auto f = Proc<int(WINAPI*)(TKitImage, TImageInfo*)>(eImageInfo);
  if (f) return f(image, info);
  // Clears the fields so that the caller does not read stale ones. ColorType 0 also stands for two
  // colours, so only the return value tells a failure.
  if (info) *info = TImageInfo{};
  return 0;
}

TKitImage ImgKitCopy(TKitImage image, const char* title, const char* message) {
  auto f = Proc<TKitImage(WINAPI*)(TKitImage, const char*, const char*)>(eCopy);
  return f ? Counted(f(image, title, message)) : nullptr;
}

TKitImage ImgKitFileLoad(const char* path, const char* title, const char* message) {
  auto f = Proc<TKitImage(WINAPI*)(const char*, const char*, const char*)>(eFileLoad);
  return f ? Counted(f(path, title, message)) : nullptr;
}

int ImgKitBmpFileSave(const char* path, TKitImage image, const char* title, const char* message, int option) {
  auto f = Proc<int(WINAPI*)(const char*, TKitImage, const char*, const char*, int)>(eBmpFileSave);
  return f ? f(path, image, title, message, option) : 0;
}

int ImgKitJpegFileSave(const char* path, TKitImage image, const char* title, const char* message, int quality,
                       int option) {
  auto f = Proc<int(WINAPI*)(const char*, TKitImage, const char*, const char*, int, int)>(eJpegFileSave);
  return f ? f(path, image, title, message, quality, option) : 0;
}

TKitImage ImgKitRectCut(TKitImage image, const char* title, const char* message, int left, int top, int right,
                        int bottom) {
  auto f = Proc<TKitImage(WINAPI*)(TKitImage, const char*, const char*, int, int, int, int)>(eRectCut);
  return f ? Counted(f(image, title, message, left, top, right, bottom)) : nullptr;
}

TKitImage ImgKitGetFromClipBrd(HWND window) {
  auto f = Proc<TKitImage(WINAPI*)(HWND)>(eGetFromClipBrd);
  return f ? Counted(f(window)) : nullptr;
}

int ImgKitSetToClipBrd(HWND window, TKitImage image) {
  auto f = Proc<int(WINAPI*)(HWND, TKitImage)>(eSetToClipBrd);
  // The live count stays as it is: for g_live the image remains in use after this call.
  return f ? f(window, image) : 0;
}

TKitImage ImgKitConvertColor(TKitImage image, int bits, int fixedPalette, int errorDiffusion, const char* title,
                             const char* message) {
  auto f = Proc<TKitImage(WINAPI*)(TKitImage, int, int, int, const char*, const char*)>(eConvertColor);
  return f ? Counted(f(image, bits, fixedPalette, errorDiffusion, title, message), image) : nullptr;
}

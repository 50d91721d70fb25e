/*
 * Loads a set of image DLLs, calls through their wrappers and checks what is reported when a DLL
 * or some of its entry points are absent. The bindings are shared by the whole process, so each
 * test calls FreeImageKit before it removes its temporary folder. LoadImageKit gives an empty text
 * on success, while LoadImageKitFrom binds from a given folder and lists what it could not find.
 * ExpectAllCallsFail passes made-up handles, so it belongs only where nothing is bound.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImgKit.h"

namespace {

// The result keeps its trailing backslash, so a file name can be appended directly: "C:\bin\t.exe"
// gives "C:\bin\".
std::string ExeFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.find_last_of('\\') + 1);
}

// The tag separates the tests of one run and the process id separates runs at the same time. A
// folder that already exists under the name is simply reused.
std::string MakeTempFolder(const char* tag) {
  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  std::string dir = std::string(tmp) + "kitbind_" + tag + "_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir + "\\";
}

// Expects dir to end in a backslash, because the search pattern and the file names are appended as
// they are. It does not descend into subfolders, and Windows removes a directory only when it is
// empty.
void RemoveFolder(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((dir + fd.cFileName).c_str());
    } while (FindNextFileA(h, &fd));
    // An open search handle can keep the directory in use, so it is closed before the removal.
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
}

// A 3 x 2 24-bit BMP.
std::string WriteSmallBmp(const std::string& dir) {
  // The header takes 54 bytes, which is also the pixel offset stored in it. A row is 3 x 3 = 9
  // bytes, padded to 12, so two rows make the 24 bytes given as image size.
  std::vector<uint8_t> f = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0,
                            1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 24; ++i) f.push_back(uint8_t(i * 10));
  std::string path = dir + "small.bmp";
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD put = 0;
  WriteFile(h, f.data(), DWORD(f.size()), &put, nullptr);
  CloseHandle(h);
  return path;
}

// Every wrapper fails with 0 and touches nothing.
void ExpectAllCallsFail() {
  // Non-zero start values make it visible that a failing ImgKitImageInfo clears the record instead
  // of leaving it as it was.
  TImageInfo info = {1, 2, 3, 4, 5};
  EXPECT_EQ(0, ImgKitImageInfo(reinterpret_cast<TKitImage>(1), &info));
  EXPECT_EQ(0, info.Width);
  EXPECT_EQ(0, info.ColorType);
  EXPECT_EQ(nullptr, ImgKitFileLoad("x.bmp", "", ""));
  EXPECT_EQ(nullptr, ImgKitCopy(reinterpret_cast<TKitImage>(1), "", ""));
  EXPECT_EQ(nullptr, ImgKitConvertColor(reinterpret_cast<TKitImage>(1), 8, 0, 1, "", ""));
  EXPECT_EQ(nullptr, ImgKitImageSize(reinterpret_cast<TKitImage>(1), "", "", 5, 5));
  EXPECT_EQ(nullptr, ImgKitRectCut(reinterpret_cast<TKitImage>(1), "", "", 0, 0, 1, 1));
  EXPECT_EQ(nullptr, ImgKitGetFromClipBrd(nullptr));
  EXPECT_EQ(0, ImgKitSetToClipBrd(nullptr, reinterpret_cast<TKitImage>(1)));
  EXPECT_EQ(0, ImgKitBmpFileSave("x.bmp", reinterpret_cast<TKitImage>(1), "", "", 0));
  EXPECT_EQ(0, ImgKitJpegFileSave("x.jpg", reinterpret_cast<TKitImage>(1), "", "", 80, 0));
  EXPECT_EQ(0, ImgKitMemFree(reinterpret_cast<TKitImage>(1)));
  EXPECT_EQ(0, ImgKitSystemPalette());
}

const char* const kCalled[] = {"ImgKitMemFree", "ImgKitSystemPalette", "ImgKitImageSize", "ImgKitImageInfo",
                               "ImgKitCopy", "ImgKitFileLoad", "ImgKitBmpFileSave", "ImgKitJpegFileSave",
                               "ImgKitRectCut", "ImgKitGetFromClipBrd", "ImgKitSetToClipBrd",
                               "ImgKitConvertColor"};

}  // namespace

TEST(ImageKitBinding, BindsTheKitNextToTheProgramAndCallsThrough) {
  EXPECT_EQ("", LoadImageKit());
  for (const char* name : kCalled) EXPECT_TRUE(ImageKitHasEntry(name)) << name;
  EXPECT_FALSE(ImageKitHasEntry("ImgKitEmboss"));  // bound, never called, not in our kit

  std::string dir = MakeTempFolder("use");
  // Handles are counted against this baseline, so images left alive elsewhere do not disturb the
  // checks.
  const int live = ImageKitLiveImages();
  TKitImage img = ImgKitFileLoad(WriteSmallBmp(dir).c_str(), "", "");
  ASSERT_NE(nullptr, img);
  TImageInfo info = {};
  ImgKitImageInfo(img, &info);
  EXPECT_EQ(3, info.Width);
  EXPECT_EQ(2, info.Height);
  EXPECT_EQ(5, info.ColorType);
  // The image already has 24 bits, so the conversion hands back its own handle. Freeing both names
  // would free one image twice, which is why same is absent from the list at the end.
  TKitImage same = ImgKitConvertColor(img, 24, 0, 1, "", "");
  EXPECT_EQ(img, same);
  EXPECT_EQ(live + 1, ImageKitLiveImages());  // the same handle is no new image
  TKitImage eight = ImgKitConvertColor(img, 8, 0, 1, "", "");
  ASSERT_NE(nullptr, eight);
  ImgKitImageInfo(eight, &info);
  EXPECT_EQ(3, info.ColorType);
  TKitImage big = ImgKitImageSize(img, "", "", 6, 4);
  TKitImage cut = ImgKitRectCut(big, "", "", 1, 1, 2, 2);
  ImgKitImageInfo(cut, &info);
  EXPECT_EQ(2, info.Width);
  EXPECT_EQ(2, info.Height);
  TKitImage copy = ImgKitCopy(cut, "", "");
  EXPECT_NE(nullptr, copy);
  EXPECT_NE(0, ImgKitBmpFileSave((dir + "out.bmp").c_str(), copy, "", "", 0));
  EXPECT_NE(0, ImgKitJpegFileSave((dir + "out.jpg").c_str(), copy, "", "", 80, 0));
  const int display = ImgKitSystemPalette();
  for (int n : {16, 256, 0}) {
    ImageKitOverrideSystemPalette(n);
    EXPECT_EQ(n, ImgKitSystemPalette());
  }
  // Zero is a valid override, as the loop shows, so -1 is the value that returns to the real
  // display.
  ImageKitOverrideSystemPalette(-1);
  EXPECT_EQ(display, ImgKitSystemPalette());
  EXPECT_EQ(live + 5, ImageKitLiveImages());
  for (TKitImage h : {img, eight, big, cut, copy}) EXPECT_EQ(1, ImgKitMemFree(h));
  EXPECT_EQ(live, ImageKitLiveImages());
  FreeImageKit();
  RemoveFolder(dir);
}

TEST(ImageKitBinding, ReportsEveryMissingDllAndFailsEveryCall) {
  std::string dir = MakeTempFolder("empty");
  EXPECT_EQ("ImgCOM3.DLL\r\nImgETC3.DLL\r\nImgFILE3.DLL\r\nImgCUT3.DLL\r\n", LoadImageKitFrom(dir));
  for (const char* name : kCalled) EXPECT_FALSE(ImageKitHasEntry(name)) << name;
  ExpectAllCallsFail();
  FreeImageKit();
  RemoveFolder(dir);
}

TEST(ImageKitBinding, ReportsMissingEntryPointsOfALoadedDll) {
  // ImgETC3.DLL replaced by a copy of ImgCUT3.DLL: it loads but has none of its names.
  std::string dir = MakeTempFolder("renamed");
  const std::string bin = ExeFolder();
  // ImgFILE3.DLL is deliberately not copied, so one load meets both kinds of failure: a DLL
  // without its names and a DLL that is absent.
  ASSERT_TRUE(CopyFileA((bin + "ImgCOM3.DLL").c_str(), (dir + "ImgCOM3.DLL").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA((bin + "ImgCUT3.DLL").c_str(), (dir + "ImgETC3.DLL").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA((bin + "ImgCUT3.DLL").c_str(), (dir + "ImgCUT3.DLL").c_str(), FALSE));
  EXPECT_EQ(
      "ImgETC3.DLL: ImgKitImageSize, ImgKitImageInfo, ImgKitCopy, ImgKitGetFromClipBrd, ImgKitSetToClipBrd, "
      "ImgKitConvertColor\r\nImgFILE3.DLL\r\n",
      LoadImageKitFrom(dir));
  // A failure in one DLL does not undo the others: what could be found stays bound.
  EXPECT_TRUE(ImageKitHasEntry("ImgKitRectCut"));
  EXPECT_TRUE(ImageKitHasEntry("ImgKitMemFree"));
  EXPECT_EQ(nullptr, ImgKitCopy(reinterpret_cast<TKitImage>(1), "", ""));
  EXPECT_EQ(nullptr, ImgKitFileLoad("x.bmp", "", ""));
  TImageInfo info = {7, 7, 7, 7, 7};
  EXPECT_EQ(0, ImgKitImageInfo(reinterpret_cast<TKitImage>(1), &info));
  EXPECT_EQ(0, info.Height);
  // Windows does not delete the file of a loaded DLL, so the kit is released before RemoveFolder
  // empties the folder.
  FreeImageKit();
  ExpectAllCallsFail();  // after freeing, nothing is bound
  RemoveFolder(dir);
}

/*
 * Checks the rules by which folders are recognised, emptied, normalised and protected. The
 * deleting tests build a small tree in a TempFolder and compare both the Windows error number
 * returned and what remains on disk. The two table tests at the end belong together: NormalFolder
 * turns a text into a full path with a closing backslash, or into an empty string, and
 * IsProtectedFolder is asked about that form.
 */
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "Environment.h"
#include "FileOps.h"
#include "SetupLists.h"
#include "SetupRun.h"
#include "UnSetupIni.h"
#include "temp_folder.h"

namespace {
bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
}  // namespace

TEST(FileOps, FolderExists) {
  TempFolder dir;
  ::CreateDirectoryA(dir.File("sub").c_str(), nullptr);
  dir.Write("file.txt", "x");
  EXPECT_TRUE(FolderExists(dir.Path()));
  EXPECT_TRUE(FolderExists(dir.File("sub")));
  EXPECT_TRUE(FolderExists(dir.File("sub\\")));
  EXPECT_FALSE(FolderExists(dir.File("missing")));
  EXPECT_FALSE(FolderExists(dir.File("file.txt")));
}

TEST(FileOps, DeleteFileOpOfMissingFileOrPlainFolder) {
  TempFolder dir;
  ::CreateDirectoryA(dir.File("sub").c_str(), nullptr);
  dir.Write("sub\\keep.txt", "x");
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, DeleteFileOp(dir.File("missing.txt")));
  // A folder gives the same code as a missing file and is left as it was, with its content.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, DeleteFileOp(dir.File("sub")));
  EXPECT_TRUE(Exists(dir.File("sub\\keep.txt")));
  dir.Write("gone.txt", "x");
  EXPECT_EQ(0, DeleteFileOp(dir.File("gone.txt")));
  EXPECT_FALSE(Exists(dir.File("gone.txt")));
}

TEST(FileOps, RemoveFolderFilesWithAllPattern) {
  TempFolder dir;
  const std::string work = dir.File("w");
  ::CreateDirectoryA(work.c_str(), nullptr);
  ::CreateDirectoryA((work + "\\deep").c_str(), nullptr);
  dir.Write("w\\a.txt", "a");
  // The second byte of 表 is 0x5C, the code of a backslash. Code that walked the path byte by byte
  // would split the name there.
  dir.Write("w\\表.txt", "b");
  dir.Write("w\\deep\\c.txt", "c");
  // The pattern takes the subfolder and its file as well as the files beside it. A result of 0
  // means that the folder itself went too.
  EXPECT_EQ(0, RemoveFolderFiles(work, "*.*"));  // one pattern without "|"
  EXPECT_FALSE(Exists(work));
}

TEST(FileOps, RemoveFolderFilesLeavesWhatPatternsMiss) {
  TempFolder dir;
  const std::string work = dir.File("w\\");
  ::CreateDirectoryA(work.c_str(), nullptr);
  dir.Write("w\\a.ini", "a");
  dir.Write("w\\b.gid", "b");
  dir.Write("w\\c.txt", "c");
  // Here the list ends with "|" and the folder with a backslash, unlike in the test above. The two
  // patterns remove a.ini and b.gid, but c.txt matches neither, so the folder cannot be removed.
  EXPECT_EQ(ERROR_DIR_NOT_EMPTY, RemoveFolderFiles(work, "*.ini|*.gid|"));
  EXPECT_FALSE(Exists(work + "a.ini"));
  EXPECT_FALSE(Exists(work + "b.gid"));
  EXPECT_TRUE(Exists(work + "c.txt"));
  // An empty pattern deletes no files and only tries to remove the folder, which works once c.txt
  // is gone.
  EXPECT_EQ(ERROR_DIR_NOT_EMPTY, RemoveFolderFiles(work, ""));
  EXPECT_TRUE(Exists(work + "c.txt"));
  ::DeleteFileA((work + "c.txt").c_str());
  EXPECT_EQ(0, RemoveFolderFiles(work, ""));
  EXPECT_FALSE(Exists(work));
}

TEST(FileOps, DeleteFileOpOfAHeldFileFails) {
  TempFolder dir;
  dir.Write("held.txt", "x");
  HANDLE h = ::CreateFileA(dir.File("held.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  // Only failure is asked for here, not a certain code. The same call succeeds after the handle is
  // closed, so the open handle was the cause.
  EXPECT_NE(0, DeleteFileOp(dir.File("held.txt")));
  EXPECT_TRUE(Exists(dir.File("held.txt")));
  ::CloseHandle(h);
  EXPECT_EQ(0, DeleteFileOp(dir.File("held.txt")));
  EXPECT_FALSE(Exists(dir.File("held.txt")));
}

TEST(FileOps, FoldersNormalised) {
  TempFolder dir;
  ::CreateDirectoryA(dir.File("Long Folder Name").c_str(), nullptr);
  const std::string shortName = GetShortPath(dir.File("Long Folder Name"));
  struct {
    std::string text, normal;
  } cases[] = {
      {dir.Path() + "a\\..\\b\\.\\", dir.Path() + "b\\"},
      {dir.Path() + "\\\\c", dir.Path() + "c\\"},
      {shortName, dir.File("Long Folder Name\\")},
      {shortName + "\\new\\", dir.File("Long Folder Name\\new\\")},  // only the existing part is looked up
      {"C:\\.\\", "C:\\"},
      {"C:\\x\\..\\..\\", "C:\\"},
      {"\\\\server\\share", "\\\\server\\share\\"},
      {"", ""},
      {"relative\\dir", ""},
      {"\\rooted", ""},
      {"C:", ""},
      {"C:dir", ""},
      {"\\\\server", ""},
      {"\\\\.\\C:\\", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.normal, NormalFolder(c.text)) << c.text;
}

TEST(FileOps, ProtectedFoldersOfTheSystem) {
  char buffer[MAX_PATH];
  ::GetWindowsDirectoryA(buffer, MAX_PATH);
  const std::string win = buffer;
  ::GetTempPathA(MAX_PATH, buffer);
  const std::string tmp = buffer;
  TempFolder own;
  // The roots, the system's own folders and what lies above the temporary folder are protected. A
  // product's folder below Program Files and the test's own folder are not, so protection does not
  // simply pass down to everything beneath.
  struct {
    std::string folder;
    bool kept;
  } cases[] = {
      {"C:\\", true},
      {"\\\\server\\share\\", true},
      {win + "\\", true},
      {win + "\\SYSTEM32\\", true},
      {tmp, true},
      {NormalFolder(tmp + "..\\"), true},  // above the temporary folder
      {NormalFolder(GetSpecialFolder(CSIDL_PROFILE)), true},
      {NormalFolder(GetSpecialFolder(CSIDL_APPDATA)), true},
      {NormalFolder(GetSpecialFolder(CSIDL_PROGRAM_FILES)), true},
      {NormalFolder(GetSpecialFolder(CSIDL_PROGRAM_FILES) + "\\Example Product"), false},
      {own.Path(), false},
      {"", true},
  };
  for (const auto& c : cases) {
    // The empty string counts as protected. As NormalFolder returns just that for a text it does
    // not accept, such a text ends up protected too.
    const std::string n = c.folder.empty() ? c.folder : NormalFolder(c.folder);
    EXPECT_EQ(c.kept, IsProtectedFolder(n)) << c.folder;
  }
}

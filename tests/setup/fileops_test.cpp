#include <windows.h>

#include <gtest/gtest.h>

#include "Main.h"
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
  dir.Write("w\\表.txt", "b");
  dir.Write("w\\deep\\c.txt", "c");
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
  EXPECT_EQ(ERROR_DIR_NOT_EMPTY, RemoveFolderFiles(work, "*.ini|*.gid|"));
  EXPECT_FALSE(Exists(work + "a.ini"));
  EXPECT_FALSE(Exists(work + "b.gid"));
  EXPECT_TRUE(Exists(work + "c.txt"));
  EXPECT_EQ(ERROR_DIR_NOT_EMPTY, RemoveFolderFiles(work, ""));
  EXPECT_TRUE(Exists(work + "c.txt"));
  ::DeleteFileA((work + "c.txt").c_str());
  EXPECT_EQ(0, RemoveFolderFiles(work, ""));
  EXPECT_FALSE(Exists(work));
}

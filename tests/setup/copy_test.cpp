/*
 * Checks the installer's copy, delete, folder, short-path and free-space functions against the
 * real file system. The file tests each build their own small tree in a TempFolder, call one
 * function and then look at both the returned code and what is left on disk. Copy and delete
 * results are Windows error numbers, with 0 for success, while ForceFolders and the free-space
 * functions return true or false. The last test also changes the shared variable DiskFreeExEntry,
 * which names the system function to look up.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileOps.h"
#include "MBUtils.h"
#include "SetupLists.h"
#include "UnSetupIni.h"
#include "installer_state.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"
#include "uIniFile.h"

namespace {

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
DWORD Attributes(const std::string& path) { return ::GetFileAttributesA(path.c_str()); }

// Holds a file open without any sharing, as a running program holds its files.
class LockedFile {
 public:
  explicit LockedFile(const std::string& path)
      : h_(::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~LockedFile() {
    if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
  }
  // The constructor cannot report a failed open, so a test has to ask here before it relies on the
  // lock.
  bool Held() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

}  // namespace

TEST(CopyFileForce, ResultCodes) {
  TempFolder dir;
  dir.Write("src.txt", "new");
  dir.Write("old.txt", "old");
  ::CreateDirectoryA(dir.File("folder").c_str(), nullptr);
  // Each row is one copy with the code it must give. The order matters little, as every row has
  // its own target and they share only src.txt, which the copies leave in place.
  struct {
    const char* what;
    std::string source, target;
    int code;
  } cases[] = {
      {"plain copy", dir.File("src.txt"), dir.File("copy.txt"), 0},
      {"over an existing file", dir.File("src.txt"), dir.File("old.txt"), 0},
      {"missing source", dir.File("missing.txt"), dir.File("none.txt"), ERROR_FILE_NOT_FOUND},
      {"into a missing folder", dir.File("src.txt"), dir.File("nofolder\\x.txt"), ERROR_PATH_NOT_FOUND},
      {"over an existing folder", dir.File("src.txt"), dir.File("folder"), ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.code, CopyFileForce(c.source, c.target)) << c.what;
    // Read takes a name relative to the folder, so the folder's own path is cut from the front of
    // the target: the full path of copy.txt becomes "copy.txt" again.
    if (c.code == 0) EXPECT_EQ("new", dir.Read(c.target.substr(dir.Path().size()))) << c.what;
  }
  // A copy that fails for want of a source must not leave an empty target behind.
  EXPECT_FALSE(Exists(dir.File("none.txt")));
  EXPECT_TRUE(Attributes(dir.File("folder")) & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(CopyFileForce, ReadOnlyTargetIsReplacedAndLeftArchiveOnly) {
  TempFolder dir;
  dir.Write("src.txt", "new");
  dir.Write("target.txt", "old");
  ::SetFileAttributesA(dir.File("target.txt").c_str(),
                       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  EXPECT_EQ(0, CopyFileForce(dir.File("src.txt"), dir.File("target.txt")));
  EXPECT_EQ("new", dir.Read("target.txt"));
  // The whole attribute value is compared, not single bits, so read-only, hidden and system must
  // all be gone and archive alone be set.
  EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE), Attributes(dir.File("target.txt")));
}

TEST(CopyFileForce, ReadOnlySourceLeavesAWritableCopy) {
  TempFolder dir;
  dir.Write("src.txt", "data");
  ::SetFileAttributesA(dir.File("src.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(0, CopyFileForce(dir.File("src.txt"), dir.File("copy.txt")));
  // A plain Windows copy takes the read-only attribute along. The value expected here holds only
  // if CopyFileForce clears it on the copy.
  EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE), Attributes(dir.File("copy.txt")));
  EXPECT_TRUE(Attributes(dir.File("src.txt")) & FILE_ATTRIBUTE_READONLY);  // the source is left alone
  ::SetFileAttributesA(dir.File("src.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(CopyFileForce, TargetInUseGivesSharingViolation) {
  TempFolder dir;
  dir.Write("src.txt", "new");
  dir.Write("target.txt", "old");
  {
    // The lock lives only to the end of this inner block. It refuses all sharing, so the file has
    // to be released before its content can be read back below.
    LockedFile lock(dir.File("target.txt"));
    ASSERT_TRUE(lock.Held());
    EXPECT_EQ(ERROR_SHARING_VIOLATION, CopyFileForce(dir.File("src.txt"), dir.File("target.txt")));
  }
  EXPECT_EQ("old", dir.Read("target.txt"));
}

TEST(ForceFolders, CreatesEveryMissingLevel) {
  TempFolder dir;
  EXPECT_TRUE(ForceFolders(dir.Path()));  // exists: nothing to make
  // Neither a nor a\b exists yet, so one call has to make both levels.
  EXPECT_TRUE(ForceFolders(dir.File("a\\b")));
  EXPECT_TRUE(FolderExists(dir.File("a")));
  EXPECT_TRUE(FolderExists(dir.File("a\\b")));
  // A trail byte 0x5C (表 is 0x95 0x5C) is no separator: one folder named 表示, not two.
  EXPECT_TRUE(ForceFolders(dir.File("表示\\c\\")));
  EXPECT_TRUE(FolderExists(dir.File("表示\\c")));
  WIN32_FIND_DATAA data;
  // Asking for the folder by name returns the entry as it is stored on disk. That shows the
  // two-byte name was kept whole, which an existence check alone would not.
  HANDLE find = ::FindFirstFileA(dir.File("表示").c_str(), &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, find);
  ::FindClose(find);
  EXPECT_EQ(std::string("表示"), data.cFileName);
}

TEST(ForceFolders, FailsWhenTheLastFolderCannotBeMade) {
  TempFolder dir;
  dir.Write("file.txt", "x");
  // file.txt is a file, so no folder can be made below it and the call must report that.
  EXPECT_FALSE(ForceFolders(dir.File("file.txt\\sub")));
}

TEST(FileOps, FolderOperationResultCodes) {
  TempFolder dir;
  ::CreateDirectoryA(dir.File("full").c_str(), nullptr);
  dir.Write("full\\keep.txt", "x");
  ::CreateDirectoryA(dir.File("empty").c_str(), nullptr);
  // The operations run while this table is being filled, in the order of the rows, and the loop
  // only compares the codes they returned. The checks after it therefore see the disk as all four
  // calls left it.
  struct {
    const char* what;
    int code, expected;
  } cases[] = {
      {"delete a missing file", DeleteFileOp(dir.File("missing.txt")), ERROR_FILE_NOT_FOUND},
      {"delete a folder named plainly", DeleteFileOp(dir.File("full")), ERROR_FILE_NOT_FOUND},
      {"remove a folder that is not empty", RemoveFolderFiles(dir.File("full"), ""), ERROR_DIR_NOT_EMPTY},
      {"remove an empty folder", RemoveFolderFiles(dir.File("empty"), ""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, c.code) << c.what;
  // The file has survived two calls aimed at its folder: the delete that takes files only, and the
  // removal with an empty pattern, which deletes no files.
  EXPECT_TRUE(Exists(dir.File("full\\keep.txt")));
  EXPECT_FALSE(Exists(dir.File("empty")));
  // An existing folder is no failure for the runs: CreateDirectoryA says 183 and ForceFolders true.
  EXPECT_FALSE(::CreateDirectoryA(dir.File("full").c_str(), nullptr));
  EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), ::GetLastError());
  EXPECT_TRUE(ForceFolders(dir.File("full")));
}

TEST(GetShortPath, ShortFormNamesTheSameFile) {
  TempFolder dir;
  dir.Write("a long file name.text", "long");
  const std::string shortPath = GetShortPath(dir.File("a long file name.text"));
  ASSERT_FALSE(shortPath.empty());
  // Only the last part of the path is judged, as the folders above it are not the subject. A short
  // name has at most 8 characters, a dot and 3 more, which makes 12.
  const std::string name = shortPath.substr(shortPath.rfind('\\') + 1);
  EXPECT_EQ(std::string::npos, name.find(' ')) << shortPath;
  EXPECT_LE(name.size(), 12u) << shortPath;
  HANDLE h = ::CreateFileA(shortPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  char buffer[8] = {};
  DWORD got = 0;
  ::ReadFile(h, buffer, sizeof buffer, &got, nullptr);
  ::CloseHandle(h);
  EXPECT_EQ("long", std::string(buffer, got));
  EXPECT_EQ("", GetShortPath(dir.File("missing file name.text")));
  // 300 characters on top of the folder's path go well beyond MAX_PATH (260). The answer is an
  // empty string, as for a missing file.
  EXPECT_EQ("", GetShortPath(dir.Path() + std::string(300, 'x')));
}

TEST(DiskFree, BothWaysKnowTheSystemDrive) {
  long long exFree = 0, oldFree = 0;
  EXPECT_TRUE(GetDiskFreeEx("C:", exFree));
  EXPECT_GT(exFree, 0);
  EXPECT_TRUE(GetDiskFree("C:", oldFree));
  EXPECT_GT(oldFree, 0);
  EXPECT_TRUE(GetDiskFreeEx("C:\\", exFree));  // with its backslash already there
}

TEST(DiskFree, UnknownDriveGivesFalseAndMinusOne) {
  char letter = 0;
  // Tries the letters from Y down to E and stops at the first without a drive. If all of them are
  // taken, letter stays 0 and the assertion below ends the test.
  for (char c = 'Y'; c > 'D' && !letter; --c) {
    const char root[] = {c, ':', '\\', '\0'};
    if (::GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR) letter = c;
  }
  ASSERT_NE(0, letter);
  const std::string drive = std::string(1, letter) + ":";
  long long free = 0;
  EXPECT_FALSE(GetDiskFreeEx(drive, free));
  EXPECT_EQ(-1, free);
  // Set back to 0 so that the -1 expected next must come from GetDiskFree and not from the call
  // before.
  free = 0;
  EXPECT_FALSE(GetDiskFree(drive, free));
  EXPECT_EQ(-1, free);
}

TEST(DiskFree, WithoutTheExtendedEntryPointTheOldCallIsAsked) {
  InstallerStateGuard state;
  DiskFreeExEntry = "GetDiskFreeSpaceExNone";  // as on a system that lacks it
  long long free = 0;
  // C: exists, so the failure comes from the entry point that cannot be found. GetDiskFreeEx
  // answers false and -1 then and does not turn to the older call by itself.
  EXPECT_FALSE(GetDiskFreeEx("C:", free));
  EXPECT_EQ(-1, free);
  DiskFreeExEntry = "GetDiskFreeSpaceExA";
  EXPECT_TRUE(GetDiskFree("C:", free));
  EXPECT_GT(free, 0);
}

// Seal files: name-seal and date-seal files and the companion's old data file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SealFiles.h"
#include "scripted_dialogs.h"
#include "test_files.h"

namespace {

const char kCaption[] = "霧音印影ＭＧＲ";
const char kReadError[] = "ﾌｧｲﾙ読込時にｴﾗｰが発生しました";

std::vector<char> Pattern(size_t size, unsigned seed) {
  std::vector<char> b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<char>((i * 7 + seed * 13 + 1) & 0xFF);
  return b;
}

template <typename T>
void Fill(T& record, unsigned seed) {
  std::vector<char> b = Pattern(sizeof record, seed);
  std::memcpy(&record, b.data(), sizeof record);
}

using test_files::Bytes;
using test_files::ReadAll;
using test_files::RemoveFolder;

// Each test works in a folder of its own below the working folder.
class SealFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string("sealfiles_") + info->name();
    Clean();
    ASSERT_TRUE(::CreateDirectoryA(dir_.c_str(), nullptr));
  }
  void TearDown() override { Clean(); }

  std::string Path(const std::string& name) const { return dir_ + "\\" + name; }

  void WriteRaw(const std::string& name, const std::vector<char>& bytes) {
    HANDLE f = ::CreateFileA(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    DWORD put = 0;
    if (!bytes.empty()) {
      ASSERT_TRUE(::WriteFile(f, bytes.data(), DWORD(bytes.size()), &put, nullptr));
    }
    ::CloseHandle(f);
  }

  std::vector<char> ReadRaw(const std::string& name) { return ReadAll(Path(name)); }

  // Names of the files in the folder.
  std::vector<std::string> Listing() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((dir_ + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      std::string n = fd.cFileName;
      if (n != "." && n != "..") names.push_back(n);
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
    return names;
  }

 private:
  void Clean() { RemoveFolder(dir_); }
  std::string dir_;
};

}  // namespace

// Every byte comes back: reserved fields, padding and what lies after each text's NUL.
TEST_F(SealFiles, NameFileRoundTripKeepsEveryByte) {
  TSealDocument a;
  Fill(a.NameStamp, 1);
  Fill(a.NameStampEx, 2);
  SetFieldText(a.NameStamp.Text1, "名");  // bytes after the NUL stay the pattern's
  ASSERT_TRUE(a.WriteNameFile(Path("a.krn")));

  std::vector<char> file = ReadRaw("a.krn");
  ASSERT_EQ(1312u, file.size());
  std::vector<char> expected = Bytes(a.NameStamp);
  std::vector<char> ex = Bytes(a.NameStampEx);
  expected.insert(expected.end(), ex.begin(), ex.end());
  EXPECT_EQ(expected, file);

  TSealDocument b;
  Fill(b.DateStamp, 3);  // the other kind's records are not touched
  std::vector<char> dateBefore = Bytes(b.DateStamp);
  ASSERT_TRUE(b.ReadNameFile(Path("a.krn")));
  EXPECT_EQ(KindName, b.Kind);
  EXPECT_EQ(Path("a.krn"), b.FileName);
  EXPECT_EQ(Bytes(a.NameStamp), Bytes(b.NameStamp));
  EXPECT_EQ(Bytes(a.NameStampEx), Bytes(b.NameStampEx));
  EXPECT_EQ(dateBefore, Bytes(b.DateStamp));
}

TEST_F(SealFiles, DateFileRoundTripKeepsEveryByte) {
  TSealDocument a;
  Fill(a.DateStamp, 4);
  Fill(a.DateStampEx, 5);
  ASSERT_TRUE(a.WriteDateFile(Path("a.krd")));
  std::vector<char> file = ReadRaw("a.krd");
  ASSERT_EQ(4320u, file.size());
  EXPECT_EQ(Bytes(a.DateStamp), std::vector<char>(file.begin(), file.begin() + 224));
  EXPECT_EQ(Bytes(a.DateStampEx), std::vector<char>(file.begin() + 224, file.end()));

  TSealDocument b;
  ASSERT_TRUE(b.ReadDateFile(Path("a.krd")));
  EXPECT_EQ(KindDate, b.Kind);
  EXPECT_EQ(Path("a.krd"), b.FileName);
  EXPECT_EQ(Bytes(a.DateStamp), Bytes(b.DateStamp));
  EXPECT_EQ(Bytes(a.DateStampEx), Bytes(b.DateStampEx));
}

// Files of every length: too short for the main record fails; a part of the extension block
// counts as none; bytes after the second block are ignored.
TEST_F(SealFiles, FilesOfEveryLength) {
  struct Case {
    bool name;
    size_t size;
    bool opens;
    bool extensionFromFile;
  };
  const Case cases[] = {
      {true, 0, false, false},      {true, 100, false, false},   {true, 167, false, false},
      {true, 168, true, false},     {true, 500, true, false},    {true, 1311, true, false},
      {true, 1312, true, true},     {true, 3000, true, true},    {false, 0, false, false},
      {false, 223, false, false},   {false, 224, true, false},   {false, 1000, true, false},
      {false, 4319, true, false},   {false, 4320, true, true},   {false, 9000, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.name ? "krn " : "krd ") + std::to_string(c.size));
    const std::string name = std::string("s") + std::to_string(c.size) + (c.name ? ".krn" : ".krd");
    std::vector<char> content = Pattern(c.size, 9);
    WriteRaw(name, content);

    TSealDocument doc;
    Fill(doc.NameStampEx, 6);  // must not survive a read that finds no extension block
    Fill(doc.DateStampEx, 6);
    bool ok = c.name ? doc.ReadNameFile(Path(name)) : doc.ReadDateFile(Path(name));
    EXPECT_EQ(c.opens, ok);
    if (!c.opens) {
      EXPECT_EQ(KindEmpty, doc.Kind);
      EXPECT_EQ("", doc.FileName);
      continue;
    }
    EXPECT_EQ(c.name ? KindName : KindDate, doc.Kind);
    EXPECT_EQ(Path(name), doc.FileName);
    const size_t mainSize = c.name ? 168 : 224, exSize = c.name ? 1144 : 4096;
    std::vector<char> main = c.name ? Bytes(doc.NameStamp) : Bytes(doc.DateStamp);
    std::vector<char> ex = c.name ? Bytes(doc.NameStampEx) : Bytes(doc.DateStampEx);
    EXPECT_EQ(std::vector<char>(content.begin(), content.begin() + mainSize), main);
    if (c.extensionFromFile)
      EXPECT_EQ(std::vector<char>(content.begin() + mainSize, content.begin() + mainSize + exSize), ex);
    else
      EXPECT_EQ(std::vector<char>(exSize, 0), ex);

    // Saved again, the file is exactly the two records.
    const std::string again = "again" + name;
    ASSERT_TRUE(c.name ? doc.WriteNameFile(Path(again)) : doc.WriteDateFile(Path(again)));
    std::vector<char> written = ReadRaw(again);
    ASSERT_EQ(mainSize + exSize, written.size());
    EXPECT_EQ(main, std::vector<char>(written.begin(), written.begin() + mainSize));
    EXPECT_EQ(ex, std::vector<char>(written.begin() + mainSize, written.end()));
  }
}

TEST_F(SealFiles, NameFileOfOneRecordHasNoSecondBlock) {
  TSealDocument a;
  SetNewNameStamp(a.NameStamp, a.NameStampEx);
  std::vector<char> only = Bytes(a.NameStamp);
  WriteRaw("one.krn", only);
  TSealDocument b;
  b.NameStampEx.UseNameEX = 1;
  ASSERT_TRUE(b.ReadNameFile(Path("one.krn")));
  EXPECT_EQ(0, b.NameStampEx.UseNameEX);
  EXPECT_EQ("", FieldText(b.NameStampEx.ExText1));
  EXPECT_EQ("", FieldText(b.NameStampEx.ExFontName));
}

TEST_F(SealFiles, MissingOrFolderFailsToRead) {
  TSealDocument doc;
  EXPECT_FALSE(doc.ReadNameFile(Path("none.krn")));
  EXPECT_FALSE(doc.ReadDateFile(Path("none.krd")));
  ASSERT_TRUE(::CreateDirectoryA(Path("folder.krn").c_str(), nullptr));
  EXPECT_FALSE(doc.ReadNameFile(Path("folder.krn")));
  EXPECT_EQ(KindEmpty, doc.Kind);
  EXPECT_EQ("", doc.FileName);
}

TEST_F(SealFiles, KiruneDataOfEveryLength) {
  struct Case {
    size_t size;
    bool opens;
  };
  const Case cases[] = {{392, true}, {1000, true}, {391, false}, {168, false}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<char> content = Pattern(c.size, 11);
    WriteRaw("kirune.dat", content);
    cl::ScriptedDialogs ui;
    if (!c.opens) ui.ExpectMessage(kReadError, kCaption, MB_OK, IDOK);
    TSealDocument doc;
    Fill(doc.NameStampEx, 1);
    Fill(doc.DateStampEx, 2);
    EXPECT_EQ(c.opens, doc.ReadKiruneData(Path("kirune.dat")));
    // The extension blocks are emptied in every case; kind and file name are left alone.
    EXPECT_EQ(std::vector<char>(1144, 0), Bytes(doc.NameStampEx));
    EXPECT_EQ(std::vector<char>(4096, 0), Bytes(doc.DateStampEx));
    EXPECT_EQ(KindEmpty, doc.Kind);
    EXPECT_EQ("", doc.FileName);
    if (c.opens) {
      EXPECT_EQ(std::vector<char>(content.begin(), content.begin() + 168), Bytes(doc.NameStamp));
      EXPECT_EQ(std::vector<char>(content.begin() + 168, content.begin() + 392), Bytes(doc.DateStamp));
    }
  }
}

TEST_F(SealFiles, MissingKiruneDataShowsTheReadError) {
  cl::ScriptedDialogs ui;
  ui.ExpectMessage(kReadError, kCaption, MB_OK, IDOK);
  TSealDocument doc;
  EXPECT_FALSE(doc.ReadKiruneData(Path("kirune.dat")));
}

TEST_F(SealFiles, WritingOverAReadOnlyFileFailsAndKeepsIt) {
  std::vector<char> old = Pattern(50, 3);
  WriteRaw("ro.krn", old);
  ASSERT_TRUE(::SetFileAttributesA(Path("ro.krn").c_str(), FILE_ATTRIBUTE_READONLY));
  WriteRaw("ro.krd", old);
  ASSERT_TRUE(::SetFileAttributesA(Path("ro.krd").c_str(), FILE_ATTRIBUTE_READONLY));
  TSealDocument doc;
  SetNewNameStamp(doc.NameStamp, doc.NameStampEx);
  SetNewDateStamp(doc.DateStamp, doc.DateStampEx);
  EXPECT_FALSE(doc.WriteNameFile(Path("ro.krn")));
  EXPECT_FALSE(doc.WriteDateFile(Path("ro.krd")));
  EXPECT_EQ(old, ReadRaw("ro.krn"));
  EXPECT_EQ(old, ReadRaw("ro.krd"));
  EXPECT_EQ(2u, Listing().size());  // no work file left behind
}

// Another program holds the target open (it may be written, but not replaced): the write
// fails, and the old file is still there, whole, not truncated.
TEST_F(SealFiles, FailedWriteKeepsTheOldFile) {
  std::vector<char> old = Pattern(2000, 4);
  WriteRaw("held.krn", old);
  HANDLE holder = ::CreateFileA(Path("held.krn").c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  TSealDocument doc;
  SetNewNameStamp(doc.NameStamp, doc.NameStampEx);
  EXPECT_FALSE(doc.WriteNameFile(Path("held.krn")));
  ::CloseHandle(holder);
  EXPECT_EQ(old, ReadRaw("held.krn"));
  EXPECT_EQ(std::vector<std::string>{"held.krn"}, Listing());
}

TEST_F(SealFiles, WriteFailsWhereNoFileCanBe) {
  TSealDocument doc;
  EXPECT_FALSE(doc.WriteNameFile(Path("missing\\a.krn")));
  ASSERT_TRUE(::CreateDirectoryA(Path("folder.krd").c_str(), nullptr));
  EXPECT_FALSE(doc.WriteDateFile(Path("folder.krd")));
  EXPECT_EQ(std::vector<std::string>{"folder.krd"}, Listing());
}

// Overwriting a longer file leaves exactly the new content and no work file.
TEST_F(SealFiles, OverwriteReplacesTheWholeFile) {
  WriteRaw("x.krd", Pattern(6000, 8));
  TSealDocument doc;
  SetNewDateStamp(doc.DateStamp, doc.DateStampEx);
  ASSERT_TRUE(doc.WriteDateFile(Path("x.krd")));
  std::vector<char> file = ReadRaw("x.krd");
  ASSERT_EQ(4320u, file.size());
  EXPECT_EQ(Bytes(doc.DateStamp), std::vector<char>(file.begin(), file.begin() + 224));
  EXPECT_EQ(std::vector<std::string>{"x.krd"}, Listing());
  DWORD attributes = ::GetFileAttributesA(Path("x.krd").c_str());
  EXPECT_EQ(0u, attributes & FILE_ATTRIBUTE_READONLY);
}

// A file name with a double-byte character whose second byte is "\" (表 is 0x95 0x5C).
TEST_F(SealFiles, PathWithBackslashTrailByte) {
  TSealDocument a;
  SetNewNameStamp(a.NameStamp, a.NameStampEx);
  ASSERT_TRUE(a.WriteNameFile(Path("表.krn")));
  TSealDocument b;
  ASSERT_TRUE(b.ReadNameFile(Path("表.krn")));
  EXPECT_EQ(Bytes(a.NameStamp), Bytes(b.NameStamp));
  EXPECT_EQ(std::vector<std::string>{"表.krn"}, Listing());
}

// A relative name without a folder is written into the current folder.
TEST_F(SealFiles, NameWithoutFolder) {
  TSealDocument a;
  SetNewNameStamp(a.NameStamp, a.NameStampEx);
  const std::string name = "sealfiles_bare_" + std::to_string(::GetCurrentProcessId()) + ".krn";
  ASSERT_TRUE(a.WriteNameFile(name));
  TSealDocument b;
  EXPECT_TRUE(b.ReadNameFile(name));
  EXPECT_TRUE(::DeleteFileA(name.c_str()));
}

// Where the system has no MoveFileExA (the 9x family), the old file steps aside, the new one
// moves in, and the old one goes only then; a failed step puts the old one back, and when even
// that fails the new data stays in its work file. No case deletes the only copy.
namespace {

struct MoveScript {
  std::vector<int> failing;  // the MoveFileA calls (counted from 1) that fail
  int calls = 0;
  int exCalls = 0;
};
MoveScript* script = nullptr;

BOOL WINAPI NoMoveFileEx(LPCSTR, LPCSTR, DWORD) {
  ++script->exCalls;
  ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

BOOL WINAPI ScriptedMoveFile(LPCSTR from, LPCSTR to) {
  const int call = ++script->calls;
  for (int f : script->failing)
    if (f == call) {
      ::SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  return ::MoveFileA(from, to);
}

class SealFilesWithoutMoveFileEx : public SealFiles {
 protected:
  void SetUp() override {
    SealFiles::SetUp();
    script = &script_;
    sealfiles::MoveFileExStep = NoMoveFileEx;
    sealfiles::MoveFileStep = ScriptedMoveFile;
  }
  void TearDown() override {
    sealfiles::MoveFileExStep = ::MoveFileExA;
    sealfiles::MoveFileStep = ::MoveFileA;
    script = nullptr;
    SealFiles::TearDown();
  }
  MoveScript script_;
};

}  // namespace

TEST_F(SealFilesWithoutMoveFileEx, NoStepDeletesTheOnlyCopy) {
  enum Target { None, Old, New };
  struct Case {
    const char* what;
    bool existing;
    bool held;                 // another program holds the old file open: it cannot step aside
    std::vector<int> failing;  // 1 moves aside or moves in, 2 moves in, 3 puts the old one back
    bool ok;
    int calls;
    Target target;             // what the file holds afterwards
    bool keptAside;            // the old data under a work name and the new under another
  };
  const Case cases[] = {
      {"new file", false, false, {}, true, 1, New, false},
      {"new file, move fails", false, false, {1}, false, 1, None, false},
      {"replaced", true, false, {}, true, 2, New, false},
      {"stepping aside fails", true, false, {1}, false, 1, Old, false},
      {"held open, cannot step aside", true, true, {}, false, 1, Old, false},
      {"moving in fails, old put back", true, false, {2}, false, 3, Old, false},
      {"putting back fails too", true, false, {2, 3}, false, 3, None, true},
  };
  const std::vector<char> old = Pattern(2000, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : Listing()) ASSERT_TRUE(::DeleteFileA(Path(name).c_str()));
    script_ = MoveScript{c.failing};
    if (c.existing) WriteRaw("s.krn", old);
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (c.held) {
      holder = ::CreateFileA(Path("s.krn").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    }
    TSealDocument doc;
    SetNewNameStamp(doc.NameStamp, doc.NameStampEx);
    std::vector<char> fresh = Bytes(doc.NameStamp);
    const std::vector<char> ex = Bytes(doc.NameStampEx);
    fresh.insert(fresh.end(), ex.begin(), ex.end());

    EXPECT_EQ(c.ok, doc.WriteNameFile(Path("s.krn")));
    if (holder != INVALID_HANDLE_VALUE) ::CloseHandle(holder);
    EXPECT_EQ(1, script_.exCalls);
    EXPECT_EQ(c.calls, script_.calls);

    std::vector<std::string> files = Listing();
    std::vector<std::vector<char>> others;
    bool hasTarget = false;
    for (const std::string& name : files) {
      if (name == "s.krn")
        hasTarget = true;
      else
        others.push_back(ReadRaw(name));
    }
    EXPECT_EQ(c.target != None, hasTarget);
    if (c.target == Old) {
      EXPECT_EQ(old, ReadRaw("s.krn"));
    }
    if (c.target == New) {
      EXPECT_EQ(fresh, ReadRaw("s.krn"));
    }
    if (c.keptAside) {
      ASSERT_EQ(2u, others.size());
      EXPECT_TRUE((others[0] == old && others[1] == fresh) || (others[0] == fresh && others[1] == old));
    } else {
      EXPECT_EQ(0u, others.size());  // no work file left behind
    }
  }
}

/*
 * Creates shortcuts with CreateShortCut and reads them back through the shell's own COM object, so
 * that the stored fields are checked and not just the returned name. LinkFixture initialises COM
 * on the test's thread and lays out a target and a work folder. Two tests run the call on a fresh
 * thread, where COM is not initialised, to tell the path that needs the shell object from the one
 * that only copies a file.
 */
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "SetupLists.h"
#include "SetupRun.h"
#include "SystemOps.h"
#include "UnSetupIni.h"
#include "temp_folder.h"

namespace {

struct Link {
  // Stays false when the link object cannot be made or the file cannot be loaded, which tells a
  // failure from a shortcut with empty fields.
  bool loaded = false;
  std::string path, workFolder, arguments;
};

// Reads a shortcut file back through the shell link object.
Link ReadLink(const std::string& file) {
  Link link;
  IShellLinkA* shellLink = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shellLink))))
    return link;
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
    // One wide character per byte plus the terminator is enough, as a multibyte character never
    // needs more units than it has bytes here.
    std::vector<wchar_t> wide(file.size() + 1, L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide.data(), int(wide.size()));
    if (SUCCEEDED(persist->Load(wide.data(), STGM_READ))) {
      char buffer[MAX_PATH] = {};
      WIN32_FIND_DATAA data;
      shellLink->GetPath(buffer, MAX_PATH, &data, SLGP_RAWPATH);
      link.path = buffer;
      // Cleared before each call, so that a call that fills nothing gives "" and not the text of
      // the previous field.
      buffer[0] = '\0';
      shellLink->GetWorkingDirectory(buffer, MAX_PATH);
      link.workFolder = buffer;
      buffer[0] = '\0';
      shellLink->GetArguments(buffer, MAX_PATH);
      link.arguments = buffer;
      link.loaded = true;
    }
    persist->Release();
  }
  shellLink->Release();
  return link;
}

bool IsFile(const std::string& path) {
  DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

struct LinkFixture : ::testing::Test {
  TempFolder dir;
  std::string target;
  void SetUp() override {
    // Has to be balanced by the CoUninitialize in TearDown, on the same thread.
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    ::CreateDirectoryA(dir.File("prog").c_str(), nullptr);
    ::CreateDirectoryA(dir.File("work").c_str(), nullptr);
    dir.Write("prog\\tool.exe", "MZ");
    target = dir.File("prog\\tool.exe");
  }
  void TearDown() override { ::CoUninitialize(); }
};

}  // namespace

// The work folder comes back with one backslash at its end, whether or not it was given with one.
// When it is empty or does not exist, the folder of the target takes its place.
TEST_F(LinkFixture, ShortcutsReadBack) {
  struct {
    const char* what;
    std::string link, work, arguments;
    std::string file, readWork;
  } cases[] = {
      {"no extension, folders made", dir.File("menu\\group\\Tool"), dir.File("work"), "/a \"b c\"",
       dir.File("menu\\group\\Tool.lnk"), dir.File("work\\")},
      {"extension kept once", dir.File("Tool.lnk"), dir.File("work\\"), "", dir.File("Tool.lnk"), dir.File("work\\")},
      {"extension in any case", dir.File("Upper.LNK"), "", "", dir.File("Upper.LNK"), dir.File("prog\\")},
      {"empty work folder: the target's", dir.File("a.lnk"), "", "-x", dir.File("a.lnk"), dir.File("prog\\")},
      {"missing work folder: the target's", dir.File("b"), dir.File("nowhere"), "", dir.File("b.lnk"),
       dir.File("prog\\")},
      {"Japanese names", dir.File("表示\\ツール"), dir.File("work"), "", dir.File("表示\\ツール.lnk"),
       dir.File("work\\")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.file, CreateShortCut(target, c.link, c.work, c.arguments)) << c.what;
    ASSERT_TRUE(IsFile(c.file)) << c.what;
    Link link = ReadLink(c.file);
    ASSERT_TRUE(link.loaded) << c.what;
    EXPECT_EQ(target, link.path) << c.what;
    EXPECT_EQ(c.readWork, link.workFolder) << c.what;
    EXPECT_EQ(c.arguments, link.arguments) << c.what;
  }
  // The second case passed a name that already ended in .lnk.
  EXPECT_FALSE(IsFile(dir.File("Tool.lnk.lnk")));
}

TEST_F(LinkFixture, ShortcutFileAsTargetIsCopied) {
  const std::string made = CreateShortCut(target, dir.File("original"), "", "-o");
  ASSERT_EQ(dir.File("original.lnk"), made);
  // Copying needs no shell link object: a thread without COM does it.
  std::string copy;
  // The join must come before copy is read, as the thread writes it by reference.
  std::thread([&] { copy = CreateShortCut(made, dir.File("copies\\copy"), "", ""); }).join();
  EXPECT_EQ(dir.File("copies\\copy.lnk"), copy);
  EXPECT_EQ(dir.Read("original.lnk"), dir.Read("copies\\copy.lnk"));
  // The empty arguments of the second call change nothing: the copy keeps the "-o" of the
  // original.
  EXPECT_EQ("-o", ReadLink(copy).arguments);
}

// A shortcut that cannot be saved raises no error; the returned name tells it by its extension.
// Only a final .lnk is replaced, so "n.x.lnk" becomes "n.x.pif".
TEST_F(LinkFixture, UnsavedShortcutIsNamedPif) {
  dir.Write("file.txt", "x");  // a file where the shortcut's folder should be
  EXPECT_EQ(dir.File("file.txt\\name.pif"), CreateShortCut(target, dir.File("file.txt\\name"), "", ""));
  EXPECT_EQ(dir.File("file.txt\\n.x.pif"), CreateShortCut(target, dir.File("file.txt\\n.x.lnk"), "", ""));
}

TEST_F(LinkFixture, WithoutTheShellLinkObjectItThrows) {
  bool thrown = false;
  std::thread([&] {  // COM is not initialised on this thread
    // The exception has to be caught inside the thread, since one that leaves a thread function
    // ends the whole process.
    try {
      CreateShortCut(target, dir.File("never"), "", "");
    } catch (const std::exception&) {
      thrown = true;
    }
  }).join();
  EXPECT_TRUE(thrown);
  EXPECT_FALSE(IsFile(dir.File("never.lnk")));
}

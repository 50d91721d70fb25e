/*
 * Checks how a file that cannot be replaced now is left for the next Windows start: a copy goes
 * into the Windows folder under a temporary name, and the move onto the target is noted for later.
 * PlatformId, set first in each test, selects where it is noted: the session manager's registry
 * list on NT, WININIT.INI on 9x, nowhere for other values. The fixture points the Windows folder
 * at a temporary one, but the registry list is the machine's own. Each test therefore creates a
 * PendingRenames before calling ReplaceFileAtReboot, and its destructor restores the list.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Environment.h"
#include "FileOps.h"
#include "SetupLists.h"
#include "SetupRun.h"
#include "installer_state.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"
#include "uIniFile.h"

namespace {

// The renames Windows carries out at its next start, as the session manager keeps them. The
// list is saved on construction and put back at the end, one test process at a time.
class PendingRenames {
 public:
  // The wait comes before the read. Read first, the saved list could hold another test process's
  // entries, which would then be written back after that process had removed them.
  PendingRenames() : turn_(::CreateMutexA(nullptr, FALSE, "setup_tests.pending_renames")) {
    ::WaitForSingleObject(turn_, INFINITE);
    had_ = Read(saved_);
  }
  // The mutex is released last, so the next process to get its turn reads the restored list. A
  // value that did not exist before is deleted, not left behind empty.
  ~PendingRenames() {
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      if (had_)
        ::RegSetValueExW(key, kValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(saved_.data()),
                         DWORD(saved_.size() * sizeof(wchar_t)));
      else
        ::RegDeleteValueW(key, kValue);
      ::RegCloseKey(key);
    }
    ::ReleaseMutex(turn_);
    ::CloseHandle(turn_);
  }
  // The entries of the list now, in order.
  std::vector<std::wstring> Entries() const {
    std::vector<wchar_t> data;
    std::vector<std::wstring> entries;
    if (!Read(data)) return entries;
    // A registry value need not end in a null, so one is added to stop the last string inside the
    // buffer.
    data.push_back(L'\0');
    // Each step skips a string and its null. For "ab", "c" and the list's closing null, i goes 0,
    // 3, 5, 6 and ends at 7; the two empty entries are then dropped from the end. Empty entries in
    // the middle stay, because the list is made of pairs and an empty second half means a
    // deletion.
    for (size_t i = 0; i < data.size();) {
      std::wstring entry(&data[i]);
      entries.push_back(entry);
      i += entry.size() + 1;
    }
    while (!entries.empty() && entries.back().empty()) entries.pop_back();
    return entries;
  }

 private:
  static constexpr const wchar_t* kKey = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  static constexpr const wchar_t* kValue = L"PendingFileRenameOperations";
  static bool Read(std::vector<wchar_t>& data) {
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    // The first query only asks for the size in bytes. A missing value ends here with false and
    // leaves data as it was.
    bool ok = ::RegQueryValueExW(key, kValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    if (ok) {
      // One element more than needed, so an odd byte count or an empty value still has a buffer;
      // the resize below cuts it to what was read.
      data.assign(size / sizeof(wchar_t) + 1, L'\0');
      ok = ::RegQueryValueExW(key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
           ERROR_SUCCESS;
      data.resize(size / sizeof(wchar_t));
    }
    ::RegCloseKey(key);
    return ok;
  }
  HANDLE turn_;
  bool had_ = false;
  std::vector<wchar_t> saved_;
};

std::wstring Wide(const std::string& s) {
  // The length -1 makes the count include the final null, so even an empty text gives a buffer of
  // one element.
  int n = ::MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0);
  std::vector<wchar_t> w(size_t(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, w.data(), n);
  return w.data();
}

// Entries carry a prefix before the path, so only the tail is compared, without regard to letter
// case. The size check keeps the pointer from starting before the text.
bool EndsWith(const std::wstring& s, const std::wstring& tail) {
  return s.size() >= tail.size() && _wcsicmp(s.c_str() + s.size() - tail.size(), tail.c_str()) == 0;
}

// The Windows folder of these tests is a folder of their own.
struct RebootFixture : ::testing::Test {
  InstallerStateGuard state;
  TempFolder win;
  TempFolder dir;
  void SetUp() override {
    PathMacroValues[pmWin] = win.Path();
    dir.Write("new.dll", "new content");
    dir.Write("used.dll", "old content");
  }
};

}  // namespace

TEST_F(RebootFixture, LockedTargetIsScheduledForReplacementOnNt) {
  PlatformId = VER_PLATFORM_WIN32_NT;
  PendingRenames pending;
  const std::string source = dir.File("new.dll"), target = dir.File("used.dll");
  {
    HANDLE lock = ::CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    // Shows that a plain copy really fails on this target before the delayed way is tried.
    ASSERT_EQ(ERROR_SHARING_VIOLATION, CopyFileForce(source, target));
    cl::ScriptedDialogs ui;  // no message on success
    EXPECT_TRUE(ReplaceFileAtReboot(source, target));
    ::CloseHandle(lock);
  }
  EXPECT_EQ("new content", win.Read("TSTMP1.TMP"));
  EXPECT_EQ("old content", dir.Read("used.dll"));  // nothing moves before the restart
  // The move is listed: the temporary copy, then the target (marked to replace what is there).
  const auto entries = pending.Entries();
  // The machine may have entries of its own, so the pair is searched for among neighbours. Writing
  // i + 1 < size also copes with an empty list, where size - 1 would wrap round.
  bool listed = false;
  for (size_t i = 0; i + 1 < entries.size(); ++i)
    if (EndsWith(entries[i], Wide(win.File("TSTMP1.TMP"))) && EndsWith(entries[i + 1], Wide(target))) listed = true;
  EXPECT_TRUE(listed);
}

TEST_F(RebootFixture, TemporaryNameTakesTheFirstFreeNumber) {
  PlatformId = VER_PLATFORM_WIN32_NT;
  PendingRenames pending;
  win.Write("TSTMP1.TMP", "one");
  win.Write("TSTMP2.TMP", "two");
  EXPECT_TRUE(ReplaceFileAtReboot(dir.File("new.dll"), dir.File("used.dll")));
  EXPECT_EQ("one", win.Read("TSTMP1.TMP"));
  EXPECT_EQ("two", win.Read("TSTMP2.TMP"));
  EXPECT_EQ("new content", win.Read("TSTMP3.TMP"));
}

TEST_F(RebootFixture, FailingMoveIsReportedOnNt) {
  PlatformId = VER_PLATFORM_WIN32_NT;
  PendingRenames pending;
  cl::ScriptedDialogs ui;
  ui.ExpectMessage("MoveFileEx関数が失敗しました．", "内部エラー", MB_ICONWARNING, IDOK);
  EXPECT_FALSE(ReplaceFileAtReboot(dir.File("new.dll"), ""));
}

TEST_F(RebootFixture, NineXWritesShortPathsIntoWininit) {
  PlatformId = VER_PLATFORM_WIN32_WINDOWS;
  PendingRenames pending;
  // The registry list is compared as a whole, since an entry added on this platform would be wrong
  // whatever it named.
  const auto before = pending.Entries();
  dir.Write("a long target name.dll", "old");
  const std::string target = dir.File("a long target name.dll");
  EXPECT_TRUE(ReplaceFileAtReboot(dir.File("new.dll"), target));
  EXPECT_EQ("new content", win.Read("TSTMP1.TMP"));
  const std::string wininit = win.File("WININIT.INI");
  const std::string shortTarget = GetShortPath(target), shortTemp = GetShortPath(win.File("TSTMP1.TMP"));
  ASSERT_FALSE(shortTarget.empty());
  EXPECT_NE(target, shortTarget);
  // The key is the target and the value is the temporary copy, both as short paths. The long name
  // with spaces ensures that the short form differs, and "(none)" would show a missing entry.
  EXPECT_EQ(shortTemp, ReadIniString("rename", shortTarget, "(none)", wininit));
  EXPECT_EQ(before, pending.Entries());  // nothing for the NT way
}

TEST_F(RebootFixture, OtherPlatformsOnlyMakeTheCopy) {
  PlatformId = 0;
  PendingRenames pending;
  const auto before = pending.Entries();
  EXPECT_TRUE(ReplaceFileAtReboot(dir.File("new.dll"), dir.File("used.dll")));
  EXPECT_EQ("new content", win.Read("TSTMP1.TMP"));
  EXPECT_FALSE(::GetFileAttributesA(win.File("WININIT.INI").c_str()) != INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(before, pending.Entries());
}

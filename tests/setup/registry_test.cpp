/*
 * Checks the registry and uninstall-list helpers of the setup program: shared DLL counts, root
 * tokens, deletion of whole keys, the numbering of ini lists and the rules for key paths. Most
 * tests work on the real registry, so the process needs write access to HKEY_LOCAL_MACHINE and
 * HKEY_CLASSES_ROOT. Expected values are set up and read back through direct Windows calls, not
 * through the functions under test. SharedCounts and ScratchKey clean up in their destructors, and
 * temporary paths or the process id keep the names apart from real entries.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupLists.h"
#include "SetupRun.h"
#include "SystemOps.h"
#include "UnSetupIni.h"
#include "cl/registry.h"
#include "temp_folder.h"
#include "uIniFile.h"

namespace {

// Windows keeps one value here for each shared file, named by the file's full path, with the
// number of its users as a DWORD.
const char* const kSharedDlls = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// Counts of this test's files under SharedDLLs, read and set directly; removed at the end.
class SharedCounts {
 public:
  ~SharedCounts() {
    for (const std::string& name : names_) Delete(name);
  }
  // The name is recorded before anything is written, so the destructor covers it even if a later
  // step fails. ASSERT_EQ needs a function returning void and leaves only this helper, not the
  // test that called it.
  void Set(const std::string& name, DWORD count) {
    names_.push_back(name);
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, nullptr, 0, KEY_ALL_ACCESS,
                                               nullptr, &key, nullptr));
    ::RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
    ::RegCloseKey(key);
  }
  void SetText(const std::string& name, const std::string& text) {
    names_.push_back(name);
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, nullptr, 0, KEY_ALL_ACCESS,
                                               nullptr, &key, nullptr));
    ::RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     DWORD(text.size() + 1));
    ::RegCloseKey(key);
  }
  // For names without a count at the start: the tested code may create one, and it has to be
  // removed too.
  void Track(const std::string& name) { names_.push_back(name); }
  // The stored count, or -1 when there is no value.
  static long long Get(const std::string& name) {
    HKEY key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD type = 0, data = 0, size = sizeof data;
    LONG r = ::RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    ::RegCloseKey(key);
    if (r != ERROR_SUCCESS || type != REG_DWORD) return -1;
    // The wider return type keeps -1 apart from a stored 0xFFFFFFFF, which comes back as
    // 4294967295.
    return data;
  }

 private:
  // A value that is already gone is no problem here, since lowering a count to 0 removes it during
  // the test.
  static void Delete(const std::string& name) {
    HKEY key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    ::RegDeleteValueA(key, name.c_str());
    ::RegCloseKey(key);
  }
  std::vector<std::string> names_;
};

// Any failure to open counts as missing, not only an absent key.
bool KeyExists(HKEY root, const std::string& key) {
  HKEY k;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  ::RegCloseKey(k);
  return true;
}

// RegCreateKeyEx also creates the missing keys on the way, so one call with a\b\c makes three
// levels. The value gives the deepest key some content to be deleted with it.
void MakeKey(HKEY root, const std::string& key) {
  HKEY k;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
  const char value[] = "v";
  ::RegSetValueExA(k, "name", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
  ::RegCloseKey(k);
}

// A key of this test process under a root, removed at the end whatever the test did.
class ScratchKey {
 public:
  // Only builds the path, such as Software\setup_tests_1234; the key appears when a test calls
  // MakeKey. An empty parent puts it directly under the root without a leading backslash.
  ScratchKey(HKEY root, const std::string& under)
      : root_(root), path_((under.empty() ? "" : under + "\\") + "setup_tests_" + std::to_string(::GetCurrentProcessId())) {}
  ~ScratchKey() {
    cl::Registry reg(root_);
    reg.DeleteKey("\\" + path_);
  }
  const std::string& Path() const { return path_; }

 private:
  HKEY root_;
  std::string path_;
};

}  // namespace

// The rows run in order on shared values: three.dll is raised from 3 to 4 and the next row lowers
// it from 4. A file already on disk without a count starts at 2, as its presence counts for one
// user and the new one for another; a missing file starts at 1. Lowering 1 gives 0 and removes the
// value, while lowering where there is no count returns -1.
TEST(SharedDllCount, RaiseAndLower) {
  TempFolder dir;
  SharedCounts counts;
  dir.Write("there.dll", "x");
  dir.Write("three.dll", "x");
  dir.Write("one.dll", "x");
  const std::string there = dir.File("there.dll"), missing = dir.File("missing.dll"), three = dir.File("three.dll"),
                    one = dir.File("one.dll"), none = dir.File("none.dll"), text = dir.File("text.dll");
  counts.Track(there);
  counts.Track(missing);
  counts.Set(three, 3);
  counts.Set(one, 1);
  counts.Track(none);
  counts.SetText(text, "3");
  struct {
    const char* what;
    std::string path;
    bool increment;
    int before, result;
    long long stored;  // -1: no value
  } cases[] = {
      {"existing file without a count", there, true, 0, 2, 2},
      {"missing file without a count", missing, true, 0, 1, 1},
      {"count 3 raised", three, true, 3, 4, 4},
      {"count 4 lowered", three, false, 4, 3, 3},
      {"count 1 lowered", one, false, 1, 0, -1},
      {"no count lowered", none, false, 0, -1, -1},
      {"a text value is no count", text, false, 0, -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.before, GetSharedDllCount(c.path)) << c.what;
    EXPECT_EQ(c.result, UpdateSharedDllCount(c.path, c.increment)) << c.what;
    EXPECT_EQ(c.stored, SharedCounts::Get(c.path)) << c.what;
    // A removed value reads as count 0, although SharedCounts::Get reports it as -1.
    EXPECT_EQ(c.stored < 0 ? 0 : c.stored, GetSharedDllCount(c.path)) << c.what;
  }
}

// Tokens are matched with their letter case: "(local)" is not "(Local)" and falls back to
// HKEY_CURRENT_USER like any unknown token.
TEST(RegistryRoot, Tokens) {
  struct {
    const char* token;
    HKEY root;
  } cases[] = {
      {"(Class)", HKEY_CLASSES_ROOT}, {"(Local)", HKEY_LOCAL_MACHINE}, {"(Users)", HKEY_USERS},
      {"(Cuser)", HKEY_CURRENT_USER}, {"(local)", HKEY_CURRENT_USER},  {"", HKEY_CURRENT_USER},
      {"(Other)", HKEY_CURRENT_USER},
  };
  for (const auto& c : cases) EXPECT_EQ(c.root, RegistryRoot(c.token)) << c.token;
}

TEST(DeleteRegKey, RemovesKeysWithEverythingBelow) {
  ScratchKey user(HKEY_CURRENT_USER, "Software");
  ScratchKey local(HKEY_LOCAL_MACHINE, "Software");
  ScratchKey classes(HKEY_CLASSES_ROOT, "");
  const std::string classKey = classes.Path();  // directly under the root
  MakeKey(HKEY_CURRENT_USER, user.Path() + "\\a\\b\\c");
  MakeKey(HKEY_CURRENT_USER, user.Path() + "\\keep");
  MakeKey(HKEY_LOCAL_MACHINE, local.Path() + "\\x\\y");
  MakeKey(HKEY_CLASSES_ROOT, classKey + "\\shell\\open");

  // An empty path would name the root itself, so this must return before deleting; the key made
  // above proves that it did.
  EXPECT_TRUE(DeleteRegKey("(Cuser)", ""));  // an empty key touches nothing
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, user.Path() + "\\keep"));

  // The key a still has b and c below it, which RegDeleteKey alone would refuse to remove. The
  // sibling keep shows that the deletion stays within the named key.
  EXPECT_TRUE(DeleteRegKey("(Cuser)", user.Path() + "\\a"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, user.Path() + "\\a"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, user.Path() + "\\keep"));

  EXPECT_TRUE(DeleteRegKey("(Local)", local.Path() + "\\x"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, local.Path() + "\\x"));

  EXPECT_TRUE(DeleteRegKey("(Class)", classKey));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, classKey));

  // An unknown token works under HKEY_CURRENT_USER, and a missing key is no failure.
  EXPECT_TRUE(DeleteRegKey("(Xyzzy)", user.Path() + "\\keep"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, user.Path() + "\\keep"));
  EXPECT_TRUE(DeleteRegKey("(Cuser)", user.Path() + "\\keep"));
}

// The result is the number under which an item already stands, or else the first free one. Only
// the part before the first comma is compared, so x.dll matches the entry "x.dll,/S" and gives 1.
// The list ends at the first gap: File4 is missing, so after.txt gives 4 although File5 holds it.
TEST(FindIniIndex, NumbersOfTheList) {
  TempFolder dir;
  const std::string ini = dir.File("UNSETUP.INI");
  EXPECT_EQ(1, FindIniIndex("C:\\A\\x.dll,/S", "DeleteFile", "File", ini));  // no file, no section
  WriteIniString("DeleteFile", "File1", "C:\\A\\x.dll,/S", ini);
  WriteIniString("DeleteFile", "File2", "C:\\A\\表示.txt", ini);
  WriteIniString("DeleteFile", "File3", "C:\\A\\y.txt", ini);
  WriteIniString("DeleteFile", "File5", "C:\\A\\after.txt", ini);  // behind the gap: not in the list
  WriteIniString("Other", "Key1", ",starts with a comma", ini);
  struct {
    const char* item;
    const char* section;
    const char* prefix;
    int n;
  } cases[] = {
      {"C:\\A\\x.dll", "DeleteFile", "File", 1},
      {"c:\\a\\X.DLL,/S", "DeleteFile", "File", 1},  // letter case ignored
      {"C:\\A\\表示.txt,/W", "DeleteFile", "File", 2},
      {"C:\\A\\Y.TXT", "DeleteFile", "File", 3},
      {"C:\\A\\new.txt", "DeleteFile", "File", 4},
      {"C:\\A\\after.txt", "DeleteFile", "File", 4},
      {"C:\\A\\x.dll", "DeleteFile", "Folder", 1},
      {"anything", "Other", "Key", 1},  // an empty first field ends the list
      {"x", "Empty", "File", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.n, FindIniIndex(c.item, c.section, c.prefix, ini)) << c.item;
}

TEST(RegistryPaths, TopLevelKeysAndUninstallEntries) {
  struct {
    const char* key;
    bool top;
  } tops[] = {{"SOFTWARE", true}, {"CLSID", true}, {".DEFAULT", true}, {"\\SOFTWARE\\\\", true}, {"", true},
              {"\\", true},       {"SOFTWARE\\X", false}, {"\\SOFTWARE\\\\X\\", false}, {"表\\示", false}};
  for (const auto& c : tops) EXPECT_EQ(c.top, IsTopLevelKey(c.key)) << c.key;
  EXPECT_EQ("SOFTWARE\\X", NormalKeyPath("\\\\SOFTWARE\\\\X\\"));
  EXPECT_EQ("表示\\Y", NormalKeyPath("表示\\\\Y"));  // the trail byte of 表 is no separator

  // Only a direct child of the Uninstall key is an entry, and it comes back in the normal spelling
  // whatever letter case or doubled backslashes the path had. The Uninstall key itself, a key
  // deeper down and a similar path elsewhere give an empty text.
  const std::string own = UninstallKeyPath("Product");
  struct {
    std::string path, entry;
  } entries[] = {
      {own, own},
      {"software\\microsoft\\\\windows\\CurrentVersion\\uninstall\\Product\\", own},
      {UninstallKeyPath(""), ""},
      {UninstallKeyPath("\\"), ""},
      {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", ""},
      {UninstallKeyPath("Product\\Sub"), ""},
      {"SOFTWARE\\Other\\Windows\\CurrentVersion\\Uninstall\\Product", ""},
      {UninstallKeyPath("表示"), UninstallKeyPath("表示")},
  };
  for (const auto& c : entries) EXPECT_EQ(c.entry, UninstallEntryKey(c.path)) << c.path;
}

// Separates "no count" from "not readable as a count": a missing value is a known 0, while a value
// of another type or size gives 0 with known set to false.
TEST(SharedDllCount, ValuesThatAreNoCountAreUnknown) {
  const std::string path = "C:\\SetupSharedUnknown" + std::to_string(::GetCurrentProcessId()) + ".DLL";
  HKEY h = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                                             0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr));
  // On a little-endian machine the first four of these eight bytes read as 3, so taking them
  // without checking type and size would pass for a count.
  const unsigned long long wide = 3;
  const DWORD minus = 0xFFFFFFFF;
  struct {
    const char* name;
    DWORD type;
    const void* data;
    DWORD size;
    bool known;
    int count;
  } cases[] = {{"text", REG_SZ, "2", 2, false, 0},
               {"eight bytes", REG_BINARY, &wide, sizeof wide, false, 0},
               {"minus one", REG_DWORD, &minus, sizeof minus, true, -1},
               {"missing", REG_NONE, nullptr, 0, true, 0}};
  for (const auto& c : cases) {
    // A row without data deletes the value, because the row before left one under the same name.
    if (c.data)
      ::RegSetValueExA(h, path.c_str(), 0, c.type, static_cast<const BYTE*>(c.data), c.size);
    else
      ::RegDeleteValueA(h, path.c_str());
    // Starts as the opposite of the expected answer, so the check fails if the function does not
    // write the flag.
    bool known = !c.known;
    EXPECT_EQ(c.count, GetSharedDllCount(path, &known)) << c.name;
    EXPECT_EQ(c.known, known) << c.name;
  }
  ::RegDeleteValueA(h, path.c_str());
  ::RegCloseKey(h);
}

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cl/registry.h"

namespace {

void DeleteTree(HKEY base, const std::string& path) {
  HKEY k;
  if (::RegOpenKeyExA(base, path.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
  char name[256];
  DWORD len = sizeof(name);
  while (::RegEnumKeyExA(k, 0, name, &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    DeleteTree(k, name);
    len = sizeof(name);
  }
  ::RegCloseKey(k);
  ::RegDeleteKeyA(base, path.c_str());
}

// A scratch key under HKCU, removed before and after each test.
class RegistryTest : public ::testing::Test {
 protected:
  const std::string scratch = "Software\\KiruneClassLibTest" + std::to_string(::GetCurrentProcessId());
  RegistryTest() { DeleteTree(HKEY_CURRENT_USER, scratch); }
  ~RegistryTest() override { DeleteTree(HKEY_CURRENT_USER, scratch); }
  bool Exists(const std::string& rel) {
    HKEY k;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, (scratch + rel).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    ::RegCloseKey(k);
    return true;
  }
};

}  // namespace

TEST_F(RegistryTest, OpenRelativeStepsCreateTheKeyAndStringsRoundTrip) {
  cl::Registry reg;
  EXPECT_EQ(HKEY_CURRENT_USER, reg.RootKey());
  ASSERT_TRUE(reg.OpenKey(scratch, true));
  ASSERT_TRUE(reg.OpenKey("Pyk", true));     // relative to the current key
  ASSERT_TRUE(reg.OpenKey("Kirune", true));
  EXPECT_EQ(scratch + "\\Pyk\\Kirune", reg.CurrentPath());
  EXPECT_TRUE(Exists("\\Pyk\\Kirune"));
  reg.WriteString("FontName", "ＭＳ 明朝");
  reg.WriteString("Empty", "");
  EXPECT_EQ("ＭＳ 明朝", reg.ReadString("FontName"));
  EXPECT_EQ("", reg.ReadString("Empty"));
  EXPECT_TRUE(reg.ValueExists("Empty"));
  EXPECT_EQ("", reg.ReadString("Missing"));  // a missing value reads as the empty text
  EXPECT_FALSE(reg.ValueExists("Missing"));
  std::vector<std::string> names = reg.GetValueNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"Empty", "FontName"}), names);
  EXPECT_TRUE(reg.DeleteValue("Empty"));
  EXPECT_FALSE(reg.ValueExists("Empty"));
  EXPECT_FALSE(reg.DeleteValue("Empty"));
}

TEST_F(RegistryTest, OtherTypesThanStringThrowAndTrailingNulIsOptional) {
  cl::Registry reg;
  ASSERT_TRUE(reg.OpenKey(scratch, true));
  DWORD one = 1;
  ::RegSetValueExA(reg.CurrentKey(), "adm", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), sizeof(one));
  ::RegSetValueExA(reg.CurrentKey(), "bin", 0, REG_BINARY, reinterpret_cast<const BYTE*>("ab"), 2);
  ::RegSetValueExA(reg.CurrentKey(), "nonul", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3);
  EXPECT_THROW(reg.ReadString("adm"), cl::RegistryError);
  EXPECT_THROW(reg.ReadString("bin"), cl::RegistryError);
  EXPECT_EQ("abc", reg.ReadString("nonul"));
}

TEST_F(RegistryTest, FailedOpenStaysOnTheKeyOpenedBefore) {
  cl::Registry reg;
  ASSERT_TRUE(reg.OpenKey(scratch, true));
  ASSERT_TRUE(reg.OpenKey("A", true));
  reg.WriteString("here", "1");
  struct Case {
    const char* key;
  } cases[] = {{"NoSuchKey"}, {"NoSuch\\Deeper"}, {"\\Software\\NoSuchKlTestKey"}};
  for (const Case& c : cases) {
    EXPECT_FALSE(reg.OpenKey(c.key, false)) << c.key;
    EXPECT_EQ("1", reg.ReadString("here")) << c.key;
    EXPECT_EQ(scratch + "\\A", reg.CurrentPath()) << c.key;
  }
  EXPECT_FALSE(Exists("\\A\\NoSuchKey"));
}

TEST_F(RegistryTest, AbsolutePathsKeyExistsAndDeleteWithEverythingBelow) {
  cl::Registry reg;
  ASSERT_TRUE(reg.OpenKey(scratch + "\\A\\B\\C", true));
  reg.WriteString("v", "x");
  ASSERT_TRUE(reg.OpenKey("\\" + scratch, false));  // absolute from the root
  EXPECT_EQ(scratch, reg.CurrentPath());
  EXPECT_TRUE(reg.KeyExists("A\\B"));
  EXPECT_TRUE(reg.KeyExists("\\" + scratch + "\\A\\B\\C"));
  EXPECT_FALSE(reg.KeyExists("A\\X"));
  EXPECT_EQ(std::vector<std::string>{"A"}, reg.GetKeyNames());
  EXPECT_TRUE(reg.DeleteKey("A"));
  EXPECT_FALSE(Exists("\\A"));
  EXPECT_FALSE(reg.DeleteKey("A"));
  reg.CloseKey();
  EXPECT_EQ("", reg.CurrentPath());
  EXPECT_FALSE(reg.KeyExists(scratch + "\\A"));
}

TEST_F(RegistryTest, WriteFailureThrows) {
  cl::Registry reg;
  ASSERT_TRUE(reg.OpenKey(scratch, true));
  ASSERT_TRUE(reg.OpenKey("\\" + scratch, false));
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKeyReadOnly(scratch));
  EXPECT_THROW(reg.WriteString("v", "x"), cl::RegistryError);
}

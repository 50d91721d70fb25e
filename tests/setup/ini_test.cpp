/*
 * Checks ReadIniString and WriteIniString against real files in a temporary folder, each test with
 * its own. Content is either written raw through TempFolder and read with the function under test,
 * or written by WriteIniString and read back.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "temp_folder.h"
#include "uIniFile.h"

TEST(IniFile, ReadsValuesOfAnyLength) {
  TempFolder dir;
  // The lengths lie on both sides of 255 and 511, where a fixed buffer would cut the value. v300
  // has two different halves, so a lost or repeated part shows.
  const std::string v255(255, 'x'), v300 = std::string(150, 'a') + std::string(150, 'b'),
                    v511(511, 'm'), v600(600, 'z');
  dir.Write("t.ini", "[S]\r\nv255=" + v255 + "\r\nv300=" + v300 + "\r\nv511=" + v511 + "\r\nv600=" + v600 +
                         "\r\nshort=abc\r\nempty=\r\nsjis=表ソ\\\r\n");
  const std::string file = dir.File("t.ini");
  struct { const char* key; std::string value; } cases[] = {
      {"v255", v255}, {"v300", v300}, {"v511", v511}, {"v600", v600},
      {"short", "abc"}, {"empty", ""}, {"sjis", "表ソ\\"}};
  for (const auto& c : cases) {
    std::string got = ReadIniString("S", c.key, "default", file);
    // Sizes are compared separately, which makes a cut value easy to spot in the output.
    EXPECT_EQ(c.value.size(), got.size()) << c.key;
    EXPECT_EQ(c.value, got) << c.key;
  }
}

TEST(IniFile, MissingKeySectionOrFileGivesDefault) {
  TempFolder dir;
  dir.Write("t.ini", "[S]\r\nk=v\r\n");
  EXPECT_EQ("dflt", ReadIniString("S", "missing", "dflt", dir.File("t.ini")));
  EXPECT_EQ("dflt", ReadIniString("Other", "k", "dflt", dir.File("t.ini")));
  EXPECT_EQ("dflt", ReadIniString("S", "k", "dflt", dir.File("none.ini")));
  EXPECT_EQ("", ReadIniString("S", "missing", "", dir.File("t.ini")));
  // The default must come back whole too, however long it is.
  const std::string longDefault(400, 'd');
  EXPECT_EQ(longDefault, ReadIniString("S", "missing", longDefault, dir.File("t.ini")));
}

TEST(IniFile, WriteThenReadBack) {
  TempFolder dir;
  const std::string file = dir.File("w.ini");
  EXPECT_TRUE(WriteIniString("Sec", "Key", "表示\\", file));
  EXPECT_TRUE(WriteIniString("Sec", "Long", std::string(700, 'q'), file));
  EXPECT_EQ("表示\\", ReadIniString("Sec", "Key", "", file));
  EXPECT_EQ(std::string(700, 'q'), ReadIniString("Sec", "Long", "", file));
  EXPECT_TRUE(WriteIniString("Sec", "Key", "new", file));
  EXPECT_EQ("new", ReadIniString("Sec", "Key", "", file));
}

// An empty value is still a value: the read gives "" and not the default, and the line "Key="
// stays in the file.
TEST(IniFile, EmptyValueKeepsTheKey) {
  TempFolder dir;
  const std::string file = dir.File("e.ini");
  ASSERT_TRUE(WriteIniString("Sec", "Key", "something", file));
  ASSERT_TRUE(WriteIniString("Sec", "Key", "", file));
  EXPECT_EQ("", ReadIniString("Sec", "Key", "dflt", file));
  EXPECT_NE(std::string::npos, dir.Read("e.ini").find("Key=")) << dir.Read("e.ini");
}

TEST(IniFile, WriteSeesChangesMadeBehindTheCache) {
  TempFolder dir;
  const std::string file = dir.File("c.ini");
  ASSERT_TRUE(WriteIniString("A", "k", "1", file));
  // Replaces the file without going through the profile functions. A write that worked from a
  // remembered copy would drop section B.
  dir.Write("c.ini", "[A]\r\nk=1\r\n[B]\r\nkept=yes\r\n");
  ASSERT_TRUE(WriteIniString("A", "k", "2", file));
  EXPECT_EQ("yes", ReadIniString("B", "kept", "", file));
  EXPECT_EQ("2", ReadIniString("A", "k", "", file));
}

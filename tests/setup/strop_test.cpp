/*
 * Checks string helpers against small tables of cases: two-byte characters of code page 932,
 * searches and slices that count bytes from one, path delimiters, locale mapping, delimited fields
 * and decimal parsing. The table tests loop with EXPECT, so one wrong row does not hide the rows
 * after it, and each failure prints its input. Positions and slices count bytes, so the Japanese
 * literals must be stored in code page 932; the first test checks that.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "Environment.h"
#include "MBUtils.h"
#include "SetupLists.h"
#include "SetupRun.h"
#include "uStrOp.h"

// 表 is 0x95 0x5C and ソ is 0x83 0x5C: both end with the byte of "\".
static const std::string Hyo = "表";
static const std::string So = "ソ";

TEST(MultiByte, TrailByteFixturesEndInBackslashCode) {
  // In another encoding, such as UTF-8 with three bytes for this character, the byte positions
  // expected further down would have no meaning.
  ASSERT_EQ(std::string("\x95\x5C"), Hyo);
  ASSERT_EQ(std::string("\x83\x5C"), So);
}

TEST(MultiByte, LeadByteSetOfCodePage932) {
  // The rows sit on both sides of each range edge: 0x80/0x81, 0x9F/0xA0, 0xDF/0xE0 and 0xFC/0xFD.
  // 0xB1 is a half-width katakana, a whole character in one byte.
  struct { int byte; bool lead; } cases[] = {
      {0x00, false}, {0x41, false}, {0x5C, false}, {0x7C, false}, {0x80, false}, {0x81, true},
      {0x9F, true},  {0xA0, false}, {0xB1, false}, {0xDF, false}, {0xE0, true},  {0xFC, true},
      {0xFD, false}, {0xFF, false}};
  for (const auto& c : cases) EXPECT_EQ(c.lead, IsLeadByte((unsigned char)c.byte)) << std::hex << c.byte;
}

TEST(MultiByte, MBPosFindsOnlyOnCharacterBoundaries) {
  // pos counts bytes from 1, and 0 means not found, which is also the answer for an empty needle.
  // Hyo + "\\" is 95 5C 5C: the 5C at byte 2 belongs to 表, so the match is at 3. In "表表" the bytes
  // 5C 95 do occur at byte 2, but a match may not start inside a character.
  struct { std::string needle, haystack; int pos; } cases[] = {
      {"", "abc", 0},
      {"a", "", 0},
      {"c", "abc", 3},
      {"a", "abc", 1},
      {"bc", "abc", 2},
      {"bd", "abc", 0},
      {"abcd", "abc", 0},
      {"C", "abc", 0},  // case counts
      {"\\", Hyo, 0},
      {"\\", Hyo + "\\", 3},
      {"\\", So + "a\\", 4},
      {"|", "\x83|", 0},      // "|" as a trail byte
      {"|", "\x83|x|", 4},
      {"\\", "ｱ\\", 2},       // half-width katakana is one byte
      {"表", "ソ表", 3},
      {"\x5C\x95", "表表", 0},  // spans a character seam
  };
  for (const auto& c : cases) EXPECT_EQ(c.pos, MBPos(c.needle, c.haystack)) << c.needle << " in " << c.haystack;
}

TEST(MultiByte, MBPosTextIgnoresLetterCase) {
  // Positions are still bytes here: "ａ" takes bytes 1 and 2, so "Ｂ" is found at 3.
  struct { std::string needle, haystack; int pos; } cases[] = {
      {"dsk)", "(Dsk)Shortcut", 2},
      {"(WIN)", "x(win)", 2},
      {"sta)", "(C_Sta)App", 4},
      {"\\", Hyo + "\\", 3},
      {"ｂ", "ａＢ", 3},  // full-width letters keep their two bytes
      {"x", "abc", 0},
      {"", "abc", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.pos, MBPosText(c.needle, c.haystack)) << c.needle << " in " << c.haystack;
}

TEST(MultiByte, EndsWithPathDelimSkipsTrailBytes) {
  EXPECT_TRUE(EndsWithPathDelim("C:\\"));
  EXPECT_TRUE(EndsWithPathDelim("\\"));
  EXPECT_TRUE(EndsWithPathDelim(Hyo + "\\"));
  // The last byte is 0x5C in this path too, so looking at that byte alone would give the wrong
  // answer.
  EXPECT_FALSE(EndsWithPathDelim("C:\\" + Hyo));
  EXPECT_FALSE(EndsWithPathDelim(So));
  EXPECT_FALSE(EndsWithPathDelim(""));
  EXPECT_FALSE(EndsWithPathDelim("C:"));
  // The same rule for any single-byte character: "\x81\x5F" is one character ending in "_".
  EXPECT_TRUE(EndsWithChar("SETUP.EX_", '_'));
  EXPECT_TRUE(EndsWithChar(Hyo + "_", '_'));
  EXPECT_FALSE(EndsWithChar("\x81\x5F", '_'));
  EXPECT_FALSE(EndsWithChar("SETUP.EXE", '_'));
}

TEST(Slices, ClampLikeOneCopy) {
  // Counts larger than the text give the whole text, and negative counts give nothing.
  EXPECT_EQ("abc", RightStr("abc", 5));
  EXPECT_EQ("", RightStr("abc", 0));
  EXPECT_EQ("bc", RightStr("abc", 2));
  EXPECT_EQ("", RightStr("abc", -1));
  EXPECT_EQ("", RightStr("", 2));
  EXPECT_EQ("", LeftStr("abc", -1));
  EXPECT_EQ("", LeftStr("abc", 0));
  EXPECT_EQ("ab", LeftStr("abc", 2));
  EXPECT_EQ("abc", LeftStr("abc", 10));
  EXPECT_EQ("", LeftStr("", 1));
  EXPECT_EQ("abc", MidStr("abc", 0));
  // Starts count from 1; 0 and -3 are treated as 1, while a start past the end, 4 for "abc", gives
  // an empty string.
  EXPECT_EQ("abc", MidStr("abc", -3));
  EXPECT_EQ("abc", MidStr("abc", 1));
  EXPECT_EQ("c", MidStr("abc", 3));
  EXPECT_EQ("", MidStr("abc", 4));
  EXPECT_EQ("", MidStr("", 1));
  // Byte-wise: a slice may cut a two-byte character.
  EXPECT_EQ("\x95", LeftStr(Hyo, 1));
  EXPECT_EQ("\\", MidStr(Hyo, 2));
}

TEST(PathDelim, AddAtEitherSide) {
  // Only an upper-case first letter selects a side, so "Bottom" works like "B" while "b", "t" and
  // "" leave the path alone. A path ending in 表 still gets its delimiter, although its last byte
  // is already 0x5C.
  struct { std::string path, side, result; } cases[] = {
      {"C:\\Tools", "B", "C:\\Tools\\"},
      {"C:\\Tools\\", "B", "C:\\Tools\\"},
      {"C:\\" + Hyo, "B", "C:\\" + Hyo + "\\"},
      {"C:\\" + So, "B", "C:\\" + So + "\\"},
      {"C:\\" + Hyo + "\\", "B", "C:\\" + Hyo + "\\"},
      {"", "B", "\\"},
      {"", "T", "\\"},
      {"a", "T", "\\a"},
      {"\\a", "T", "\\a"},
      {Hyo, "T", "\\" + Hyo},
      {"C:\\Tools", "b", "C:\\Tools"},
      {"C:\\Tools", "t", "C:\\Tools"},
      {"C:\\Tools", "", "C:\\Tools"},
      {"C:\\Tools", "Bottom", "C:\\Tools\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, AddPathDelim(c.path, c.side)) << c.path << " " << c.side;
}

TEST(PathDelim, DeleteOneAtEitherSide) {
  // One call takes off one delimiter: "C:\\\\" becomes "C:\\". The trail byte of ソ is not a
  // delimiter, so removing it would leave half a character.
  struct { std::string path, side, result; } cases[] = {
      {"\\\\a\\", "T", "\\a\\"},
      {"C:\\", "B", "C:"},
      {"C:\\\\", "B", "C:\\"},
      {"C:\\" + Hyo, "B", "C:\\" + Hyo},
      {So, "B", So},
      {"C:\\" + So + "\\", "B", "C:\\" + So},
      {"a\\", "T", "a\\"},
      {"\\", "B", ""},
      {"", "B", ""},
      {"", "T", ""},
      {"\\a", "t", "\\a"},
      {"a\\", "b", "a\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, DelPathDelim(c.path, c.side)) << c.path << " " << c.side;
}

TEST(MapStringTest, MapsUnderSystemLocale) {
  EXPECT_EQ("ABC" + Hyo + "\\", MapString("aBc" + Hyo + "\\", LCMAP_UPPERCASE));
  // The mapped text can be longer than the input: two bytes become four here.
  EXPECT_EQ("Ａ１", MapString("A1", LCMAP_FULLWIDTH));
  EXPECT_EQ("", MapString("", LCMAP_UPPERCASE));
  // Upper and lower case at once is a mapping the system rejects.
  EXPECT_EQ("aBc", MapString("aBc", LCMAP_UPPERCASE | LCMAP_LOWERCASE));
}

TEST(GetTokenTest, CommaFields) {
  // Fields count from 1, and neighbouring delimiters enclose an empty field, so "c" in "a,,c" is
  // field 3. The delimiter is matched as a whole: ",," does not occur in "a,b", which leaves the
  // text as a single field, as an empty delimiter does.
  struct { std::string text, delimiter; int n; std::string result; } cases[] = {
      {"a,b,c", ",", 1, "a"},
      {"a,b,c", ",", 3, "c"},
      {"a,,c", ",", 2, ""},
      {"a,,c", ",", 3, "c"},
      {"a,b", ",", 3, ""},
      {"a,b", ",", 0, ""},
      {"a,b", ",", -1, ""},
      {"a,b", ",,", 1, "a,b"},
      {"a,b", "", 1, "a,b"},
      {",a", ",", 1, ""},
      {"a,", ",", 2, ""},
      {"", ",", 1, ""},
      {"(Dsk)App,(App)", ",", 2, "(App)"},
      {Hyo + "," + So, ",", 2, So},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.result, GetToken(c.text, c.delimiter, c.n)) << c.text << " " << c.delimiter << " " << c.n;
}

TEST(DecimalIntTest, SignedDecimalsOf32Bits) {
  const size_t any = std::string::npos;
  // The smallest value is written as -2147483647 - 1 because 2147483648 does not fit an int
  // literal. With a limit of 10, "00000000050" fails on its 11 digits, while "-0000000050" passes
  // because the sign is not counted.
  struct {
    const char* text;
    size_t maxDigits;
    bool ok;
    int value;
  } cases[] = {
      {"400", any, true, 400},
      {"+7", any, true, 7},
      {"-0", any, true, 0},
      {"2147483647", any, true, 2147483647},
      {"-2147483648", any, true, -2147483647 - 1},
      {"2147483648", any, false, 0},
      {"-2147483649", any, false, 0},
      {"99999999999999999999999999", any, false, 0},  // no wrap-around
      {"", any, false, 0},
      {"-", any, false, 0},
      {"+-1", any, false, 0},
      {" 1", any, false, 0},
      {"1 ", any, false, 0},
      {"12x", any, false, 0},
      {"$10", any, false, 0},
      {"00000000050", any, true, 50},
      {"00000000050", 10, false, 0},  // the limit counts the digits given, leading zeros too
      {"-0000000050", 10, true, -50},
  };
  for (const auto& c : cases) {
    // A value that no row expects, so a failed parse that writes to its output is noticed.
    int value = 12345;
    EXPECT_EQ(c.ok, DecimalInt(c.text, value, c.maxDigits)) << c.text;
    EXPECT_EQ(c.ok ? c.value : 12345, value) << c.text;
  }
}

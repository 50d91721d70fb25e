#include <windows.h>

#include <gtest/gtest.h>

#include "cl/codepage.h"

// The programs' texts are code-page-932 bytes; the test bed must run with that ANSI code page.
TEST(CodePage, SystemAnsiCodePageIs932) { EXPECT_EQ(932u, ::GetACP()); }

TEST(CodePage, LiteralsAreShiftJisIncludingTrailBackslash) {
  const std::string hyo = "表";  // second byte 0x5C
  ASSERT_EQ(2u, hyo.size());
  EXPECT_EQ(0x95, (unsigned char)hyo[0]);
  EXPECT_EQ(0x5C, (unsigned char)hyo[1]);
  EXPECT_EQ(std::wstring(L"\u8868\u30BD"), cl::Widen("表ソ"));
  EXPECT_EQ(std::wstring(L"\uFF8F\uFF88"), cl::Widen("ﾏﾈ"));  // half-width katakana, one byte each
  EXPECT_EQ(2u, std::string("ﾏﾈ").size());
}

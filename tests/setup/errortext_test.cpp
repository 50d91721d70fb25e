#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "FileOps.h"
#include "MBUtils.h"
#include "SetupLists.h"
#include "SetupRun.h"
#include "temp_folder.h"
#include "uStrOp.h"

namespace {

// True when every character of s is a two-byte character.
bool AllDoubleByte(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    if (!IsLeadByte(static_cast<unsigned char>(s[i])) || i + 1 >= s.size()) return false;
    i += 2;
  }
  return true;
}

// The system's own message for a code, as FormatMessageA gives it.
std::string SystemText(int code) {
  char raw[512] = {};
  ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(code), 0, raw,
                   sizeof raw, nullptr);
  return raw;
}

bool EndsWithCrLf(const std::string& s) { return s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0; }

}  // namespace

TEST(GetErrorText, SystemMessageInFullWidth) {
  EXPECT_EQ("", GetErrorText(0));
  for (int code : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
                   ERROR_DIR_NOT_EMPTY, ERROR_ALREADY_EXISTS}) {
    const std::string text = GetErrorText(code);
    ASSERT_TRUE(EndsWithCrLf(text)) << code;
    const std::string reason = text.substr(0, text.size() - 2);
    EXPECT_FALSE(reason.empty()) << code;
    // Letters, digits, blanks and signs are all full width; no half-width character is left.
    EXPECT_TRUE(AllDoubleByte(reason)) << code << ": " << reason;
    // It is the system's message: in half width both are the text of FormatMessageA.
    const std::string half = MapString(reason, LCMAP_HALFWIDTH);
    EXPECT_EQ(0u, MapString(SystemText(code), LCMAP_HALFWIDTH).find(half)) << code << ": " << SystemText(code);
  }
  EXPECT_NE(GetErrorText(ERROR_FILE_NOT_FOUND), GetErrorText(ERROR_ACCESS_DENIED));
}

TEST(GetErrorText, HalfWidthLettersAndDigitsBecomeFullWidth) {
  // The message of 193 names "%1" and "Win32"; the insert is left as it is, in full width.
  const std::string system = SystemText(ERROR_BAD_EXE_FORMAT);
  ASSERT_NE(std::string::npos, system.find("%1")) << system;
  const std::string text = GetErrorText(ERROR_BAD_EXE_FORMAT);
  EXPECT_NE(std::string::npos, text.find("％１")) << text;
  EXPECT_EQ(std::string::npos, text.find("%1")) << text;
  EXPECT_TRUE(AllDoubleByte(text.substr(0, text.size() - 2))) << text;
  if (system.find("Win32") != std::string::npos) EXPECT_NE(std::string::npos, text.find("Ｗｉｎ３２")) << text;
}

TEST(GetErrorText, TrailingFullStopAndLineBreakAreCut) {
  const std::string system = SystemText(ERROR_FILE_NOT_FOUND);
  ASSERT_TRUE(EndsWithCrLf(system) || (!system.empty() && system.back() == '\n'));
  const std::string text = GetErrorText(ERROR_FILE_NOT_FOUND);
  // One line break, at the end, and no full-width full stop or blank made of the cut part.
  EXPECT_EQ(text.size() - 2, text.find("\r\n"));
  const std::string last = text.substr(text.size() - 4, 2);
  EXPECT_NE("．", last);
  EXPECT_NE("　", last);
}

TEST(FailureLog, EntriesOfFailedSteps) {
  TempFolder dir;
  const std::string missing = dir.File("missing.txt");
  const int code = DeleteFileOp(missing);
  ASSERT_EQ(ERROR_FILE_NOT_FOUND, code);
  std::string log = FailureEntry("<File> ", missing, code);
  log += FailureEntry("<File> ", dir.File("src.txt"), "コピー元のファイルが見つかりません．\r\n");
  const std::string expected = "<File> " + missing + "\r\n" + GetErrorText(ERROR_FILE_NOT_FOUND) + "\r\n" +
                               "<File> " + dir.File("src.txt") + "\r\n" + "コピー元のファイルが見つかりません．\r\n\r\n";
  EXPECT_EQ(expected, log);
  // Every entry ends with an empty line.
  EXPECT_EQ(log.size() - 4, log.rfind("\r\n\r\n"));
  EXPECT_EQ("<Folder> X\\\r\n\r\n", FailureEntry("<Folder> ", "X\\", 0));
}

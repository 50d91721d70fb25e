#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Environment.h"
#include "FileOps.h"
#include "SetupLists.h"
#include "UnSetupIni.h"
#include "installer_state.h"
#include "temp_folder.h"

namespace {

// A file in the format of Microsoft's COMPRESS (SZDD): the magic, mode 'A', the character the
// "_" of the name stands for, the expanded length, then LZ77 blocks over a 4096-byte window
// that starts at 4096 - 16 and is filled with blanks. Each block has a flag byte (bit set: a
// literal byte; clear: two bytes of window position and length - 3), low bit first.
std::string Szdd(const std::string& data, char lastChar) {
  std::string out("SZDD\x88\xF0\x27\x33", 8);
  out += 'A';
  out += lastChar;
  for (int shift = 0; shift < 32; shift += 8) out += char((data.size() >> shift) & 0xFF);
  size_t i = 0;
  while (i < data.size()) {
    const size_t flagAt = out.size();
    out += '\0';
    unsigned char flags = 0;
    for (int bit = 0; bit < 8 && i < data.size(); ++bit) {
      // Longest earlier match that ends before the current byte and is still in the window.
      size_t bestLength = 0, bestFrom = 0;
      const size_t maxLength = std::min<size_t>(18, data.size() - i);
      for (size_t j = i > 4000 ? i - 4000 : 0; j < i; ++j) {
        size_t length = 0;
        while (length < maxLength && j + length < i && data[j + length] == data[i + length]) ++length;
        if (length > bestLength) bestLength = length, bestFrom = j;
      }
      if (bestLength >= 3) {
        const unsigned pos = (0xFF0 + bestFrom) & 0xFFF;
        out += char(pos & 0xFF);
        out += char(((pos >> 4) & 0xF0) | (bestLength - 3));
        i += bestLength;
      } else {
        flags |= 1 << bit;
        out += data[i++];
      }
    }
    out[flagAt] = char(flags);
  }
  return out;
}

// Some kilobytes of text with repeats (and two-byte characters), longer than the window.
std::string Sample() {
  std::string text;
  for (int k = 0; k < 300; ++k) text += "line " + std::to_string(k % 37) + " 表示テスト\r\n";
  return text;
}

struct LzFixture : ::testing::Test {
  InstallerStateGuard state;
  TempFolder tmp;
  TempFolder dir;
  std::string sample = Sample();
  void SetUp() override {
    PathMacroValues[pmTmp] = tmp.Path();
    dir.Write("readme.tx_", Szdd(sample, 'T'));
    dir.Write("DATA.DL_", Szdd("small", 'L'));
    dir.Write("plain.txt", "not compressed");
  }
};

}  // namespace

TEST_F(LzFixture, CompressedFileIsNotPlain) {
  const std::string packed = dir.Read("readme.tx_");
  EXPECT_LT(packed.size(), sample.size() / 2);  // the matches are used, not only literals
}

TEST_F(LzFixture, ExpandsIntoTheTemporaryFileAndNamesTheTarget) {
  const std::string temp = tmp.File("EXPAND.TST");
  struct {
    const char* what;
    std::string source, target, resolved, content;
  } cases[] = {
      {"stored name, upper case", dir.File("readme.tx_"), dir.File("out\\AUTO.EXT"), dir.File("out\\README.TXT"),
       sample},
      {"stored name, folder with backslash", dir.File("DATA.DL_"), dir.File("out\\sub\\AUTO.EXT"),
       dir.File("out\\sub\\DATA.DLL"), "small"},
      {"named target kept", dir.File("readme.tx_"), dir.File("out\\named.txt"), dir.File("out\\named.txt"), sample},
      {"auto.ext in lower case is a name", dir.File("readme.tx_"), dir.File("out\\auto.ext"),
       dir.File("out\\auto.ext"), sample},
      {"plain source copied as it is", dir.File("plain.txt"), dir.File("out\\plain.txt"), dir.File("out\\plain.txt"),
       "not compressed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(temp + "," + c.resolved, ExpandLzFile(c.source, c.target)) << c.what;
    EXPECT_EQ(c.content, tmp.Read("EXPAND.TST")) << c.what;
  }
}

TEST_F(LzFixture, OldTemporaryFileGoesFirst) {
  tmp.Write("EXPAND.TST", std::string(10000, 'z'));
  ExpandLzFile(dir.File("DATA.DL_"), dir.File("x.dll"));
  EXPECT_EQ("small", tmp.Read("EXPAND.TST"));
  // A source that cannot be read leaves an empty temporary file, and the result names it all the same.
  EXPECT_EQ(tmp.File("EXPAND.TST") + "," + dir.File("y.dll"), ExpandLzFile(dir.File("missing.dl_"), dir.File("y.dll")));
  EXPECT_EQ("", tmp.Read("EXPAND.TST"));
}

// Seal records: byte layouts, text fields and the new-seal values.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SealRecords.h"

namespace {

// Copies the record's memory as it stands, padding included, so the tests can check bytes that no
// field name reaches. The vector is a snapshot: a later change to the record doesn't show in it.
template <typename T>
std::vector<unsigned char> Bytes(const T& record) {
  const auto* p = reinterpret_cast<const unsigned char*>(&record);
  return std::vector<unsigned char>(p, p + sizeof record);
}

// Builds the value from its bytes, lowest first, so the result doesn't depend on the byte order of
// the machine. All four bytes from offset on must lie inside b, as operator[] checks nothing.
std::int32_t Int32At(const std::vector<unsigned char>& b, size_t offset) {
  // The top byte is widened to unsigned before the shift, because as an int a byte of 0x80 or more
  // would be shifted into the sign bit. The bytes EB 32 A4 F8 give 0xF8A432EB, which the outer
  // cast turns into -123456789.
  return static_cast<std::int32_t>(b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) |
                                   (static_cast<std::uint32_t>(b[offset + 3]) << 24));
}

// Checks from up to but not including to, so an empty range counts as zero. The caller keeps to
// within b.size().
bool AllZero(const std::vector<unsigned char>& b, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (b[i] != 0) return false;
  return true;
}

}  // namespace

// The files are the two records one after the other; the companion's data file is the two
// main records.
TEST(SealRecords, FileSizes) {
  // With the record sizes 168 and 1144 (name) and 224 and 4096 (date), the sums are 168 + 1144 =
  // 1312, 224 + 4096 = 4320 and 168 + 224 = 392.
  EXPECT_EQ(1312u, NameFileSize);
  EXPECT_EQ(4320u, DateFileSize);
  EXPECT_EQ(392u, KiruneDataSize);
}

// Each integer field lands little-endian at its offset: set one field, find its bytes.
TEST(SealRecords, IntegerFieldsAtTheirOffsets) {
  struct Case {
    const char* name;
    // Counted from the start of the field's own record, not of the file: UseNameEX has 0 here but
    // lies at byte 168 of a name file.
    size_t offset;
    // Takes all four records so that one signature serves every row; each lambda names only the
    // record it changes.
    std::function<void(TNameStamp&, TNameStampEx&, TDateStamp&, TDateStampEx&, std::int32_t)> set;
    int record;  // 0 name, 1 name ex, 2 date, 3 date ex
  };
  // The two main records share field names such as StampSize and LineWidth, so the labels of the
  // date rows carry a Date prefix to tell them apart in the trace.
  const Case cases[] = {
      {"FontSize", 124, [](auto& n, auto&, auto&, auto&, std::int32_t v) { n.FontSize = v; }, 0},
      {"StampSize", 128, [](auto& n, auto&, auto&, auto&, std::int32_t v) { n.StampSize = v; }, 0},
      {"TextSpace", 132, [](auto& n, auto&, auto&, auto&, std::int32_t v) { n.TextSpace = v; }, 0},
      {"StampColor", 136, [](auto& n, auto&, auto&, auto&, std::int32_t v) { n.StampColor = v; }, 0},
      {"LineWidth", 140, [](auto& n, auto&, auto&, auto&, std::int32_t v) { n.LineWidth = v; }, 0},
      {"CircleParameter", 144, [](auto& n, auto&, auto&, auto&, std::int32_t v) { n.CircleParameter = v; }, 0},
      {"OffsetX", 148, [](auto& n, auto&, auto&, auto&, std::int32_t v) { n.OffsetX = v; }, 0},
      {"OffsetY", 152, [](auto& n, auto&, auto&, auto&, std::int32_t v) { n.OffsetY = v; }, 0},
      {"Resolution", 156, [](auto& n, auto&, auto&, auto&, std::int32_t v) { n.Resolution = v; }, 0},
      {"Reserved1", 160, [](auto& n, auto&, auto&, auto&, std::int32_t v) { n.Reserved1 = v; }, 0},
      {"Reserved2", 164, [](auto& n, auto&, auto&, auto&, std::int32_t v) { n.Reserved2 = v; }, 0},
      {"UseNameEX", 0, [](auto&, auto& x, auto&, auto&, std::int32_t v) { x.UseNameEX = v; }, 1},
      {"ExFontSize", 128, [](auto&, auto& x, auto&, auto&, std::int32_t v) { x.ExFontSize = v; }, 1},
      {"ExTextSpace", 132, [](auto&, auto& x, auto&, auto&, std::int32_t v) { x.ExTextSpace = v; }, 1},
      {"ExOffsetX", 136, [](auto&, auto& x, auto&, auto&, std::int32_t v) { x.ExOffsetX = v; }, 1},
      {"ExOffsetY", 140, [](auto&, auto& x, auto&, auto&, std::int32_t v) { x.ExOffsetY = v; }, 1},
      {"FontSizeU", 164, [](auto&, auto&, auto& d, auto&, std::int32_t v) { d.FontSizeU = v; }, 2},
      {"FontSizeM", 168, [](auto&, auto&, auto& d, auto&, std::int32_t v) { d.FontSizeM = v; }, 2},
      {"FontSizeL", 172, [](auto&, auto&, auto& d, auto&, std::int32_t v) { d.FontSizeL = v; }, 2},
      {"DateStampSize", 176, [](auto&, auto&, auto& d, auto&, std::int32_t v) { d.StampSize = v; }, 2},
      {"DateStampColor", 180, [](auto&, auto&, auto& d, auto&, std::int32_t v) { d.StampColor = v; }, 2},
      {"DateLineWidth", 184, [](auto&, auto&, auto& d, auto&, std::int32_t v) { d.LineWidth = v; }, 2},
      {"SpaceM", 188, [](auto&, auto&, auto& d, auto&, std::int32_t v) { d.SpaceM = v; }, 2},
      {"PositionU", 192, [](auto&, auto&, auto& d, auto&, std::int32_t v) { d.PositionU = v; }, 2},
      {"PositionL", 196, [](auto&, auto&, auto& d, auto&, std::int32_t v) { d.PositionL = v; }, 2},
      {"Years", 200, [](auto&, auto&, auto& d, auto&, std::int32_t v) { d.Years = v; }, 2},
      {"TwinRing", 212, [](auto&, auto&, auto& d, auto&, std::int32_t v) { d.TwinRing = v; }, 2},
      {"DateReserved1", 216, [](auto&, auto&, auto& d, auto&, std::int32_t v) { d.Reserved1 = v; }, 2},
      {"DateReserved2", 220, [](auto&, auto&, auto& d, auto&, std::int32_t v) { d.Reserved2 = v; }, 2},
      {"U_T2Space", 20, [](auto&, auto&, auto&, auto& y, std::int32_t v) { y.U_T2Space = v; }, 3},
      {"L_T2FontSize", 44, [](auto&, auto&, auto&, auto& y, std::int32_t v) { y.L_T2FontSize = v; }, 3},
      {"L_T2Space", 48, [](auto&, auto&, auto&, auto& y, std::int32_t v) { y.L_T2Space = v; }, 3},
      {"L_T3Space", 72, [](auto&, auto&, auto&, auto& y, std::int32_t v) { y.L_T3Space = v; }, 3},
      {"DateNZ", 76, [](auto&, auto&, auto&, auto& y, std::int32_t v) { y.DateNZ = v; }, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Zeroed afresh for each case, so any nonzero byte found below comes from this one setter.
    TNameStamp n{};
    TNameStampEx x{};
    TDateStamp d{};
    TDateStampEx y{};
    // The four bytes of this value are all different and nonzero, so a swapped, shifted or
    // narrowed field can't pass by chance.
    c.set(n, x, d, y, -123456789);
    std::vector<unsigned char> b = c.record == 0 ? Bytes(n) : c.record == 1 ? Bytes(x)
                                 : c.record == 2 ? Bytes(d) : Bytes(y);
    EXPECT_EQ(-123456789, Int32At(b, c.offset));
    EXPECT_EQ(0xEB, b[c.offset]);  // little-endian: low byte first (-123456789 is 0xF8A432EB)
    // Together with the next check this proves the field is exactly four bytes wide: a wider one
    // would spread the sign as FF bytes past offset + 4.
    EXPECT_TRUE(AllZero(b, 0, c.offset));
    EXPECT_TRUE(AllZero(b, c.offset + 4, b.size()));
  }
}

TEST(SealRecords, FieldTextStopsAtTheFieldsEnd) {
  char field[8];
  std::memset(field, 'A', sizeof field);  // no NUL at all
  // With no NUL in the field, the length can come only from the array's size.
  EXPECT_EQ("AAAAAAAA", FieldText(field));
  field[3] = '\0';
  EXPECT_EQ("AAA", FieldText(field));
  field[0] = '\0';
  EXPECT_EQ("", FieldText(field));
}

TEST(SealRecords, SetFieldTextKeepsBytesAfterTheNulAndCharacters) {
  char field[8];
  std::memset(field, 'x', sizeof field);
  SetFieldText(field, "ab");
  // Two text bytes and one NUL are written; the five x bytes after them must survive.
  EXPECT_EQ(0, std::memcmp(field, "ab\0xxxxx", 8));

  // 7 bytes fit; a double-byte character that would cross the limit is left out whole.
  SetFieldText(field, "abcdefgh");
  EXPECT_EQ("abcdefg", FieldText(field));
  SetFieldText(field, "abcdef名");  // 6 + 2 bytes: the character does not fit
  EXPECT_EQ("abcdef", FieldText(field));
  SetFieldText(field, "名字組織");  // 8 bytes: three characters fit
  EXPECT_EQ("名字組", FieldText(field));
  // Three characters fill bytes 0 to 5. The fourth would need bytes 6 and 7, which leaves no room
  // for the NUL, so the NUL goes to 6.
  EXPECT_EQ('\0', field[6]);
}

TEST(SealRecords, NewNameSealValues) {
  TNameStamp n;
  TNameStampEx x;
  // The filler is nonzero, so a byte that SetNewNameStamp leaves unwritten fails one of the zero
  // checks, even where it belongs to no field.
  std::memset(&n, 0x5A, sizeof n);  // whatever was there before is replaced
  std::memset(&x, 0x5A, sizeof x);
  SetNewNameStamp(n, x);
  std::vector<unsigned char> b = Bytes(n);
  EXPECT_EQ(0, std::memcmp(&b[0], "\x96\xbc\0", 3));  // 名
  EXPECT_TRUE(AllZero(b, 3, 20));
  EXPECT_EQ(0, std::memcmp(&b[20], "\x8e\x9a\0", 3));  // 字
  EXPECT_TRUE(AllZero(b, 23, 80));
  EXPECT_EQ(0, std::memcmp(&b[80], "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9\0", 10));  // ＭＳ 明朝
  EXPECT_TRUE(AllZero(b, 90, 120));
  EXPECT_EQ(1, b[120]);
  // These bytes lie between the value at 120 and FontSize at 124. They are saved with the record,
  // so they must be zero too.
  EXPECT_TRUE(AllZero(b, 121, 124));
  EXPECT_EQ(76, n.FontSize);
  EXPECT_EQ(117, n.StampSize);
  EXPECT_EQ(0, n.TextSpace);
  EXPECT_EQ(255, n.StampColor);
  EXPECT_EQ(4, n.LineWidth);
  EXPECT_EQ(100, n.CircleParameter);
  // Covers OffsetX, OffsetY, Resolution and the two reserved fields, five integers of four bytes.
  EXPECT_TRUE(AllZero(b, 148, 168));

  std::vector<unsigned char> e = Bytes(x);
  // Includes UseNameEX at offset 0, so a new seal starts with it at 0.
  EXPECT_TRUE(AllZero(e, 0, 84));
  EXPECT_EQ(0, std::memcmp(&e[84], "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9\0", 10));
  EXPECT_TRUE(AllZero(e, 94, 124));
  EXPECT_EQ(1, e[124]);
  EXPECT_EQ(76, x.ExFontSize);
  EXPECT_TRUE(AllZero(e, 125, 128));
  // Starts after ExFontSize, which holds 76 in bytes 128 to 131, and runs to the end of the block.
  EXPECT_TRUE(AllZero(e, 132, 1144));
}

TEST(SealRecords, NewDateSealValues) {
  TDateStamp d;
  TDateStampEx y;
  std::memset(&d, 0x5A, sizeof d);
  std::memset(&y, 0x5A, sizeof y);
  SetNewDateStamp(d, y);
  std::vector<unsigned char> b = Bytes(d);
  EXPECT_EQ("組織", FieldText(d.Text1));
  // The text takes bytes 0 to 3 and its NUL byte 4, so the rest of the field begins at 5.
  EXPECT_TRUE(AllZero(b, 5, 20));
  EXPECT_EQ("名字", FieldText(d.Text2));
  EXPECT_TRUE(AllZero(b, 25, 40));
  EXPECT_EQ("ＭＳ 明朝", FieldText(d.FontNameU));
  // The length is checked as well because both sides of the comparison above come from the same
  // literal encoding. Four double-byte characters and a one-byte space make 9; the Gothic name has
  // six and a space, 13.
  EXPECT_EQ(9u, FieldText(d.FontNameU).size());
  EXPECT_EQ("ＭＳ ゴシック", FieldText(d.FontNameM));
  EXPECT_EQ(13u, FieldText(d.FontNameM).size());
  EXPECT_EQ("ＭＳ 明朝", FieldText(d.FontNameL));
  EXPECT_TRUE(AllZero(b, 40 + 10, 80));
  EXPECT_TRUE(AllZero(b, 80 + 14, 120));
  EXPECT_TRUE(AllZero(b, 120 + 10, 160));
  EXPECT_EQ(1, d.FontStyleU);
  EXPECT_EQ(1, d.FontStyleM);
  EXPECT_EQ(1, d.FontStyleL);
  // The one byte left between the three style bytes and FontSizeU at 164.
  EXPECT_EQ(0, b[163]);
  EXPECT_EQ(46, d.FontSizeU);
  EXPECT_EQ(36, d.FontSizeM);
  EXPECT_EQ(48, d.FontSizeL);
  EXPECT_EQ(115, d.StampSize);
  EXPECT_EQ(255, d.StampColor);
  EXPECT_EQ(4, d.LineWidth);
  EXPECT_EQ(0, d.SpaceM);
  EXPECT_EQ(2, d.PositionU);
  EXPECT_EQ(-2, d.PositionL);
  EXPECT_TRUE(AllZero(b, 200, 224));  // Years 0, Header empty, TwinRing 0, reserved
  EXPECT_TRUE(AllZero(Bytes(y), 0, 4096));
}

/*
 * Defines the structs that the seal document reads from and writes to disk as raw memory, without
 * a conversion step, and the functions that reach their text fields. Name and date seals each use
 * a main record plus an extension block that follows it in the file. A seal starts either from a
 * file or from the SetNew functions; after that, texts are taken out with FieldText and put back
 * with SetFieldText. Since the structs are the file format, the static_asserts tie each one to its
 * size and offsets at compile time.
 */
#pragma once
// Seal records: the name and date seal records, their fixed text fields and new-seal values.
#include <cstddef>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------------------------
// Seal records. Stored byte for byte in the seal files, so every offset is fixed.
// Texts are NUL-terminated code-page-932 bytes in fixed fields; a field read from a file or the
// registry may lack its NUL, so read them only through FieldText.

enum : std::size_t {
  // For example 168 is four 20-byte texts and a 40-byte font name (120), the style byte with its
  // padding (4) and eleven 4-byte integers (44).
  NameStampSize = 168,
  NameStampExSize = 1144,
  DateStampSize = 224,
  DateStampExSize = 4096,
  // Writing stores the main record and then the extension. Reading insists only on the main part:
  // a name file of 168 to 1311 bytes still loads, with its extension set to zero.
  NameFileSize = NameStampSize + NameStampExSize,   // 1312
  DateFileSize = DateStampSize + DateStampExSize,   // 4320
  // This layout has no extension blocks: the name record comes first and the date record directly
  // after it, and ReadKiruneData takes neither unless both arrive complete.
  KiruneDataSize = NameStampSize + DateStampSize,   // 392
};

// Seal kinds of a window.
enum : int { KindEmpty = 0, KindName = 1, KindDate = 2, KindBitmap = 3 };

struct TNameStamp {
  char Text1[20];
  char Text2[20];
  char Text3[20];
  char Text4[20];
  char FontName[40];
  std::uint8_t FontStyle;  // bit 0 bold, bit 1 italic
  // The style byte ends at offset 121 and the next integer needs a multiple of 4. Naming the three
  // bytes leaves no hidden padding, so the layout does not depend on the packing setting.
  std::uint8_t Padding1[3];
  std::int32_t FontSize;
  std::int32_t StampSize;
  std::int32_t TextSpace;
  std::int32_t StampColor;
  std::int32_t LineWidth;
  std::int32_t CircleParameter;
  std::int32_t OffsetX;
  std::int32_t OffsetY;
  std::int32_t Resolution;
  // Records are read and written whole, so whatever a file holds in the reserved fields is loaded
  // and saved along with the rest.
  std::int32_t Reserved1;
  std::int32_t Reserved2;
};

struct TNameStampEx {
  // It is 0 in a new seal and also after reading a file whose extension is missing or cut short,
  // so the two cases look the same here.
  std::int32_t UseNameEX;
  char ExText1[20];
  char ExText2[20];
  char ExText3[20];
  char ExText4[20];
  char ExFontName[40];
  std::uint8_t ExFontStyle;
  std::uint8_t Padding1[3];
  std::int32_t ExFontSize;
  std::int32_t ExTextSpace;
  std::int32_t ExOffsetX;
  std::int32_t ExOffsetY;
  // Fills the block from offset 144 up to its fixed 1144 bytes.
  std::uint8_t Reserved[1000];
};

struct TDateStamp {
  char Text1[20];
  char Text2[20];
  char FontNameU[40];
  char FontNameM[40];
  char FontNameL[40];
  std::uint8_t FontStyleU;
  std::uint8_t FontStyleM;
  std::uint8_t FontStyleL;
  // Three style bytes from offset 160 leave one byte before FontSizeU at 164.
  std::uint8_t Padding1;
  std::int32_t FontSizeU;
  std::int32_t FontSizeM;
  std::int32_t FontSizeL;
  std::int32_t StampSize;
  std::int32_t StampColor;
  std::int32_t LineWidth;
  std::int32_t SpaceM;
  // The sign counts: a new date seal stores 2 here and -2 in PositionL.
  std::int32_t PositionU;
  std::int32_t PositionL;
  std::int32_t Years;
  // Holds at most seven bytes of text when set through SetFieldText. Its eight bytes also keep the
  // integer after it aligned, at 212.
  char Header[8];
  std::int32_t TwinRing;
  std::int32_t Reserved1;
  std::int32_t Reserved2;
};

// Each text here is 20 bytes long, a multiple of 4, so the integers between them stay aligned
// without padding members.
struct TDateStampEx {
  char Text3[20];
  std::int32_t U_T2Space;
  char Text4[20];
  std::int32_t L_T2FontSize;
  std::int32_t L_T2Space;
  char Text5[20];
  std::int32_t L_T3Space;
  std::int32_t DateNZ;
  std::uint8_t Reserved[4016];
};

// A changed type, order or packing stops the build here instead of shifting the data of existing
// files. Members must also stay plain data, because the records are zeroed with memset and filled
// straight from ReadFile; a std::string or a virtual function would break that.
static_assert(sizeof(TNameStamp) == NameStampSize, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Text1) == 0, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Text2) == 20, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Text3) == 40, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Text4) == 60, "TNameStamp layout");
static_assert(offsetof(TNameStamp, FontName) == 80, "TNameStamp layout");
static_assert(offsetof(TNameStamp, FontStyle) == 120, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Padding1) == 121, "TNameStamp layout");
static_assert(offsetof(TNameStamp, FontSize) == 124, "TNameStamp layout");
static_assert(offsetof(TNameStamp, StampSize) == 128, "TNameStamp layout");
static_assert(offsetof(TNameStamp, TextSpace) == 132, "TNameStamp layout");
static_assert(offsetof(TNameStamp, StampColor) == 136, "TNameStamp layout");
static_assert(offsetof(TNameStamp, LineWidth) == 140, "TNameStamp layout");
static_assert(offsetof(TNameStamp, CircleParameter) == 144, "TNameStamp layout");
static_assert(offsetof(TNameStamp, OffsetX) == 148, "TNameStamp layout");
static_assert(offsetof(TNameStamp, OffsetY) == 152, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Resolution) == 156, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Reserved1) == 160, "TNameStamp layout");
static_assert(offsetof(TNameStamp, Reserved2) == 164, "TNameStamp layout");

static_assert(sizeof(TNameStampEx) == NameStampExSize, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, UseNameEX) == 0, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExText1) == 4, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExText2) == 24, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExText3) == 44, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExText4) == 64, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExFontName) == 84, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExFontStyle) == 124, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, Padding1) == 125, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExFontSize) == 128, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExTextSpace) == 132, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExOffsetX) == 136, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, ExOffsetY) == 140, "TNameStampEx layout");
static_assert(offsetof(TNameStampEx, Reserved) == 144, "TNameStampEx layout");

static_assert(sizeof(TDateStamp) == DateStampSize, "TDateStamp layout");
static_assert(offsetof(TDateStamp, Text1) == 0, "TDateStamp layout");
static_assert(offsetof(TDateStamp, Text2) == 20, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontNameU) == 40, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontNameM) == 80, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontNameL) == 120, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontStyleU) == 160, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontStyleM) == 161, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontStyleL) == 162, "TDateStamp layout");
static_assert(offsetof(TDateStamp, Padding1) == 163, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontSizeU) == 164, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontSizeM) == 168, "TDateStamp layout");
static_assert(offsetof(TDateStamp, FontSizeL) == 172, "TDateStamp layout");
static_assert(offsetof(TDateStamp, StampSize) == 176, "TDateStamp layout");
static_assert(offsetof(TDateStamp, StampColor) == 180, "TDateStamp layout");
static_assert(offsetof(TDateStamp, LineWidth) == 184, "TDateStamp layout");
static_assert(offsetof(TDateStamp, SpaceM) == 188, "TDateStamp layout");
static_assert(offsetof(TDateStamp, PositionU) == 192, "TDateStamp layout");
static_assert(offsetof(TDateStamp, PositionL) == 196, "TDateStamp layout");
static_assert(offsetof(TDateStamp, Years) == 200, "TDateStamp layout");
static_assert(offsetof(TDateStamp, Header) == 204, "TDateStamp layout");
static_assert(offsetof(TDateStamp, TwinRing) == 212, "TDateStamp layout");
static_assert(offsetof(TDateStamp, Reserved1) == 216, "TDateStamp layout");
static_assert(offsetof(TDateStamp, Reserved2) == 220, "TDateStamp layout");

// A field added at the end has to take its bytes from Reserved. One more int32 at offset 80 would
// move Reserved to 84 and cut it to 4012 bytes, leaving the total at 4096 and the earlier offsets
// as they are.
static_assert(sizeof(TDateStampEx) == DateStampExSize, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, Text3) == 0, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, U_T2Space) == 20, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, Text4) == 24, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, L_T2FontSize) == 44, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, L_T2Space) == 48, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, Text5) == 52, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, L_T3Space) == 72, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, DateNZ) == 76, "TDateStampEx layout");
static_assert(offsetof(TDateStampEx, Reserved) == 80, "TDateStampEx layout");

// The text of a fixed field: up to its NUL, or the whole field when it has none.
std::string FieldText(const char* field, std::size_t size);
// The array type supplies the size, so a 20-byte text and a 40-byte font name are each read within
// their own bounds. A plain char pointer does not match this form and needs its size passed.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}
// Stores text and its NUL in a field, cut to size - 1 bytes without splitting a double-byte
// character. The bytes after the NUL keep what they held.
void SetFieldText(char* field, std::size_t size, const std::string& text);
// With the size deduced, a 20-byte field takes up to 19 bytes of text and a 40-byte font name up
// to 39.
template <std::size_t N>
void SetFieldText(char (&field)[N], const std::string& text) {
  SetFieldText(field, N, text);
}

// The values of a new name seal and a new date seal, written over zeroed records.
void SetNewNameStamp(TNameStamp& stamp, TNameStampEx& ex);
// Main record and extension are reset together, so nothing of an earlier seal stays in either. The
// date extension is left entirely zero, just as when a date file ends after its main record.
void SetNewDateStamp(TDateStamp& stamp, TDateStampEx& ex);

// View sizes of the two drawn seal kinds.
enum : int { NameViewSize = 297, DateViewSize = 350 };

/*
 * Converts name and date seals to and from the string values that the companion program keeps in
 * the registry. Everything is stored as text: numbers in decimal, flags as "1" or "0", a font
 * style as two flags, and an empty seal text as "_". Reading goes value by value straight into the
 * seal structures, whereas writing first builds an ordered list of name and text pairs and then
 * stores it. The caller opens the key first, and the value names used for reading and writing must
 * stay the same.
 */
#include "CompanionValues.h"

#include <windows.h>

#include "cl/canvas.h"

// ---------------------------------------------------------------------------------------------
// The companion program's settings

bool OpenKiruneKey(cl::Registry& reg, bool canCreate, const std::string& sub) {
  // Each open is relative to the key before; a failed open leaves the object where it was,
  // so stop at the first failure instead of going on from there.
  reg.CloseKey();
  // The path is walked one key at a time. With canCreate set, missing levels can be created on the
  // way.
  for (const char* part : {"Software", "Pyk", "Kirune"}) {
    if (!reg.OpenKey(part, canCreate)) {
      reg.CloseKey();
      return false;
    }
  }
  // An empty sub stops at the Kirune key itself, with reg left open there.
  if (!sub.empty() && !reg.OpenKey(sub, canCreate)) {
    // Closing here keeps reg from staying on the parent key, where later reads and writes would
    // hit the wrong values.
    reg.CloseKey();
    return false;
  }
  return true;
}

// For callers that cannot go on without the key: failure becomes an exception. The path is put
// together again only for its message, with sub added after a backslash when there is one.
void RequireKiruneKey(cl::Registry& reg, bool canCreate, const std::string& sub) {
  if (OpenKiruneKey(reg, canCreate, sub))
    return;
  std::string path = "Software\\Pyk\\Kirune";
  if (!sub.empty()) path += "\\" + sub;
  throw cl::RegistryError("Failed to open key '" + path + "'", ERROR_CANTOPEN);
}

// Reads a leading number and ignores what follows it: " -12px" gives -12. Text without digits at
// that place, such as "" or "abc", gives 0, so the result alone does not tell a stored 0 from
// unusable text.
std::int32_t KiruneNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  // The index moves on only when a sign was found. A second sign is not a digit and ends the
  // number, so "--5" gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  // The negative range reaches one further, to 2147483648, which does not fit in 32 bits; the sum
  // is therefore kept in 64 bits.
  const std::int64_t limit = negative ? -std::int64_t(INT32_MIN) : INT32_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Because value never stays above the limit, the next multiplication by ten cannot overflow:
    // "99999999999" ends as 2147483647, and the same digits with a minus as -2147483648.
    if (value > limit) value = limit;  // held at the limit, digits keep coming
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

namespace {

// The encodings of the value kinds, as written.
std::string MarkedText(const std::string& text) { return text.empty() ? std::string("_") : text; }
std::string FlagText(bool set) { return set ? "1" : "0"; }
// The Bold and Italic values of a style set, or none for a set with another member.
bool StyleFlags(std::uint8_t set, bool& bold, bool& italic) {
  // On false the two outputs are not set, so callers must return without using them.
  if (set & ~(cl::FontBold | cl::FontItalic)) return false;
  bold = (set & cl::FontBold) != 0;
  italic = (set & cl::FontItalic) != 0;
  return true;
}

}  // namespace

std::string ReadKiruneText(cl::Registry& reg, const std::string& name) { return reg.ReadString(name); }

// Undoes MarkedText: a lone "_" stands for an empty text. Longer texts that contain an underscore,
// such as "a_b", pass unchanged.
std::string ReadKiruneMarkedText(cl::Registry& reg, const std::string& name) {
  std::string text = reg.ReadString(name);
  return text == "_" ? std::string() : text;
}

std::int32_t ReadKiruneNumber(cl::Registry& reg, const std::string& name) {
  return KiruneNumber(reg.ReadString(name));
}

// The comparison is exact: "0", an empty text and even "01" all count as not set.
bool ReadKiruneFlag(cl::Registry& reg, const std::string& name) { return reg.ReadString(name) == "1"; }

// Builds the set from two separate flags, so a style read here holds bold and italic at most.
std::uint8_t ReadKiruneStyle(cl::Registry& reg, const std::string& bold, const std::string& italic) {
  const bool b = ReadKiruneFlag(reg, bold);
  const bool i = ReadKiruneFlag(reg, italic);
  return static_cast<std::uint8_t>((b ? cl::FontBold : 0) | (i ? cl::FontItalic : 0));
}

void WriteKiruneText(cl::Registry& reg, const std::string& name, const std::string& text) {
  reg.WriteString(name, text);
}

void WriteKiruneMarkedText(cl::Registry& reg, const std::string& name, const std::string& text) {
  reg.WriteString(name, MarkedText(text));
}

// The decimal text is read back to the same value by KiruneNumber over the whole 32-bit range,
// negative values included.
void WriteKiruneNumber(cl::Registry& reg, const std::string& name, std::int32_t value) {
  reg.WriteString(name, std::to_string(value));
}

void WriteKiruneFlag(cl::Registry& reg, const std::string& name, bool set) { reg.WriteString(name, FlagText(set)); }

// A set with any other member writes neither value, so the flags already in the registry stay as
// they were.
void WriteKiruneStyle(cl::Registry& reg, const std::string& bold, const std::string& italic, std::uint8_t set) {
  bool b, i;
  if (!StyleFlags(set, b, i)) return;  // underline or strike-out: none of the four
  WriteKiruneFlag(reg, bold, b);
  WriteKiruneFlag(reg, italic, i);
}

// The key of the name seal must be open already. Numbers are taken over without a range check, and
// one that cannot be read becomes 0. A new field needs its value name both here and in
// NameStampValues, or it will not survive a save and reload.
void ReadNameStampValues(cl::Registry& reg, TNameStamp& s, TNameStampEx& e) {
  SetFieldText(s.Text1, ReadKiruneMarkedText(reg, "Text1"));
  SetFieldText(s.Text2, ReadKiruneMarkedText(reg, "Text2"));
  SetFieldText(s.Text3, ReadKiruneMarkedText(reg, "Text3"));
  SetFieldText(s.Text4, ReadKiruneMarkedText(reg, "Text4"));
  // Font names are read without the "_" mark, matching AddText on the writing side.
  SetFieldText(s.FontName, ReadKiruneText(reg, "FontName"));
  s.FontSize = ReadKiruneNumber(reg, "FontSize");
  s.StampSize = ReadKiruneNumber(reg, "StampSize");
  s.TextSpace = ReadKiruneNumber(reg, "TextSpace");
  s.StampColor = ReadKiruneNumber(reg, "StampColor");
  s.LineWidth = ReadKiruneNumber(reg, "LineWidth");
  s.CircleParameter = ReadKiruneNumber(reg, "CircleParameter");
  s.OffsetX = ReadKiruneNumber(reg, "OffsetX");
  s.OffsetY = ReadKiruneNumber(reg, "OffsetY");
  s.Resolution = ReadKiruneNumber(reg, "Resolution");
  s.FontStyle = ReadKiruneStyle(reg, "FontStyleBold", "FontStyleItalic");
  e.UseNameEX = ReadKiruneNumber(reg, "UseNameEX");
  SetFieldText(e.ExText1, ReadKiruneMarkedText(reg, "ExText1"));
  SetFieldText(e.ExText2, ReadKiruneMarkedText(reg, "ExText2"));
  SetFieldText(e.ExText3, ReadKiruneMarkedText(reg, "ExText3"));
  SetFieldText(e.ExText4, ReadKiruneMarkedText(reg, "ExText4"));
  SetFieldText(e.ExFontName, ReadKiruneText(reg, "ExFontName"));
  e.ExFontSize = ReadKiruneNumber(reg, "ExFontSize");
  e.ExTextSpace = ReadKiruneNumber(reg, "ExTextSpace");
  e.ExOffsetX = ReadKiruneNumber(reg, "ExOffsetX");
  e.ExOffsetY = ReadKiruneNumber(reg, "ExOffsetY");
  e.ExFontStyle = ReadKiruneStyle(reg, "ExFontStyleBold", "ExFontStyleItalic");
}

namespace {

// A value of the date seal's extension block that may be missing: an empty one gets its
// default written first.
void EnsureKiruneValue(cl::Registry& reg, const char* name, const char* fallback) {
  // Writes to the registry while reading, so the key needs write access whenever one of these
  // values is empty.
  if (ReadKiruneText(reg, name).empty()) WriteKiruneText(reg, name, fallback);
}

}  // namespace

// The values up to the font styles are read as they are found. Those of the extension block are
// first completed with defaults, so a key written without them gains them on its first read.
void ReadDateStampValues(cl::Registry& reg, TDateStamp& s, TDateStampEx& e) {
  SetFieldText(s.Text1, ReadKiruneMarkedText(reg, "Text1"));
  SetFieldText(s.Text2, ReadKiruneMarkedText(reg, "Text2"));
  SetFieldText(s.FontNameU, ReadKiruneText(reg, "FontNameU"));
  SetFieldText(s.FontNameM, ReadKiruneText(reg, "FontNameM"));
  SetFieldText(s.FontNameL, ReadKiruneText(reg, "FontNameL"));
  s.FontSizeU = ReadKiruneNumber(reg, "FontSizeU");
  s.FontSizeM = ReadKiruneNumber(reg, "FontSizeM");
  s.FontSizeL = ReadKiruneNumber(reg, "FontSizeL");
  s.StampSize = ReadKiruneNumber(reg, "StampSize");
  s.StampColor = ReadKiruneNumber(reg, "StampColor");
  s.LineWidth = ReadKiruneNumber(reg, "LineWidth");
  s.SpaceM = ReadKiruneNumber(reg, "SpaceM");
  s.PositionU = ReadKiruneNumber(reg, "PositionU");
  s.PositionL = ReadKiruneNumber(reg, "PositionL");
  s.Years = ReadKiruneNumber(reg, "Years");
  SetFieldText(s.Header, ReadKiruneText(reg, "Header"));
  s.TwinRing = ReadKiruneNumber(reg, "TwinRing");
  s.FontStyleU = ReadKiruneStyle(reg, "FontStyleUBold", "FontStyleUItalic");
  s.FontStyleM = ReadKiruneStyle(reg, "FontStyleMBold", "FontStyleMItalic");
  s.FontStyleL = ReadKiruneStyle(reg, "FontStyleLBold", "FontStyleLItalic");
  // The default for a text is the mark for empty, not an empty string: "_" reads back as no text,
  // and the next call finds a value and writes nothing.
  EnsureKiruneValue(reg, "Text3", "_");
  SetFieldText(e.Text3, ReadKiruneMarkedText(reg, "Text3"));
  EnsureKiruneValue(reg, "Text4", "_");
  SetFieldText(e.Text4, ReadKiruneMarkedText(reg, "Text4"));
  // Numeric defaults are "0", the number an empty value would have given anyway; writing it puts
  // the value in place for later readers.
  EnsureKiruneValue(reg, "U_T2Space", "0");
  e.U_T2Space = ReadKiruneNumber(reg, "U_T2Space");
  EnsureKiruneValue(reg, "L_T2FontSize", "0");
  e.L_T2FontSize = ReadKiruneNumber(reg, "L_T2FontSize");
  EnsureKiruneValue(reg, "L_T2Space", "0");
  e.L_T2Space = ReadKiruneNumber(reg, "L_T2Space");
  EnsureKiruneValue(reg, "Text5", "_");
  SetFieldText(e.Text5, ReadKiruneMarkedText(reg, "Text5"));
  EnsureKiruneValue(reg, "L_T3Space", "0");
  e.L_T3Space = ReadKiruneNumber(reg, "L_T3Space");
  EnsureKiruneValue(reg, "DateNZ", "0");
  // Kept as a number here, although DateStampValues writes it back as a flag.
  e.DateNZ = ReadKiruneNumber(reg, "DateNZ");
}

namespace {

void AddText(KiruneValues& v, const char* name, const std::string& text) { v.emplace_back(name, text); }
void AddMarkedText(KiruneValues& v, const char* name, const std::string& text) { v.emplace_back(name, MarkedText(text)); }
void AddNumber(KiruneValues& v, const char* name, std::int32_t value) { v.emplace_back(name, std::to_string(value)); }
void AddFlag(KiruneValues& v, const char* name, bool set) { v.emplace_back(name, FlagText(set)); }
// Adds two entries or none. A style that cannot be expressed is missing from the list, so storing
// the list leaves its old flags in place.
void AddStyle(KiruneValues& v, const char* bold, const char* italic, std::uint8_t set) {
  bool b, i;
  if (!StyleFlags(set, b, i)) return;
  AddFlag(v, bold, b);
  AddFlag(v, italic, i);
}

// Stores the pairs in list order. There is no rollback: if a write throws, the values before it
// have been changed and those after it have not.
void WriteValues(cl::Registry& reg, const KiruneValues& values) {
  for (const auto& value : values) reg.WriteString(value.first, value.second);
}

}  // namespace

// Builds the list without touching the registry. It has 28 entries when both styles can be
// expressed as bold and italic, and two fewer for each style that cannot, so entries should be
// found by name and not by position.
KiruneValues NameStampValues(const TNameStamp& s, const TNameStampEx& e) {
  KiruneValues v;
  AddMarkedText(v, "Text1", FieldText(s.Text1));
  AddMarkedText(v, "Text2", FieldText(s.Text2));
  AddMarkedText(v, "Text3", FieldText(s.Text3));
  AddMarkedText(v, "Text4", FieldText(s.Text4));
  // An empty font name is stored as an empty string, because a "_" here would be read back as the
  // name of a font.
  AddText(v, "FontName", FieldText(s.FontName));
  AddNumber(v, "FontSize", s.FontSize);
  AddNumber(v, "StampSize", s.StampSize);
  AddNumber(v, "TextSpace", s.TextSpace);
  // The colour goes out as a signed decimal number like the sizes, not in hexadecimal.
  AddNumber(v, "StampColor", s.StampColor);
  AddNumber(v, "LineWidth", s.LineWidth);
  AddNumber(v, "CircleParameter", s.CircleParameter);
  AddNumber(v, "OffsetX", s.OffsetX);
  AddNumber(v, "OffsetY", s.OffsetY);
  AddNumber(v, "Resolution", s.Resolution);
  AddStyle(v, "FontStyleBold", "FontStyleItalic", s.FontStyle);
  AddNumber(v, "UseNameEX", e.UseNameEX);
  AddMarkedText(v, "ExText1", FieldText(e.ExText1));
  AddMarkedText(v, "ExText2", FieldText(e.ExText2));
  AddMarkedText(v, "ExText3", FieldText(e.ExText3));
  AddMarkedText(v, "ExText4", FieldText(e.ExText4));
  AddText(v, "ExFontName", FieldText(e.ExFontName));
  AddNumber(v, "ExFontSize", e.ExFontSize);
  AddNumber(v, "ExTextSpace", e.ExTextSpace);
  AddNumber(v, "ExOffsetX", e.ExOffsetX);
  AddNumber(v, "ExOffsetY", e.ExOffsetY);
  AddStyle(v, "ExFontStyleBold", "ExFontStyleItalic", e.ExFontStyle);
  return v;
}

// The counterpart of ReadDateStampValues, again without registry access. The extension values are
// part of the same list, so a stored seal needs none of the defaults that reading would add.
KiruneValues DateStampValues(const TDateStamp& s, const TDateStampEx& e) {
  KiruneValues v;
  AddMarkedText(v, "Text1", FieldText(s.Text1));
  AddMarkedText(v, "Text2", FieldText(s.Text2));
  AddText(v, "FontNameU", FieldText(s.FontNameU));
  AddText(v, "FontNameM", FieldText(s.FontNameM));
  AddText(v, "FontNameL", FieldText(s.FontNameL));
  AddNumber(v, "FontSizeU", s.FontSizeU);
  AddNumber(v, "FontSizeM", s.FontSizeM);
  AddNumber(v, "FontSizeL", s.FontSizeL);
  AddNumber(v, "StampSize", s.StampSize);
  AddNumber(v, "StampColor", s.StampColor);
  AddNumber(v, "LineWidth", s.LineWidth);
  AddNumber(v, "SpaceM", s.SpaceM);
  AddNumber(v, "PositionU", s.PositionU);
  AddNumber(v, "PositionL", s.PositionL);
  AddNumber(v, "Years", s.Years);
  AddNumber(v, "TwinRing", s.TwinRing);  // before Header, unlike the reading order
  AddText(v, "Header", FieldText(s.Header));
  AddStyle(v, "FontStyleUBold", "FontStyleUItalic", s.FontStyleU);
  AddStyle(v, "FontStyleMBold", "FontStyleMItalic", s.FontStyleM);
  AddStyle(v, "FontStyleLBold", "FontStyleLItalic", s.FontStyleL);
  // An empty text becomes "_" here, which EnsureKiruneValue sees as present when the seal is read
  // again.
  AddMarkedText(v, "Text3", FieldText(e.Text3));
  AddMarkedText(v, "Text4", FieldText(e.Text4));
  AddNumber(v, "U_T2Space", e.U_T2Space);
  AddNumber(v, "L_T2FontSize", e.L_T2FontSize);
  AddNumber(v, "L_T2Space", e.L_T2Space);
  AddMarkedText(v, "Text5", FieldText(e.Text5));
  AddNumber(v, "L_T3Space", e.L_T3Space);
  // Any value other than zero is stored as "1": a DateNZ of 5 comes back as 1.
  AddFlag(v, "DateNZ", e.DateNZ != 0);
  return v;
}

// The key must be open for writing. All values are encoded before the first one is stored.
void WriteNameStampValues(cl::Registry& reg, const TNameStamp& s, const TNameStampEx& e) {
  WriteValues(reg, NameStampValues(s, e));
}

void WriteDateStampValues(cl::Registry& reg, const TDateStamp& s, const TDateStampEx& e) {
  WriteValues(reg, DateStampValues(s, e));
}

/*
 * Converts between std::string and the records' fixed char arrays, and gives a record pair the
 * starting values of a new seal. The two fill functions zero both records first, so a field they
 * do not name afterwards is empty or 0. Their texts go through SetFieldText, which bounds them to
 * the field.
 */
#include "SealRecords.h"

#include <cstring>

#include <windows.h>

#include "cl/canvas.h"

namespace {

const char kMincho[] = "ＭＳ 明朝";
const char kGothic[] = "ＭＳ ゴシック";

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fields and defaults

std::string FieldText(const char* field, std::size_t size) {
  std::size_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  return std::string(field, n);
}

void SetFieldText(char* field, std::size_t size, const std::string& text) {
  if (size == 0) return;
  std::size_t n = 0;
  while (n < text.size() && text[n] != '\0') {
    std::size_t step = ::IsDBCSLeadByte(static_cast<unsigned char>(text[n])) && n + 1 < text.size() ? 2 : 1;
    // One byte stays free for the NUL. In a 20-byte field nine double-byte characters fill 18
    // bytes; a tenth would need 20 of the 19 usable, so it is dropped whole.
    if (n + step > size - 1) break;
    n += step;
  }
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

void SetNewNameStamp(TNameStamp& stamp, TNameStampEx& ex) {
  // Clears padding and reserved bytes too, which matters because the file writers store the whole
  // struct.
  std::memset(&stamp, 0, sizeof stamp);
  std::memset(&ex, 0, sizeof ex);
  SetFieldText(stamp.Text1, "名");
  SetFieldText(stamp.Text2, "字");
  SetFieldText(stamp.FontName, kMincho);
  stamp.FontStyle = cl::FontBold;
  stamp.FontSize = 76;
  stamp.StampSize = 117;
  stamp.TextSpace = 0;
  stamp.StampColor = 0x0000FF;
  stamp.LineWidth = 4;
  stamp.CircleParameter = 100;
  ex.UseNameEX = 0;
  SetFieldText(ex.ExFontName, kMincho);
  ex.ExFontStyle = cl::FontBold;
  ex.ExFontSize = 76;
}

void SetNewDateStamp(TDateStamp& stamp, TDateStampEx& ex) {
  std::memset(&stamp, 0, sizeof stamp);
  std::memset(&ex, 0, sizeof ex);
  SetFieldText(stamp.Text1, "組織");
  SetFieldText(stamp.Text2, "名字");
  SetFieldText(stamp.FontNameU, kMincho);
  SetFieldText(stamp.FontNameM, kGothic);
  SetFieldText(stamp.FontNameL, kMincho);
  stamp.FontStyleU = stamp.FontStyleM = stamp.FontStyleL = cl::FontBold;
  stamp.FontSizeU = 46;
  stamp.FontSizeM = 36;
  stamp.FontSizeL = 48;
  stamp.StampSize = 115;
  stamp.StampColor = 0x0000FF;
  stamp.LineWidth = 4;
  stamp.SpaceM = 0;
  stamp.PositionU = 2;
  stamp.PositionL = -2;
  stamp.Years = 0;
  stamp.TwinRing = 0;
}

/*
 * Slices, joins, maps and parses byte strings. The three slice functions share one clamping
 * helper, so out-of-range positions give a shorter or empty text and never an exception. Number
 * parsing has two stages: SignedDigits checks the form and saturates the magnitude, then
 * DecimalInt applies the digit and 32-bit limits.
 */
#include <windows.h>

#include "uStrOp.h"

#include <vector>

#include "MBUtils.h"

namespace {

// One copy operation with the clamping rules every slice shares.
std::string Copy(const std::string& s, int start, int count) {
  if (s.empty() || count < 0) return std::string();
  if (start < 1) start = 1;
  if (size_t(start) > s.size()) return std::string();
  return s.substr(size_t(start) - 1, size_t(count));
}

}  // namespace

std::string LeftStr(const std::string& s, int count) { return Copy(s, 1, count); }

// A count beyond the length gives a start below 1, which Copy raises to 1: three bytes and count 5
// give start -1 and so the whole text.
std::string RightStr(const std::string& s, int count) { return Copy(s, int(s.size()) - count + 1, count); }

std::string MidStr(const std::string& s, int start) { return Copy(s, start, int(s.size())); }

std::string AddPathDelim(const std::string& path, const std::string& side) {
  if (side.empty()) return path;
  // The first byte always starts a character, so a "\" there is one of its own.
  if (side[0] == 'T' && (path.empty() || path[0] != '\\')) return "\\" + path;
  if (side[0] == 'B' && !EndsWithPathDelim(path)) return path + "\\";
  return path;
}

std::string DelPathDelim(const std::string& path, const std::string& side) {
  if (side.empty()) return path;
  if (side[0] == 'T' && !path.empty() && path[0] == '\\') return path.substr(1);
  if (side[0] == 'B' && EndsWithPathDelim(path)) return path.substr(0, path.size() - 1);
  return path;
}

std::string MapString(const std::string& s, unsigned flags) {
  int n = ::LCMapStringA(LOCALE_SYSTEM_DEFAULT, flags, s.data(), int(s.size()), nullptr, 0);
  if (n <= 0) return s;
  // The spare zero byte ends the text for the conversion below, which stops at the first zero
  // byte.
  std::vector<char> buffer(size_t(n) + 1, '\0');
  if (::LCMapStringA(LOCALE_SYSTEM_DEFAULT, flags, s.data(), int(s.size()), buffer.data(), n) == 0)
    return s;
  return std::string(buffer.data());
}

std::string GetToken(const std::string& s, const std::string& delimiter, int n) {
  int field = 1;
  std::string result;
  for (char c : s) {
    // With a delimiter that is not exactly one byte nothing splits, so field 1 is the whole text
    // and the others are empty.
    if (delimiter.size() == 1 && c == delimiter[0])
      ++field;
    else if (field == n)
      result += c;
  }
  return result;
}

bool SignedDigits(const std::string& text, bool& negative, unsigned long long& magnitude, size_t& digits) {
  const unsigned long long cap = 1000000000000000000ull;  // so that the magnitude cannot wrap
  size_t i = 0;
  negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  magnitude = 0;
  digits = text.size() - i;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    // Below the cap, one more step gives at most 10^19 - 1, which fits into 64 bits; from the cap
    // on the value sticks.
    magnitude = magnitude < cap ? magnitude * 10 + unsigned(text[i] - '0') : cap;
  }
  if (magnitude > cap) magnitude = cap;
  return true;
}

bool DecimalInt(const std::string& text, int& value, size_t maxDigits) {
  bool negative = false;
  unsigned long long magnitude = 0;
  size_t digits = 0;
  if (!SignedDigits(text, negative, magnitude, digits) || digits > maxDigits) return false;
  if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return false;
  // Negating as unsigned lets 2147483648 become the lowest int without signed overflow.
  value = negative ? int(0u - unsigned(magnitude)) : int(magnitude);
  return true;
}

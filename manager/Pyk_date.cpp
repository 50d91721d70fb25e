/*
 * Converts between day numbers and date texts. DayToText breaks a number down through DayToYear
 * and then DayToMonth, each of which replaces its day argument with the remainder that the next
 * step needs. TextToDay goes the other way, on the fields that ParseDate splits off. HeiseiMode
 * steers both directions and must be set before a conversion, while NoZeroPad affects only the
 * output. SetToday passes the current date through both directions to fill DayNumber and DateText.
 */
#include "Pyk_date.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Days before each month, common and leap years.
const int kDaysBefore[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

const int kDaysIn400Years = 146097;
const int kMaxField = 19;  // bytes of one field of a date text

// C++ division truncates towards zero, so -1 / 4 gives 0; this rounds down to -1, which
// LeapsBefore needs for years before 1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Leap years from year 1 up to year - 1 (proleptic Gregorian, any year).
std::int64_t LeapsBefore(std::int64_t year) {
  std::int64_t y = year - 1;
  return FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400);
}

int ClampInt(std::int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Decimal value the way atol reads it: leading blanks, a sign, digits up to the first other
// byte, 0 without digits. Saturates instead of overflowing.
std::int64_t ReadNumber(const char* s) {
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\v' || *s == '\f' || *s == '\r') ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  std::int64_t v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    if (v < std::numeric_limits<std::int64_t>::max() / 10 - 10) v = v * 10 + (*s - '0');
  }
  return negative ? -v : v;
}

}  // namespace

TPyk_Date::DateSource TPyk_Date::LocalDate = &TPyk_Date::SystemLocalDate;

SYSTEMTIME TPyk_Date::SystemLocalDate() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return now;
}

TPyk_Date::TPyk_Date() : DayNumber(0), HeiseiMode(0), NoZeroPad(0) {
  std::memset(DateText, 0, sizeof DateText);
}

bool TPyk_Date::IsLeapYear(int year) const {
  if (year % 4 != 0) return false;
  if (year % 100 != 0) return true;
  return year % 400 == 0;
}

// Each threshold is the day number of 1 January of its year, and the subtraction leaves 1 for that
// day: 43830 gives 2020, day 1. Lower numbers, zero and negatives included, start from 1900.
int TPyk_Date::DayToYear(int& day) const {
  int n = day;
  int year;
  if (n >= 47483) {
    year = 2030;
    n -= 47482;
  } else if (n >= 43830) {
    year = 2020;
    n -= 43829;
  } else if (n >= 40178) {
    year = 2010;
    n -= 40177;
  } else if (n >= 36525) {
    year = 2000;
    n -= 36524;
  } else if (n >= 32873) {
    year = 1990;
    n -= 32872;
  } else {
    year = 1900;
  }
  // Whole 400-year cycles first: the year-by-year walk below would pass them all.
  while (n > kDaysIn400Years + 366) {
    n -= kDaysIn400Years;
    year += 400;
  }
  while (n != 0) {
    if (IsLeapYear(year) ? n < 367 : n < 366) break;
    n -= IsLeapYear(year) ? 366 : 365;
    ++year;
  }
  day = n;
  return year;
}

// Scans down from December for the first month that starts before the day. Day 60 is 1 March in a
// common year (60 > 59) but 29 February in a leap year, where the table holds 60.
int TPyk_Date::DayToMonth(int& day, int year) const {
  const int* before = kDaysBefore[IsLeapYear(year) ? 1 : 0];
  int month = 1;
  for (int m = 12; m >= 2; --m) {
    if (day > before[m - 1]) {
      month = m;
      break;
    }
  }
  day -= before[month - 1];
  return month;
}

int TPyk_Date::DayToText(char* text, int day) const {
  int n = day;
  int year = DayToYear(n);
  int month = DayToMonth(n, year);
  if (HeiseiMode != 0) year -= 1988;
  const char* format;
  if (HeiseiMode == 0)
    format = NoZeroPad == 0 ? "%4.4d.%2.2d.%2.2d" : "%4.4d.%d.%d";
  else
    format = NoZeroPad == 0 ? "%2.2d.%2.2d.%2.2d" : "%2.2d.%d.%d";
  int length = std::snprintf(text, 20, format, year, month, n);
  if (length < 0) {
    text[0] = '\0';
    return 0;
  }
  // snprintf returns the length the full text would have had, so a cut text is reported as the 19
  // bytes really stored.
  return length < 20 ? length : 19;
}

bool TPyk_Date::ParseDate(const char* text, int& year, int& month, int& day) const {
  char fields[3][kMaxField + 1] = {};
  int lengths[3] = {0, 0, 0};
  int separators = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '/' || *p == '.' || *p == '-') {
      if (separators == 2) return false;
      ++separators;
      continue;
    }
    // A field longer than a field can hold makes the text invalid.
    if (lengths[separators] == kMaxField) return false;
    fields[separators][lengths[separators]++] = *p;
  }
  if (separators != 2) return false;

  // An empty field reads as 0. Outside Heisei mode, 80 to 99 mean 1980 to 1999, smaller years
  // count from 2000, and 100 or more stay as written.
  std::int64_t y = ReadNumber(fields[0]);
  if (HeiseiMode != 0)
    y += 1988;
  else if (y >= 80 && y <= 99)
    y += 1900;
  else if (y < 80)
    y += 2000;
  year = ClampInt(y);
  month = ClampInt(ReadNumber(fields[1]));
  day = ClampInt(ReadNumber(fields[2]));
  return true;
}

// 2024/03/01 gives 43829 up to the end of 2020's predecessor, 1461 for 2020 to 2023, 60 for
// January and February, and 1: 45351. The day is not checked against its month, so 2024/02/31
// counts as 2 March.
int TPyk_Date::TextToDay(const char* text) const {
  int y, m, d;
  if (!ParseDate(text, y, m, d)) return 0;
  std::int64_t base, days;
  if (y > 2030) {
    base = 2030;
    days = 47482;
  } else if (y > 2020) {
    base = 2020;
    days = 43829;
  } else if (y > 2010) {
    base = 2010;
    days = 40177;
  } else if (y > 2000) {
    base = 2000;
    days = 36524;
  } else if (y > 1990) {
    base = 1990;
    days = 32872;
  } else {
    base = 1900;
    days = 0;
  }
  // The years from the base up to y - 1, counted at once.
  if (y > base) days += (y - base) * 365 + LeapsBefore(y) - LeapsBefore(base);
  if (m >= 2 && m <= 12) days += kDaysBefore[IsLeapYear(y) ? 1 : 0][m - 1];
  days += d;
  // A day number beyond the range of the field cannot be given.
  if (days > std::numeric_limits<std::int32_t>::max() || days < std::numeric_limits<std::int32_t>::min())
    return 0;
  return static_cast<int>(days);
}

bool TPyk_Date::SetToday() {
  int heisei = HeiseiMode;
  SYSTEMTIME now = LocalDate();
  char text[32];
  std::snprintf(text, sizeof text, "00%2.2d/%2.2d/%2.2d", now.wYear % 100, now.wMonth, now.wDay);
  // The text holds a two-digit western year, to which Heisei mode would add 1988, so the mode is
  // off for the parsing and restored before DayToText formats the result.
  HeiseiMode = 0;
  DayNumber = TextToDay(text);
  HeiseiMode = heisei;
  if (DayNumber == 0) return false;
  DayToText(DateText, DayNumber);
  return true;
}

#pragma once
// Date text of a date seal: day numbers from 1 January 1900 (day 1), Y.M.D texts with a
// four-digit western year or a two-digit Heisei year, with or without leading zeros.
#include <windows.h>

#include <cstdint>

class TPyk_Date {
 public:
  TPyk_Date();

  char DateText[20];        // last text written by SetToday
  std::int32_t DayNumber;   // day of that text; 0 = none
  std::int32_t HeiseiMode;  // nonzero: years are Heisei years (western year - 1988)
  std::int32_t NoZeroPad;   // nonzero: month and day without leading zeros

  bool IsLeapYear(int year) const;
  // day: a day number in, the day of its year out. Returns the year.
  int DayToYear(int& day) const;
  // day: the day of the year in, the day of its month out. Returns the month.
  int DayToMonth(int& day, int year) const;
  // Writes the date text of a day number into text (at least 20 bytes); returns its length.
  int DayToText(char* text, int day) const;
  // Splits "Y/M/D" (separators "/", "." or "-"); true only with exactly three fields.
  bool ParseDate(const char* text, int& year, int& month, int& day) const;
  // The day number of a "Y/M/D" text, 0 when it cannot be parsed.
  int TextToDay(const char* text) const;
  // DayNumber and DateText from today's local date; false when no day number results.
  bool SetToday();

  // Where today's date comes from: the local time of the computer; tests put a fixed date.
  using DateSource = SYSTEMTIME (*)();
  static DateSource LocalDate;
  static SYSTEMTIME SystemLocalDate();
};

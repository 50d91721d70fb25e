#pragma once
// Puts a fixed "today" behind the date class for the lifetime of the object.
#include <windows.h>

#include "Pyk_date.h"

class FixedDate {
 public:
  FixedDate(int year, int month, int day) : previous_(TPyk_Date::LocalDate) {
    Today() = SYSTEMTIME{};
    Today().wYear = static_cast<WORD>(year);
    Today().wMonth = static_cast<WORD>(month);
    Today().wDay = static_cast<WORD>(day);
    Today().wDayOfWeek = 0;
    TPyk_Date::LocalDate = [] { return Today(); };
  }
  ~FixedDate() { TPyk_Date::LocalDate = previous_; }
  FixedDate(const FixedDate&) = delete;
  FixedDate& operator=(const FixedDate&) = delete;

 private:
  static SYSTEMTIME& Today() {
    static SYSTEMTIME today{};
    return today;
  }
  TPyk_Date::DateSource previous_;
};

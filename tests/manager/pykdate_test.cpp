// The date text class.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "Pyk_date.h"
#include "fixed_date.h"

// Zero day number and empty text are the state before any date is set. Zero is also what TextToDay
// returns for a text it can't read, so it stands for no date.
TEST(PykDate, StartsEmpty) {
  TPyk_Date d;
  EXPECT_EQ(0, d.DayNumber);
  EXPECT_EQ(0, d.HeiseiMode);
  EXPECT_EQ(0, d.NoZeroPad);
  EXPECT_EQ('\0', d.DateText[0]);
  EXPECT_EQ(20u, sizeof d.DateText);
}

TEST(PykDate, LeapYears) {
  TPyk_Date d;
  // The Gregorian rule is checked beyond the range dates normally use: 1900 divides by 100 but not
  // 400 and isn't leap, 2000 divides by 400 and is. Years 0 and -4 count as leap because their
  // remainders by 4 and 400, or by 4 alone, are zero.
  const struct { int year; bool leap; } cases[] = {
      {1900, false}, {2000, true}, {2024, true}, {2023, false}, {2100, false}, {2400, true},
      {1996, true},  {1999, false}, {0, true},   {-4, true},    {-1, false},   {1800, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.leap, d.IsLeapYear(c.year)) << c.year;
}

TEST(PykDate, DayNumbersToYearAndDayOfYear) {
  TPyk_Date d;
  // Day 1 is 1900-01-01, and 1900 has 365 days, so 366 is the first day of 1901. Up to the end of
  // 1999 there are 100 * 365 + 24 = 36524 days, which makes 36525 the first day of 2000. Zero and
  // negative numbers stay in 1900 unchanged.
  const struct { int day, year, dayOfYear; } cases[] = {
      {1, 1900, 1},        {365, 1900, 365},    {366, 1901, 1},      {32872, 1989, 365},
      {32873, 1990, 1},    {36524, 1999, 365},  {36525, 2000, 1},    {36890, 2000, 366},
      {36891, 2001, 1},    {40178, 2010, 1},    {43830, 2020, 1},    {45418, 2024, 128},
      {47483, 2030, 1},    {65744, 2079, 365},  {0, 1900, 0},        {-5, 1900, -5},
  };
  for (const auto& c : cases) {
    // DayToYear overwrites its argument with the day of the year, so it gets a copy and the
    // table's value stays available for the messages.
    int n = c.day;
    EXPECT_EQ(c.year, d.DayToYear(n)) << c.day;
    EXPECT_EQ(c.dayOfYear, n) << c.day;
  }
}

TEST(PykDate, DayOfYearToMonth) {
  TPyk_Date d;
  // The day of the year is reduced in place to the day of the month. In leap year 2024, 128 - (31
  // + 29 + 31 + 30) = 7, so May 7. Month 12 takes whatever is left: 400 - 334 = 66. Numbers below
  // 1 stay in January as they are.
  const struct { int dayOfYear, year, month, day; } cases[] = {
      {1, 2023, 1, 1},    {31, 2023, 1, 31},  {32, 2023, 2, 1},   {59, 2023, 2, 28},
      {60, 2023, 3, 1},   {60, 2024, 2, 29},  {61, 2024, 3, 1},   {128, 2024, 5, 7},
      {334, 2023, 11, 30}, {335, 2023, 12, 1}, {365, 2023, 12, 31}, {366, 2024, 12, 31},
      {0, 2023, 1, 0},    {-3, 2023, 1, -3},  {400, 2023, 12, 66},
  };
  for (const auto& c : cases) {
    int n = c.dayOfYear;
    EXPECT_EQ(c.month, d.DayToMonth(n, c.year)) << c.dayOfYear << " " << c.year;
    EXPECT_EQ(c.day, n) << c.dayOfYear << " " << c.year;
  }
}

TEST(PykDate, DayNumbersToText) {
  // A Heisei year is the western year minus 1988, so 2024 gives 36. NoZeroPad shortens the month
  // and day, and any nonzero flag value, such as 7, switches a mode on.
  const struct { int day, heisei, noPad; const char* text; } cases[] = {
      {1, 0, 0, "1900.01.01"},      {60, 0, 0, "1900.03.01"},     {36525, 0, 0, "2000.01.01"},
      {36584, 0, 0, "2000.02.29"},  {47483, 0, 0, "2030.01.01"},  {0, 0, 0, "1900.01.00"},
      {45418, 0, 0, "2024.05.07"},  {45418, 0, 1, "2024.5.7"},    {45418, 1, 0, "36.05.07"},
      {45418, 1, 1, "36.5.7"},      {45418, 7, 7, "36.5.7"},      {32142, 1, 0, "00.01.01"},
      {31777, 1, 0, "-01.01.01"},    {45627, 0, 1, "2024.12.2"},  {36890, 1, 1, "12.12.31"},
  };
  for (const auto& c : cases) {
    TPyk_Date d;
    d.HeiseiMode = c.heisei;
    d.NoZeroPad = c.noPad;
    char text[20] = "garbage";
    int length = d.DayToText(text, c.day);
    EXPECT_STREQ(c.text, text) << c.day;
    // The returned length leaves out the terminating zero.
    EXPECT_EQ(static_cast<int>(std::string(c.text).size()), length);
  }
}

// Heisei texts of years before 1989 hold a year of 0 or less.
TEST(PykDate, HeiseiYearsBefore1989) {
  TPyk_Date western;
  TPyk_Date heisei;
  heisei.HeiseiMode = 1;
  char text[20];
  // The western object supplies the day number because it takes 1988 as a calendar year; both
  // objects count days from the same start.
  heisei.DayToText(text, western.TextToDay("1988/1/1"));
  EXPECT_STREQ("00.01.01", text);
  heisei.DayToText(text, western.TextToDay("1987/1/1"));
  EXPECT_STREQ("-01.01.01", text);
  // Year 0 is read back as 0 + 1988 in Heisei mode, without the western two-digit window.
  EXPECT_EQ(western.TextToDay("1988/1/1"), heisei.TextToDay("0/1/1"));
}

TEST(PykDate, ExtremeDayNumbersFitTheText) {
  for (int heisei = 0; heisei < 2; ++heisei) {
    for (int day : {INT_MAX, INT_MIN, INT_MIN + 1, 2000000000, -2000000000}) {
      TPyk_Date d;
      d.HeiseiMode = heisei;
      // The buffer is four bytes larger than the 20 allowed, and the fill makes a write just past
      // them visible.
      char text[24];
      std::memset(text, 'x', sizeof text);
      int length = d.DayToText(text, day);
      EXPECT_LT(length, 20);
      EXPECT_EQ(length, static_cast<int>(std::strlen(text)));
      EXPECT_EQ('x', text[20]);  // nothing written past the 20 bytes
    }
  }
}

TEST(PykDate, ParsingTexts) {
  // Dot, slash and minus all separate fields, and exactly three fields are needed, so a leading
  // minus adds an empty field and fails. Empty or non-numeric fields read as 0. Western years 0 to
  // 79 become 2000 to 2079, 80 to 99 become 1980 to 1999, and 100 stays 100.
  const struct { const char* text; int heisei; bool ok; int y, m, d; } cases[] = {
      {"2024.5.7", 0, true, 2024, 5, 7},  {"24-5-7", 0, true, 2024, 5, 7},
      {"85/1/2", 0, true, 1985, 1, 2},    {"36.5.7", 1, true, 2024, 5, 7},
      {"1/2", 0, false, 0, 0, 0},         {"1/2/3/4", 0, false, 0, 0, 0},
      {"", 0, false, 0, 0, 0},            {"2024", 0, false, 0, 0, 0},
      {"79/12/31", 0, true, 2079, 12, 31}, {"80/1/1", 0, true, 1980, 1, 1},
      {"99/1/1", 0, true, 1999, 1, 1},    {"100/1/1", 0, true, 100, 1, 1},
      {"-5/1/1", 0, false, 0, 0, 0},    {"0024/05/07", 0, true, 2024, 5, 7},
      {"//", 0, true, 2000, 0, 0},        {" 12x/ 3a/+4", 0, true, 2012, 3, 4},
      {"2024/5/7/", 0, false, 0, 0, 0},   {"a/b/c", 0, true, 2000, 0, 0},
      {"1/1/1", 1, true, 1989, 1, 1},     {"2024.-5.-7", 0, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TPyk_Date date;
    date.HeiseiMode = c.heisei;
    int y = -99, m = -99, d = -99;
    EXPECT_EQ(c.ok, date.ParseDate(c.text, y, m, d)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.y, y) << c.text;
      EXPECT_EQ(c.m, m) << c.text;
      EXPECT_EQ(c.d, d) << c.text;
    } else {
      EXPECT_EQ(-99, y) << c.text;  // nothing stored on failure
      EXPECT_EQ(-99, m) << c.text;
      EXPECT_EQ(-99, d) << c.text;
    }
  }
}

// A field holds at most 19 bytes; a longer one makes the text invalid.
TEST(PykDate, OverlongFieldIsInvalid) {
  TPyk_Date date;
  int y = 0, m = 0, d = 0;
  // Sixteen zeros and four digits make 20 bytes, one too many; fifteen zeros make 19, which still
  // fits.
  EXPECT_FALSE(date.ParseDate((std::string(16, '0') + "2024/5/7").c_str(), y, m, d));
  EXPECT_TRUE(date.ParseDate((std::string(15, '0') + "2024/5/7").c_str(), y, m, d));
  EXPECT_EQ(2024, y);
  EXPECT_FALSE(date.ParseDate(("2024/5/" + std::string(19, '0') + "7").c_str(), y, m, d));
  // These fields are 19 bytes long and so pass the length limit; it is their value that leads to
  // 0.
  EXPECT_EQ(0, date.TextToDay("9999999999999999999/1/1"));  // beyond any day number
  EXPECT_EQ(0, date.TextToDay("2024/1/9999999999999999999"));
}

TEST(PykDate, TextsToDayNumbers) {
  // The window goes by value, not by digit count, so "0099" means 1999. A month outside 1 to 12
  // counts as January, and a day past the month's end runs on: 2024/2/31 is 45290 + 31 + 31 =
  // 45352, the number of March 2. Years before 1900 count as 1900.
  const struct { const char* text; int heisei; int day; } cases[] = {
      {"0024/05/07", 0, 45418},  {"0099/12/31", 0, 36524},  {"0080/01/01", 0, 29220},
      {"0079/12/31", 0, 65744},  {"2024/13/1", 0, 45291},   {"2024/1/1", 0, 45291},
      {"2024/0/1", 0, 45291},    {"2024/+14/1", 0, 45291},   {"1900/1/1", 0, 1},
      {"1900/3/1", 0, 60},       {"2000/2/29", 0, 36585 - 1}, {"2030/1/1", 0, 47483},
      {"2031/1/1", 0, 47848},    {"1/2", 0, 0},             {"36/5/7", 1, 45418},
      {"2024/2/31", 0, 45352}, {"1800/1/1", 0, 1},  {"2000/1/1", 0, 36525},
  };
  for (const auto& c : cases) {
    TPyk_Date d;
    d.HeiseiMode = c.heisei;
    EXPECT_EQ(c.day, d.TextToDay(c.text)) << c.text;
  }
}

TEST(PykDate, TodayInEveryMode) {
  FixedDate today(2024, 5, 7);
  const struct { int heisei, noPad; const char* text; } cases[] = {
      {0, 0, "2024.05.07"}, {0, 1, "2024.5.7"}, {1, 0, "36.05.07"}, {1, 1, "36.5.7"},
  };
  for (const auto& c : cases) {
    TPyk_Date d;
    d.HeiseiMode = c.heisei;
    d.NoZeroPad = c.noPad;
    // The day number must be the same in all four modes; only the text follows the flags.
    EXPECT_TRUE(d.SetToday());
    EXPECT_EQ(45418, d.DayNumber);
    EXPECT_STREQ(c.text, d.DateText);
    EXPECT_EQ(c.heisei, d.HeiseiMode);  // restored after the western read
  }
}

// The two-digit year of today's text is read through the western window.
TEST(PykDate, TodayThroughTheCenturyWindow) {
  // Only the last two digits of the year survive, so 2080 comes back as 1980 and 2124 as 2024.
  const struct { int y, m, d; const char* text; } cases[] = {
      {1999, 12, 31, "1999.12.31"}, {2000, 1, 1, "2000.01.01"}, {2079, 12, 31, "2079.12.31"},
      {2080, 1, 1, "1980.01.01"},   {2099, 6, 15, "1999.06.15"}, {2124, 5, 7, "2024.05.07"},
  };
  for (const auto& c : cases) {
    FixedDate today(c.y, c.m, c.d);
    TPyk_Date d;
    EXPECT_TRUE(d.SetToday());
    EXPECT_STREQ(c.text, d.DateText) << c.y;
  }
}

TEST(PykDate, TheProgramReadsTheComputersDate) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // LocalDate is the replaceable source of today's date; the comparison with the clock below means
  // something only while it points to SystemLocalDate.
  EXPECT_TRUE(TPyk_Date::LocalDate == &TPyk_Date::SystemLocalDate);
  TPyk_Date d;
  ASSERT_TRUE(d.SetToday());
  char expected[32];
  // Adding 2000 to the last two digits matches the window for endings 00 to 79.
  std::snprintf(expected, sizeof expected, "%4.4d.%2.2d.%2.2d", 2000 + now.wYear % 100, now.wMonth, now.wDay);
  EXPECT_STREQ(expected, d.DateText);
}

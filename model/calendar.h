// The Gregorian calendar as the whole program counts it: the leap rule, the
// length of each month, and days counted from 1 January 1970. Every check of
// a date (the record check, the import's --from and --to, XMLTV times) and
// every day count goes through here.
#pragma once

namespace model {

// A day of the proleptic Gregorian calendar.
struct CivilDate {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
};

// Every fourth year, but not every hundredth, but every four hundredth.
constexpr bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The days of a month (1-12) in any year, February counted with 29; 0 for a
// month outside 1-12. A record stores no year, so this is the longest a
// record's month can be.
constexpr int longest_month(int month) {
  constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 ? kDays[month - 1] : 0;
}

// The days of a month (1-12) in a given year; 0 for a month outside 1-12.
constexpr int days_in_month(int year, int month) {
  return month == 2 && !is_leap_year(year) ? 28 : longest_month(month);
}

// Whether the date exists: month 1-12, day 1 to the length of that month.
constexpr bool is_valid_date(CivilDate date) {
  return date.day >= 1 && date.day <= days_in_month(date.year, date.month);
}

// Days since 1 January 1970 of a civil date (negative before it).
long days_from_civil(CivilDate date);

// The civil date of a count of days since 1 January 1970.
CivilDate civil_from_days(long days);

// The year a month and day without one get as of `today`: of today's year
// - 1, today's year and today's year + 1, the one in which they lie nearest
// to today (on 24 December a January date is next year's, on 2 January a
// December date last year's); of two equally near, the later. A 29 February
// goes to the nearest of the three that has one; 0 when none has.
int nearest_year(int month, int day, CivilDate today);

}  // namespace model

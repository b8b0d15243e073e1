/*
 * Converts between dates and day counts by arithmetic alone, and finds the nearest year for a date
 * by comparing such counts.
 */
#include "model/calendar.h"

namespace model {

namespace {

// Division truncates toward zero, so -1 / 400 gives 0; the correction makes it -1, which keeps
// year_of_era and day_of_era from going negative.
long floor_div(long a, long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

// Both directions count years from 1 March, so that the leap day ends a year,
// in eras of 400 years (146,097 days).
long days_from_civil(CivilDate date) {
  const long y = date.year - (date.month <= 2 ? 1 : 0);
  const long era = floor_div(y, 400);
  const long year_of_era = y - era * 400;
  const long m = date.month;
  // With March as month 0, (153 * m + 2) / 5 is the days before the month: 31 for April.
  const long day_of_year = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 719468 is the count from 1 March of year 0 to 1 January 1970.
  return era * 146097 + day_of_era - 719468;
}

CivilDate civil_from_days(long days) {
  const long z = days + 719468;
  const long era = floor_div(z, 146097);
  const long day_of_era = z - era * 146097;
  // Takes out the leap days before dividing: day 1460, a 29 February, gives 1459 / 365 = 3, not 4.
  const long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long mp = (5 * day_of_year + 2) / 153;
  CivilDate date;
  date.day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  date.year = static_cast<int>(year_of_era + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

int nearest_year(int month, int day, CivilDate today) {
  const long now = days_from_civil(today);
  int best = 0;
  long best_distance = 0;
  for (int year = today.year - 1; year <= today.year + 1; ++year) {
    // For 29 February in 2023, this leaves 2024 alone.
    if (day > days_in_month(year, month)) continue;
    long distance = days_from_civil({year, month, day}) - now;
    if (distance < 0) distance = -distance;
    // Equally near: the later year wins, being met in increasing order.
    if (best == 0 || distance <= best_distance) {
      best = year;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace model

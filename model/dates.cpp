/*
 * Fills the month names and today's values of a Dates in two independent steps, and looks a name
 * up by number.
 */
#include "model/dates.h"

#include "model/record.h"

namespace model {

const std::string& Dates::month_name(int month) const {
  // Static, because the caller gets a reference that must outlive this call.
  static const std::string empty;
  if (month < 0 || month > 12) return empty;
  return month_names[month];
}

void fill_month_names(Dates& dates) {
  static const char* const kNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
  for (int m = 1; m <= 12; ++m) dates.month_names[m] = kNames[m - 1];
}

void set_today(Dates& dates, const std::string& date_text) {
  dates.today_month_text = date_text.substr(0, 2);
  // substr throws when its start lies past the end, so a short text gives an empty day, and year 0
  // below; "12-24-2031" gives "12", "24" and 2031.
  dates.today_day_text = date_text.size() >= 5 ? date_text.substr(3, 2) : std::string();
  dates.today_month = static_cast<int>(numeric_value(dates.today_month_text));
  dates.today_day = static_cast<int>(numeric_value(dates.today_day_text));
  dates.today_year =
      date_text.size() >= 10 ? static_cast<int>(numeric_value(date_text.substr(6, 4))) : 0;
  dates.movie_month = dates.today_month;
}

}  // namespace model

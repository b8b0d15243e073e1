// The month-name table, today's date as captured at start-up, and the movie
// month: the date values every screen shares.
#pragma once

#include <array>
#include <string>

#include "model/calendar.h"

namespace model {

struct Dates {
  std::array<std::string, 13> month_names{};  // entry 0 stays empty
  std::string today_month_text;               // "01"-"12"
  std::string today_day_text;                 // "01"-"31"
  int today_month = 0;
  int today_day = 0;
  int today_year = 0;
  int movie_month = 0;

  // Today's month text followed by today's day text, "MMDD".
  std::string today_key() const { return today_month_text + today_day_text; }
  // Today's date at start-up: the purge's cut-off.
  CivilDate today() const { return {today_year, today_month, today_day}; }
  // The month name of a number, the empty text outside 0-12.
  const std::string& month_name(int month) const;
};

// Fills the month-name table.
void fill_month_names(Dates& dates);
// Takes today's values from a system date text "MM-DD-YYYY" and sets the movie
// month to today's month.
void set_today(Dates& dates, const std::string& date_text);

}  // namespace model

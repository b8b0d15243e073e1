// How the subcommands that list showings (clashes, next, list) write a date and a
// time of day, so that their columns line up: the month name padded to the
// longest one, the day as two digits, the 12-hour clock padded to 7
// characters (" 8:30pm", "10:30pm").
#pragma once

#include <ctime>
#include <string>

#include "model/dates.h"

namespace cli {

class ShowingText {
 public:
  ShowingText();

  // "December 24", the month name as the report's date heading writes it,
  // padded to the longest month name when `padded`; with the year after it
  // when `with_year`.
  void add_date(std::string& text, const std::tm& t, bool padded, bool with_year) const;
  // "8:30pm", or " 8:30pm" padded to 7 characters.
  static void add_clock(std::string& text, const std::tm& t, bool padded);
  // "December 24  8:00pm to 10:15pm  HBO Night Harbor" without the channel
  // and title: the date, the start and the end of a showing, padded.
  void add_span(std::string& text, std::time_t start, std::time_t end) const;

  static std::tm local(std::time_t t);
  // Whether two local times fall on one day (the headings of a day's lines).
  static bool same_day(const std::tm& a, const std::tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
  }

 private:
  model::Dates dates_;
  size_t month_width_ = 0;
};

}  // namespace cli

/*
 * Writes dates and times by appending to the caller's string, so calls made in turn build one
 * line. The constructor measures the longest month name once, and padded dates are filled to that
 * width; add_span joins such a date and two padded clocks, both in local time.
 */
#include "cli/showing_text.h"

namespace cli {

ShowingText::ShowingText() {
  model::fill_month_names(dates_);
  for (int month = 1; month <= 12; ++month) {
    month_width_ = std::max(month_width_, dates_.month_name(month).size());
  }
}

std::tm ShowingText::local(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

void ShowingText::add_date(std::string& text, const std::tm& t, bool padded, bool with_year) const {
  const std::string& name = dates_.month_name(t.tm_mon + 1);
  text += name;
  if (padded && name.size() < month_width_) text.append(month_width_ - name.size(), ' ');
  text += ' ';
  text += static_cast<char>('0' + t.tm_mday / 10);
  text += static_cast<char>('0' + t.tm_mday % 10);
  if (with_year) {
    text += ' ';
    text += std::to_string(t.tm_year + 1900);
  }
}

void ShowingText::add_clock(std::string& text, const std::tm& t, bool padded) {
  int hour = t.tm_hour % 12;
  // Midnight and noon both leave 0 and are written as 12: 0:05 gives 12:05am, 12:05 gives 12:05pm.
  if (hour == 0) hour = 12;
  if (hour >= 10) {
    text += '1';
    text += static_cast<char>('0' + hour - 10);
  } else {
    if (padded) text += ' ';
    text += static_cast<char>('0' + hour);
  }
  text += ':';
  text += static_cast<char>('0' + t.tm_min / 10);
  text += static_cast<char>('0' + t.tm_min % 10);
  text += t.tm_hour < 12 ? "am" : "pm";
}

void ShowingText::add_span(std::string& text, std::time_t start, std::time_t end) const {
  const std::tm from = local(start);
  add_date(text, from, true, false);
  text += ' ';
  add_clock(text, from, true);
  text += " to ";
  add_clock(text, local(end), true);
}

}  // namespace cli

#include "model/showing_time.h"

#include <vector>

#include "model/record.h"
#include "model/record_check.h"

namespace model {

namespace {

int two(std::string_view text, size_t from) {
  return (text[from] == ' ' ? 0 : (text[from] - '0') * 10) + (text[from + 1] - '0');
}

int days_in(int year, int month) {
  if (month == 2) return is_leap_year(year) ? 29 : 28;
  return longest_month(month);
}

}  // namespace

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

long days_from_civil(CivilDate date) {
  // Counting years from 1 March, so that the leap day ends a year.
  const long y = date.year - (date.month <= 2 ? 1 : 0);
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long year_of_era = y - era * 400;
  const long m = date.month;
  const long day_of_year = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

CivilDate civil_date_of(std::string_view text) {
  CivilDate d;
  const auto number = [&text](size_t from, size_t width) {
    return from < text.size() ? static_cast<int>(numeric_value(text.substr(from, width))) : 0;
  };
  d.month = number(0, 2);
  d.day = number(3, 2);
  d.year = number(6, 4);
  return d;
}

int nearest_year(int month, int day, CivilDate today) {
  const long now = days_from_civil(today);
  int best = 0;
  long best_distance = 0;
  for (int year = today.year - 1; year <= today.year + 1; ++year) {
    if (day > days_in(year, month)) continue;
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

int hour_of_day(int hour12, std::string_view half) {
  const int h = hour12 == 12 ? 0 : hour12;
  return half == "pm" ? h + 12 : h;
}

ShowingOrReason showing_of(std::string_view line, CivilDate today) {
  ShowingOrReason result;
  if (line.empty()) {
    result.reason = "line: empty";
    return result;
  }
  thread_local std::vector<LineProblem> problems;
  problems.clear();
  if (!check_date_time(line, problems)) {
    result.reason = problems.front().describe();
    return result;
  }
  Showing s;
  s.month = two(line, 0);
  s.day = two(line, 2);
  s.start_hour = two(line, 4);
  s.start_minutes = two(line, 6);
  s.half = line.substr(8, 2);
  s.length_hours = line[10] - '0';
  s.length_minutes = two(line, 11);
  s.playing_minutes = s.length_hours * 60 + s.length_minutes;
  s.channel = line.size() > 13 ? line.substr(13, 3) : std::string_view();
  s.title = line.size() > 16 ? line.substr(16) : std::string_view();

  s.year = nearest_year(s.month, s.day, today);
  if (s.year == 0) {
    result.reason = "date: 29 February falls in no year next to " + std::to_string(today.year);
    return result;
  }
  std::tm local{};
  local.tm_year = s.year - 1900;
  local.tm_mon = s.month - 1;
  local.tm_mday = s.day;
  local.tm_hour = hour_of_day(s.start_hour, s.half);
  local.tm_min = s.start_minutes;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  const std::time_t start = std::mktime(&local);
  if (start == static_cast<std::time_t>(-1)) {
    result.reason = "date: not a time of the local time zone";
    return result;
  }
  s.start = start;
  s.end = start + static_cast<std::time_t>(s.playing_minutes) * 60;
  result.showing = s;
  return result;
}

}  // namespace model

#include "model/showing_time.h"

#include <vector>

#include "model/record.h"
#include "model/record_check.h"

namespace model {

namespace {

// A field that passed the checks: its digits, a blank in front read as none.
int number_at(std::string_view line, Column c) { return leading_number<int>(field(line, c)); }

}  // namespace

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
  s.month = number_at(line, column::kMonth);
  s.day = number_at(line, column::kDay);
  s.start_hour = number_at(line, column::kStartHour);
  s.start_minutes = number_at(line, column::kStartMinutes);
  s.half = field(line, column::kHalf);
  s.length_hours = number_at(line, column::kLengthHours);
  s.length_minutes = number_at(line, column::kLengthMinutes);
  s.playing_minutes = s.length_hours * 60 + s.length_minutes;
  s.channel = field(line, column::kChannel);
  s.title = field(line, column::kTitle);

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

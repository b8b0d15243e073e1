#include "model/showing_time.h"

#include <algorithm>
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

namespace {

// How far the local clock is ahead of the instant t (seconds): the zone's
// offset from UTC, less the leap seconds for a zone that counts them (whose
// clock is not the plain sum of the instant and the offset).
std::optional<long> offset_at(std::time_t t) {
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return std::nullopt;
  const long long wall = days_from_civil({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}) * 86400LL +
                         tm.tm_hour * 3600LL + tm.tm_min * 60LL + tm.tm_sec;
  return static_cast<long>(wall - static_cast<long long>(t));
}

}  // namespace

// A local time L (counted as if it were UTC) is the instant t when the
// offset at t is L - t. The offsets a day before and a day after L are the
// ones in force on either side of any change of the clocks near L (no zone
// changes them twice within two days): each gives one candidate. Both
// holding is a repeated time, and the earlier is taken; neither holding is a
// skipped time, taken with the offset from before the skip.
std::optional<std::time_t> local_instant(CivilDate date, int hour, int minute) {
  const long long wall = days_from_civil(date) * 86400LL + hour * 3600LL + minute * 60LL;
  const std::time_t as_utc = static_cast<std::time_t>(wall);
  if (static_cast<long long>(as_utc) != wall) return std::nullopt;
  const std::optional<long> before = offset_at(as_utc - 86400);
  const std::optional<long> after = offset_at(as_utc + 86400);
  if (!before || !after) return std::nullopt;
  // No change of the clocks near L: its offset is the one on both sides.
  if (*before == *after) return as_utc - *before;
  auto holds = [as_utc](long offset) {
    const std::optional<long> at = offset_at(as_utc - offset);
    return at && *at == offset;
  };
  const bool with_before = holds(*before);
  const bool with_after = holds(*after);
  if (with_before && with_after) return as_utc - std::max(*before, *after);
  if (with_after) return as_utc - *after;
  return as_utc - *before;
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
  if (!check_date_time(line, problems, today)) {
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
  const std::optional<std::time_t> start =
      local_instant({s.year, s.month, s.day}, hour_of_day(s.start_hour, s.half), s.start_minutes);
  if (!start) {
    result.reason = "date: not a time of the local time zone";
    return result;
  }
  s.start = *start;
  s.end = *start + static_cast<std::time_t>(s.playing_minutes) * 60;
  result.showing = s;
  return result;
}

}  // namespace model

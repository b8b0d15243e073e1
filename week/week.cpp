#include "week/week.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>
#include <queue>

#include "model/dates.h"
#include "model/showing_time.h"

namespace week {

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// "December", the program's name of a month (1-12).
const std::string& month_name(int month) {
  static const model::Dates kDates = [] {
    model::Dates dates;
    model::fill_month_names(dates);
    return dates;
  }();
  return kDates.month_name(month);
}

std::string two_digits(int n) {
  return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

model::CivilDate plus_days(model::CivilDate date, long days) {
  return model::civil_from_days(model::days_from_civil(date) + days);
}

// The instant of an hour of a day, hours past 23 on the days after; a time
// the C library cannot represent is taken as the hour's nominal place.
int64_t instant_of(model::CivilDate date, int hour) {
  const model::CivilDate day = plus_days(date, hour / 24);
  const std::optional<std::time_t> t = model::local_instant(day, hour % 24, 0);
  if (t) return *t;
  return (model::days_from_civil(day) * 24 + hour % 24) * 3600L;
}

std::tm local(int64_t at) {
  const std::time_t t = at;
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

long day_number(const std::tm& tm) {
  return model::days_from_civil({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday});
}

// The stretches of a band when more than `tuners` of its bars run at once
// (each bar clipped to the band): a sweep in start order with the running
// ends in a heap; a bar that ends when another starts has left.
std::vector<Stretch> crowded_stretches(const std::vector<Showing>& showings, const Band& band,
                                       int tuners) {
  std::vector<Stretch> out;
  std::priority_queue<int64_t, std::vector<int64_t>, std::greater<>> ends;
  bool in = false;
  int64_t since = 0;
  const auto leave_until = [&](int64_t t) {
    while (!ends.empty() && ends.top() <= t) {
      const int64_t when = ends.top();
      ends.pop();
      if (in && static_cast<int>(ends.size()) <= tuners) {
        out.push_back({since, when});
        in = false;
      }
    }
  };
  for (const Placed& p : band.bars) {
    const Showing& s = showings[p.showing];
    const int64_t start = std::max(s.start, band.from);
    leave_until(start);
    ends.push(std::min(s.end, band.to));
    if (!in && static_cast<int>(ends.size()) > tuners) {
      in = true;
      since = start;
    }
  }
  leave_until(band.to);
  return out;
}

}  // namespace

bool parse_hours(std::string_view text, Hours& hours) {
  const size_t dash = text.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 2 || text.size() - dash - 1 == 0 ||
      text.size() - dash - 1 > 2) {
    return false;
  }
  const auto number = [](std::string_view digits, int& value) {
    value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    return value <= 24;
  };
  int first = 0;
  int last = 0;
  if (!number(text.substr(0, dash), first) || !number(text.substr(dash + 1), last)) return false;
  if (first == 24) first = 0;
  if (last <= first) last += 24;
  if (last - first > 24) return false;
  hours = {first, last};
  return true;
}

Hours hours_holding(const std::vector<Showing>& showings, model::CivilDate first, int days) {
  // The minutes of the day, as clocks show them, that some showing runs in;
  // the bands start after the longest stretch that none runs in, so an
  // evening that goes past midnight is one span (19-04), not the whole day.
  constexpr int kDay = 24 * 60;
  std::vector<bool> busy(kDay, false);
  bool any = false;
  const long day0 = model::days_from_civil(first);
  for (const Showing& s : showings) {
    const std::tm a = local(s.start);
    const long day = day_number(a);
    if (day < day0 || day >= day0 + days) continue;
    any = true;
    const std::tm b = local(s.end);
    const int start = a.tm_hour * 60 + a.tm_min;
    const int64_t end = (day_number(b) - day) * kDay + b.tm_hour * 60 + b.tm_min;
    const int64_t minutes = std::max<int64_t>(end - start, 1);
    for (int64_t m = 0; m < std::min<int64_t>(minutes, kDay); ++m)
      busy[static_cast<size_t>((start + m) % kDay)] = true;
  }
  if (!any) return {18, 23};
  // The longest run of idle minutes, going round the clock.
  int best_length = 0;
  int best_end = 0;  // the first busy minute after it
  int length = 0;
  for (int m = 0; m < 2 * kDay; ++m) {
    if (!busy[static_cast<size_t>(m % kDay)]) {
      length = std::min(length + 1, kDay);
      continue;
    }
    if (length > best_length) {
      best_length = length;
      best_end = m % kDay;
    }
    length = 0;
  }
  if (best_length == 0) return {0, 24};
  const int idle_from = (best_end - best_length + kDay) % kDay;  // the first idle minute
  Hours h{best_end / 60, (idle_from + 59) / 60};
  if (h.last <= h.first) h.last += 24;
  // A whole day of hours: the day as it comes, from midnight.
  if (h.last - h.first >= 24) return {0, 24};
  return h;
}

Week lay_out(std::vector<Showing> showings, model::CivilDate first, int days, Hours hours,
             int tuners) {
  Week week;
  week.showings = std::move(showings);
  week.hours = hours;
  week.tuners = tuners;
  week.bands.resize(static_cast<size_t>(std::max(days, 0)));
  // The showings are in start order; each band takes those that run in it,
  // found from the first that may (an end after the band's start).
  size_t from_here = 0;
  for (int d = 0; d < days; ++d) {
    Band& band = week.bands[static_cast<size_t>(d)];
    band.date = plus_days(first, d);
    band.from = instant_of(band.date, hours.first);
    band.to = instant_of(band.date, hours.last);
    for (int h = hours.first; h <= hours.last; ++h) {
      const int64_t at = instant_of(band.date, h);
      if (!band.ticks.empty() && band.ticks.back().at >= at) continue;  // an hour skipped
      band.ticks.push_back({h % 24, at});
    }
    while (from_here < week.showings.size() && week.showings[from_here].start < band.from &&
           week.showings[from_here].end <= band.from) {
      ++from_here;
    }
    // The first lane whose last bar has ended: lanes as few as the most
    // showings that run at once.
    std::vector<int64_t> lane_end;
    for (size_t i = from_here; i < week.showings.size(); ++i) {
      const Showing& s = week.showings[i];
      if (s.start >= band.to) break;
      if (s.end <= band.from) continue;
      size_t lane = 0;
      while (lane < lane_end.size() && lane_end[lane] > s.start) ++lane;
      if (lane == lane_end.size()) lane_end.push_back(0);
      lane_end[lane] = s.end;
      band.bars.push_back({i, static_cast<int>(lane)});
    }
    band.lanes = std::max<int>(1, static_cast<int>(lane_end.size()));
    band.crowded = crowded_stretches(week.showings, band, tuners);
  }
  return week;
}

bool holds_any(const Week& week) {
  return std::any_of(week.bands.begin(), week.bands.end(),
                     [](const Band& b) { return !b.bars.empty(); });
}

std::string day_label(model::CivilDate date) {
  const long days = model::days_from_civil(date);
  const long weekday = ((days % 7) + 7 + 4) % 7;  // 1 January 1970 was a Thursday
  return std::string(kWeekdays[weekday]) + " " + month_name(date.month).substr(0, 3) + " " +
         two_digits(date.day);
}

std::string long_date(model::CivilDate date) {
  return month_name(date.month) + " " + two_digits(date.day) + " " + std::to_string(date.year);
}

std::string clock_text(int64_t at) {
  const std::tm t = local(at);
  const int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  return std::to_string(hour) + ":" + two_digits(t.tm_min) + (t.tm_hour < 12 ? "am" : "pm");
}

std::string days_text(const Week& week) {
  if (week.bands.empty()) return {};
  std::string text = long_date(week.bands.front().date);
  if (week.bands.size() > 1) text += " to " + long_date(week.bands.back().date);
  return text;
}

std::string hour_text(int hour) { return two_digits(hour % 24) + ":00"; }

std::string day_label_at(int64_t at) {
  const std::tm t = local(at);
  return day_label({t.tm_year + 1900, t.tm_mon + 1, t.tm_mday});
}

std::string legend_line(const Showing& showing) {
  std::string line = day_label_at(showing.start);
  line += ' ';
  line += clock_text(showing.start);
  line += '-';
  line += clock_text(showing.end);
  line += ' ';
  line += showing.channel;
  line += ' ';
  line += showing.title;
  return line;
}

Fit fit_of(const Showing& showing, size_t room) {
  if (showing.title.size() <= room && !showing.title.empty()) return Fit::whole;
  if (room >= 6 && !showing.title.empty()) return Fit::cut;
  if (room >= 3) return Fit::channel;
  return Fit::none;
}

int channel_colour(std::string_view channel) {
  uint32_t h = 2166136261U;  // FNV-1a
  for (const char c : channel) {
    if (c == ' ') continue;  // "4  " and "4" are one channel
    h = (h ^ static_cast<unsigned char>(c)) * 16777619U;
  }
  return static_cast<int>(h % kChannelColours);
}

}  // namespace week

#include "interchange/local_time.h"

namespace interchange {

namespace {

// Division in C++ drops the fraction toward zero, so a negative inexact quotient is lowered by
// one: second -1 is day -1 with 86399 seconds in it, 23:59 on 1969-12-31.
long long floor_div(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The civil date and time of a count of seconds since 1970-01-01 00:00 on a
// clock without leap seconds.
LocalTime civil_of(long long seconds) {
  const long long days = floor_div(seconds, 86400);
  const long long in_day = seconds - days * 86400;
  const model::CivilDate date = model::civil_from_days(static_cast<long>(days));
  LocalTime local;
  local.date = date;
  local.hour = static_cast<int>(in_day / 3600);
  local.minute = static_cast<int>(in_day / 60 % 60);
  local.days = static_cast<long>(days);
  return local;
}

LocalTime from_tm(const struct tm& local) {
  LocalTime l;
  l.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  l.hour = local.tm_hour;
  l.minute = local.tm_min;
  l.days = model::days_from_civil(l.date);
  return l;
}

// Whether localtime_r shows `t` as the plain sum of UTC and `offset`.
bool is_plain(const struct tm& local, time_t t, long offset) {
  const LocalTime sum = civil_of(static_cast<long long>(t) + offset);
  const long long in_minute = floor_div(static_cast<long long>(t) + offset, 60) * 60;
  return local.tm_year + 1900 == sum.date.year && local.tm_mon + 1 == sum.date.month &&
         local.tm_mday == sum.date.day && local.tm_hour == sum.hour && local.tm_min == sum.minute &&
         local.tm_sec == static_cast<long long>(t) + offset - in_minute;
}

}  // namespace

LocalClock::Hour& LocalClock::hour_of(time_t t) {
  const long long hour = floor_div(static_cast<long long>(t), 3600);
  Hour& h = hours_[static_cast<size_t>(hour) % hours_.size()];
  if (h.hour != hour) {
    h.hour = hour;
    h.plain = false;
    const time_t first = static_cast<time_t>(hour * 3600);
    const time_t last = first + 3599;
    struct tm a {
    }, b{};
    if (localtime_r(&first, &a) != nullptr && localtime_r(&last, &b) != nullptr &&
        a.tm_gmtoff == b.tm_gmtoff && is_plain(a, first, a.tm_gmtoff) &&
        is_plain(b, last, b.tm_gmtoff)) {
      h.offset = a.tm_gmtoff;
      h.plain = true;
    }
  }
  return h;
}

long LocalClock::offset_at(time_t t) {
  const Hour& h = hour_of(t);
  if (h.plain) return h.offset;
  struct tm local {};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

bool LocalClock::repeats(time_t t) {
  const long now = offset_at(t);
  const long before = offset_at(t - 86400);
  if (before <= now) return false;
  // The clocks went back by `before - now` within the day: `t` is in the
  // second pass when that long before it the old offset still held.
  return offset_at(t - (before - now)) == before;
}

LocalTime LocalClock::at(time_t t) {
  const Hour& h = hour_of(t);
  if (h.plain) return civil_of(static_cast<long long>(t) + h.offset);
  struct tm local {};
  localtime_r(&t, &local);
  return from_tm(local);
}

LocalTime local_time_of(time_t t) {
  struct tm local {};
  localtime_r(&t, &local);
  return from_tm(local);
}

}  // namespace interchange

// The local time of many instants, as localtime_r gives it, without paying
// for a call to it for each: an import converts the start of every movie of
// a listings file, and the C library's conversion (a lock, the zone's
// transitions searched) costs more than the rest of the mapping.
#pragma once

#include <array>
#include <climits>
#include <ctime>

#include "model/calendar.h"

namespace interchange {

struct LocalTime {
  model::CivilDate date;
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  long days = 0;   // the local date as days since 1970-01-01
};

// One instant through localtime_r, for a conversion that is not one of many.
LocalTime local_time_of(time_t t);

// The zone's offset from UTC is looked up (with localtime_r) once for each
// hour of UTC time and used for every instant of that hour, when the offset
// is the same at both ends of the hour and the clock there is the plain sum
// of UTC and the offset (a zone changes its clocks at most once an hour;
// a zone that counts leap seconds is never plain). Every other instant is
// converted by localtime_r. The zone (TZ) must not change while one is in
// use.
class LocalClock {
 public:
  LocalTime at(time_t t);
  // Whether the local time of `t` was already shown once before, when the
  // clocks went back: `t` lies in the second pass of the repeated hour (a
  // zone changes its offset at most once within a day).
  bool repeats(time_t t);

 private:
  struct Hour {
    long long hour = LLONG_MIN;  // UTC hours since 1970; LLONG_MIN: unused
    long offset = 0;             // seconds east of UTC
    bool plain = false;          // the offset holds for the whole hour
  };
  // The hour of `t`, looked up once.
  Hour& hour_of(time_t t);
  // Seconds east of UTC at `t`.
  long offset_at(time_t t);
  std::array<Hour, 4096> hours_{};  // by the hour, 170 days round
};

}  // namespace interchange

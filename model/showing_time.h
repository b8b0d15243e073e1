// When a showing runs, as a point in real time: the schedule stores no year
// and a 12-hour clock, and this fixes how a record becomes a start and an end.
// `reelregs clashes` and the exports (iCalendar, XMLTV) take their times from
// here and nowhere else.
//
// The rules, for a record line and today's date:
// - The line must pass the date and time checks of model/record_check.h
//   (check_date_time, with today's date for the year rule); otherwise there is no showing, and the
//   reason is the first problem found, "FIELD: TEXT", exactly as `reelregs check` words it
//   ("line: empty" for an empty line).
// - The year is the one of today's year - 1, today's year and today's year + 1
//   in which month and day lie nearest to today (on 24 December a January
//   showing is next year's, on 2 January a December showing last year's); of
//   two equally near, the later. A 29 February goes to the nearest of those
//   three years that has one; when none has, there is no showing
//   ("date: 29 February falls in no year next to YEAR").
// - The start is the 12-hour clock time on that date: 12:xx am is just after
//   midnight (00:xx), 12:xx pm just after noon (12:xx), h am is h, h pm h + 12.
// - The start is local time in the system's time zone (TZ honoured; the zone
//   rules are the C library's), turned into a point in time by local_instant
//   below, the rule of iCalendar (RFC 5545, DATE-TIME): a local time that the
//   clocks pass twice when they go back is the first of the two, and one that
//   they skip when they go forward is moved on by the length of the skip
//   (2:30 on a night when 2:00 becomes 3:00 is 3:30). The instant depends on
//   the date and time alone, never on the lines read before.
// - The end is the start plus the playing time in real elapsed minutes:
//   across a daylight-saving change a 2:00 showing still lasts two real
//   hours, and an end after midnight falls on the next day, month or year.
//
// Names and behaviour here are relied on by other parts of the program; keep
// them stable.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "model/calendar.h"

namespace model {

// The date of a system date text "MM-DD-YYYY" (platform::system_date()).
CivilDate civil_date_of(std::string_view mm_dd_yyyy);

// One showing with its times; the views point into the line given to
// showing_of and hold only as long as it does.
struct Showing {
  std::time_t start = 0;     // seconds since the epoch
  std::time_t end = 0;       // start + playing_minutes * 60
  int year = 0;              // the year given to the date
  int month = 0;             // 1-12, as stored
  int day = 0;               // 1-31, as stored
  int start_hour = 0;        // 1-12, the 12-hour clock as stored
  int start_minutes = 0;     // 0-59
  std::string_view half;     // "am" or "pm"
  int length_hours = 0;      // 0-9
  int length_minutes = 0;    // 0-59
  int playing_minutes = 0;   // length_hours * 60 + length_minutes, at least 1
  std::string_view channel;  // columns 14-16 as stored (trailing blanks kept; may be short)
  std::string_view title;    // column 17 to the end of the line (may be empty)
};

// A showing, or the reason its line has none.
struct ShowingOrReason {
  std::optional<Showing> showing;
  std::string reason;  // "FIELD: TEXT" when there is no showing
  explicit operator bool() const { return showing.has_value(); }
};

// The showing of one record line (without its line end) as of `today`.
ShowingOrReason showing_of(std::string_view line, CivilDate today);

// The year that month and day get as of `today` by the rule above:
// nearest_year of model/calendar.h.

// The instant of a local date and time in the system's time zone by the rule
// above; empty when the C library cannot represent it. Everything that turns
// a local time of the schedule into an instant calls this.
std::optional<std::time_t> local_instant(CivilDate date, int hour, int minute);

// The hour of the day (0-23) of a 12-hour clock hour 1-12 and "am" or "pm".
int hour_of_day(int hour12, std::string_view half);

}  // namespace model

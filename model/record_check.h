// The checks of one schedule line against what the entry form writes: the
// fields by column, their digits and ranges, the date they make, the playing
// time, the channel, the length of the line and its bytes. `reelregs check`
// reports them for every line; the showing times (model/showing_time.h) and
// the exports leave out a line whose date or time fails them.
//
// A problem reads "FIELD: TEXT", for example
//     month: "13" is outside 1-12
//     start hour: "08" has a leading zero (the form writes a blank)
//     date: 31 April does not exist (the purge and the report take the line as it stands)
// and these texts are what the tools print, so they stay as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/calendar.h"

namespace model {

struct LineProblem {
  std::string_view field;  // "line", "month", "day", "date", "start hour",
                           // "start minutes", "half of day", "length hours",
                           // "length minutes", "playing time", "channel", "title"
  std::string text;
  // What the tools do with such a line, for `check` to say after the text;
  // the tools that leave the line out say "skipped" and the text alone.
  std::string_view note = {};

  // "field: text", as the tools print it.
  std::string describe() const;
};

// Records are 17 to 48 characters long.
inline constexpr size_t kShortestRecord = 17;
inline constexpr size_t kLongestRecord = 48;

// Checks the fields that make the showing's date and time: month (01-12), day
// (01-31), the date they make (with `today`, also that it falls in a year next
// to today's, as the showing times give it one: a 29 February may not;
// without, 29 February passes, as it exists in leap years),
// start hour (" 1"-"12", blank-padded), start minutes (00-59), half of day
// ("am" or "pm"), length hours (0-9), length minutes (00-59) and the playing
// time (never 0:00). The first field the line does not reach is "missing";
// the fields after it are not reported. Appends one problem per field found
// wrong; returns true when none was.
bool check_date_time(std::string_view line, std::vector<LineProblem>& problems,
                     std::optional<CivilDate> today = std::nullopt);

// Every check of one line on its own, in column order: an empty line (that
// alone); the length (17-48 characters); the date and time fields as above;
// the channel (present, not all blanks, no lower-case letters); the title
// (not all blanks); bytes outside
// 32-126 (the first one, with the count of the others). What only the file as
// a whole shows (line ends, bytes after a byte 26, repeated lines) is the
// caller's. Returns true when the line has no problem.
bool check_line(std::string_view line, std::vector<LineProblem>& problems,
                std::optional<CivilDate> today = std::nullopt);

}  // namespace model

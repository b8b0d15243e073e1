/*
 * Checks one schedule line field by field and appends a worded problem for each rule it breaks.
 * check_line is the wider entry: it judges the length, hands the line to check_date_time, then
 * looks at the channel, the title and the raw bytes. Both slice fields by fixed columns and go on
 * after a failure, so one call can gather several problems. The caller owns the list; it is only
 * appended to, and success means that this call added nothing.
 */
#include "model/record_check.h"

#include "charset/ascii.h"
#include "model/calendar.h"
#include "model/dates.h"
#include "model/record.h"

namespace model {

namespace {

struct NamedColumn {
  std::string_view field;
  Column column;
};

// Must stay in ascending column order: field_at_column takes the first entry ending past an index,
// and the scan for a missing field stops at the first entry the line does not reach.
constexpr NamedColumn kColumns[] = {
    {"month", column::kMonth},
    {"day", column::kDay},
    {"start hour", column::kStartHour},
    {"start minutes", column::kStartMinutes},
    {"half of day", column::kHalf},
    {"length hours", column::kLengthHours},
    {"length minutes", column::kLengthMinutes},
    {"channel", column::kChannel},
    {"title", column::kTitle},
};

std::string_view field_at_column(size_t index) {
  for (const NamedColumn& c : kColumns) {
    // The npos test comes first, so a column that runs to the end of the line matches without its
    // end() being computed.
    if (c.column.width == std::string_view::npos || index < c.column.end()) return c.field;
  }
  return "title";
}

using ascii::is_digit;

std::string quoted(std::string_view text) {
  std::string out = "\"";
  out.append(text);
  out += '"';
  return out;
}

// The problem keeps field as a view, so pass a literal or a name from kColumns; a temporary string
// would leave it dangling.
void add(std::vector<LineProblem>& problems, std::string_view field, std::string text) {
  problems.push_back(LineProblem{field, std::move(text)});
}

// Filled once, on the first call, and shared by later ones.
const Dates& month_table() {
  static const Dates dates = [] {
    Dates d;
    fill_month_names(d);
    return d;
  }();
  return dates;
}

// A field's text; whether the line reaches it at all is the caller's test.
std::string_view take(std::string_view line, Column c) { return line.substr(c.from, c.width); }

// Two digits with a value in [low, high]; -1 after adding a problem.
int two_digit_field(std::string_view text, std::string_view field, int low, int high,
                    std::vector<LineProblem>& problems) {
  // A line ending inside the field gives a shorter text; the size test must come first, before
  // text[1] is read.
  if (text.size() < 2 || !is_digit(text[0]) || !is_digit(text[1])) {
    add(problems, field, quoted(text) + " is not two digits");
    return -1;
  }
  const int value = (text[0] - '0') * 10 + (text[1] - '0');
  if (value < low || value > high) {
    add(problems, field,
        quoted(text) + " is outside " + std::to_string(low) + "-" + std::to_string(high));
    return -1;
  }
  return value;
}

int start_hour_field(std::string_view text, std::vector<LineProblem>& problems) {
  constexpr std::string_view field = "start hour";
  // Tested ahead of the general digit check so that "08" gets its own wording. "00" passes by here
  // and fails the range test below as 0.
  if (text.size() == 2 && text[0] == '0' && is_digit(text[1]) && text[1] != '0') {
    add(problems, field, quoted(text) + " has a leading zero (the form writes a blank)");
    return -1;
  }
  if (text.size() < 2 || !(text[0] == ' ' || is_digit(text[0])) || !is_digit(text[1])) {
    add(problems, field, quoted(text) + " is not a number");
    return -1;
  }
  // A blank counts as no tens: " 8" gives 8, "12" gives 12.
  const int value = (text[0] == ' ' ? 0 : (text[0] - '0') * 10) + (text[1] - '0');
  if (value < 1 || value > 12) {
    add(problems, field, quoted(text) + " is outside 1-12");
    return -1;
  }
  return value;
}

}  // namespace

// Leaves note out, so callers wanting it must add it themselves.
std::string LineProblem::describe() const {
  std::string out(field);
  out += ": ";
  out += text;
  return out;
}

bool check_date_time(std::string_view line, std::vector<LineProblem>& problems,
                     std::optional<CivilDate> today) {
  const size_t before = problems.size();
  // Strictly greater, so take() yields at least one character and hours[0] below exists.
  auto reaches = [&line](Column c) { return line.size() > c.from; };
  int month = -1;
  int day = -1;
  if (reaches(column::kMonth))
    month = two_digit_field(take(line, column::kMonth), "month", 1, 12, problems);
  if (reaches(column::kDay))
    day = two_digit_field(take(line, column::kDay), "day", 1, 31, problems);
  // A failed month or day is -1 and skips both date tests, so a bad field is not reported again as
  // a bad date.
  if (month > 0 && day > longest_month(month)) {
    add(problems, "date",
        std::to_string(day) + " " + month_table().month_name(month) + " does not exist");
    problems.back().note =
        "the purge and the report take the line as it stands; a report window, list, clashes, "
        "next, plan and export leave it out";
  } else if (month > 0 && day > 0 && today && nearest_year(month, day, *today) == 0) {
    // For example, 29 February with today in 2022: none of 2021, 2022 and 2023 is a leap year.
    add(problems, "date",
        std::to_string(day) + " " + month_table().month_name(month) + " falls in no year next to " +
            std::to_string(today->year));
  }
  if (reaches(column::kStartHour)) start_hour_field(take(line, column::kStartHour), problems);
  if (reaches(column::kStartMinutes))
    two_digit_field(take(line, column::kStartMinutes), "start minutes", 0, 59, problems);
  if (reaches(column::kHalf)) {
    const std::string_view half = take(line, column::kHalf);
    if (half != "am" && half != "pm") {
      add(problems, "half of day", quoted(half) + " is not am or pm");
    }
  }
  bool hours_zero = false;
  if (reaches(column::kLengthHours)) {
    const std::string_view hours = take(line, column::kLengthHours);
    if (!is_digit(hours[0])) add(problems, "length hours", quoted(hours) + " is not a digit");
    hours_zero = hours[0] == '0';
  }
  if (reaches(column::kLengthMinutes)) {
    const int minutes =
        two_digit_field(take(line, column::kLengthMinutes), "length minutes", 0, 59, problems);
    // Needs both parts to be valid zeros: minutes that failed are -1, and a non-digit hour leaves
    // hours_zero false.
    if (hours_zero && minutes == 0) {
      add(problems, "playing time", "0:00 (the form refuses a showing of no length)");
    }
  }
  // The first field the line does not reach; those after it go unmentioned.
  for (const NamedColumn& c : kColumns) {
    // The channel and title are left to check_line.
    if (c.column.from >= column::kChannel.from) break;
    if (!reaches(c.column)) {
      add(problems, c.field,
          "missing (the line ends before column " + std::to_string(c.column.from + 1) + ")");
      break;
    }
  }
  return problems.size() == before;
}

bool check_line(std::string_view line, std::vector<LineProblem>& problems,
                std::optional<CivilDate> today) {
  const size_t before = problems.size();
  if (line.empty()) {
    add(problems, "line", "empty");
    return false;
  }
  if (line.size() < kShortestRecord) {
    add(problems, "line", std::to_string(line.size()) + " characters, shorter than 17");
  } else if (line.size() > kLongestRecord) {
    add(problems, "line", std::to_string(line.size()) + " characters, longer than 48");
  }
  check_date_time(line, problems, today);
  // Equality only: a shorter line already has its missing field reported by check_date_time.
  if (line.size() == column::kChannel.from) {
    add(problems, "channel", "missing (the line ends before column 14)");
  } else if (line.size() > column::kChannel.from) {
    const std::string_view channel = take(line, column::kChannel);
    if (channel.find_first_not_of(' ') == std::string_view::npos) {
      add(problems, "channel", "empty");
    } else if (channel.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos) {
      add(problems, "channel",
          quoted(channel) + " has lower-case letters (the form stores capitals)");
    }
  }
  // A title of blanks alone (byte 255 shows as one) names no movie: the
  // exports leave such a line out.
  if (line.size() >= kShortestRecord &&
      line.find_first_not_of(" \xff", column::kTitle.from) == std::string_view::npos) {
    // Byte 255 counts as blank here, yet the scan below reports it too.
    add(problems, "title", "all blanks (the exports leave the line out)");
  }
  size_t bad = 0;
  size_t first = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto b = static_cast<unsigned char>(line[i]);
    if (b < 32 || b > 126) {
      if (bad++ == 0) first = i;
    }
  }
  if (bad != 0) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Unsigned, so both halves index kHex within 0-15: byte 255 gives 15 and 15, "FF".
    const auto b = static_cast<unsigned char>(line[first]);
    std::string text = "byte 0x";
    text += kHex[b >> 4];
    text += kHex[b & 15];
    text += " at column " + std::to_string(first + 1) + " is outside 32-126";
    if (bad > 1) text += " (and " + std::to_string(bad - 1) + " more)";
    add(problems, field_at_column(first), std::move(text));
  }
  return problems.size() == before;
}

}  // namespace model

// One line of the schedule file: its columns, composing it from its nine
// values, cutting it back into its fields by column, and its date key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/number.h"

namespace model {

// A field's place in the line: its first byte (from 0) and its width; the
// title runs from its column to the end of the line.
struct Column {
  size_t from;
  size_t width;
  constexpr size_t end() const { return from + width; }
};

namespace column {
inline constexpr Column kMonth{0, 2};
inline constexpr Column kDay{2, 2};
inline constexpr Column kStartHour{4, 2};
inline constexpr Column kStartMinutes{6, 2};
inline constexpr Column kHalf{8, 2};
inline constexpr Column kLengthHours{10, 1};
inline constexpr Column kLengthMinutes{11, 2};
inline constexpr Column kChannel{13, 3};
inline constexpr Column kTitle{16, std::string_view::npos};
}  // namespace column

// Columns 1-16, everything before the title.
inline constexpr size_t kFixedWidth = column::kTitle.from;
// A record's title is at most 32 characters.
inline constexpr size_t kTitleWidth = 32;

// The number a field's text begins with, after leading blanks; 0 when it
// begins with no number (the record's rule: no sign, no fraction).
inline double numeric_value(std::string_view text) { return leading_number(text); }

// The nine values of a record. The texts are the caller's and must outlive
// the call that composes them.
struct RecordValues {
  int month = 0;
  int day = 0;
  int start_hour = 0;  // 1-12
  int start_minutes = 0;
  std::string_view half;  // "am" or "pm"
  int length_hours = 0;
  int length_minutes = 0;
  std::string_view channel;  // 1-3 characters
  std::string_view title;
};

// Appends the record line (without its line end) to `line` by the padding
// rules: month, day, start minutes and length minutes at least two digits
// with a "0" in front, the start hour at least two with a blank in front,
// the length hours as their digits, the channel cut or padded with blanks to
// three characters, the title as it is. This is the only writer of a record.
void compose_into(std::string& line, const RecordValues& v);

// The record line as a new text.
std::string compose(const RecordValues& v);

// The fields of a line as cut by column; a short line gives short or empty texts.
struct RecordFields {
  std::string_view month, day, start_hour, start_minutes, half, length_hours, length_minutes,
      channel, title;
};

// A field's text in a line; short or empty when the line ends in or before it.
constexpr std::string_view field(std::string_view line, Column c) {
  return c.from >= line.size() ? std::string_view() : line.substr(c.from, c.width);
}

// In line: the report cuts every record of the file.
// Each field made in its place (a struct filled field by field is zeroed
// first, a block store that costs the report a quarter of its time).
inline RecordFields cut(std::string_view line) {
  return RecordFields{
      .month = field(line, column::kMonth),
      .day = field(line, column::kDay),
      .start_hour = field(line, column::kStartHour),
      .start_minutes = field(line, column::kStartMinutes),
      .half = field(line, column::kHalf),
      .length_hours = field(line, column::kLengthHours),
      .length_minutes = field(line, column::kLengthMinutes),
      .channel = field(line, column::kChannel),
      .title = field(line, column::kTitle),
  };
}

// Columns 1-4 (shorter for a shorter line).
constexpr std::string_view date_key(std::string_view line) {
  return line.substr(0, column::kDay.end());
}

// Two-place texts: a "0" in front of a single digit.
std::string two_digits(int n);
// The start hour text: a blank in front of a single digit.
std::string hour_text(int n);

}  // namespace model

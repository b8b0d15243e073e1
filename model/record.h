// One line of the schedule file: composing it from its nine values, cutting it
// back into its fields by column, and its date key.
#pragma once

#include <string>
#include <string_view>

namespace model {

// The number a text begins with, after leading blanks; 0 when it begins with
// no number.
double numeric_value(std::string_view text);

struct RecordValues {
  int month = 0;
  int day = 0;
  int start_hour = 0;
  int start_minutes = 0;
  std::string half;  // "am" or "pm"
  int length_hours = 0;
  int length_minutes = 0;
  std::string channel;  // 1-3 characters
  std::string title;
};

// The record line (without its line end) by the padding rules.
std::string compose(const RecordValues& v);

// The fields of a line as cut by column; a short line gives short or empty texts.
struct RecordFields {
  std::string_view month, day, start_hour, start_minutes, half, length_hours,
      length_minutes, channel, title;
};
// In line: the report cuts every record of the file.
inline RecordFields cut(std::string_view line) {
  auto field = [line](size_t from, size_t width) {
    return from >= line.size() ? std::string_view() : line.substr(from, width);
  };
  RecordFields f;
  f.month = field(0, 2);
  f.day = field(2, 2);
  f.start_hour = field(4, 2);
  f.start_minutes = field(6, 2);
  f.half = field(8, 2);
  f.length_hours = field(10, 1);
  f.length_minutes = field(11, 2);
  f.channel = field(13, 3);
  f.title = field(16, std::string_view::npos);
  return f;
}

// Columns 1-4 (shorter for a shorter line).
std::string_view date_key(std::string_view line);

// Two-place texts: a "0" in front of a single digit.
std::string two_digits(int n);
// The start hour text: a blank in front of a single digit.
std::string hour_text(int n);

}  // namespace model

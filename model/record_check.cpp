#include "model/record_check.h"

#include "model/dates.h"
#include "model/record.h"

namespace model {

namespace {

struct Column {
  std::string_view field;
  size_t from;   // 0-based
  size_t width;  // npos for the title
};

constexpr Column kColumns[] = {
    {"month", 0, 2},          {"day", 2, 2},           {"start hour", 4, 2},
    {"start minutes", 6, 2},  {"half of day", 8, 2},   {"length hours", 10, 1},
    {"length minutes", 11, 2}, {"channel", 13, 3},     {"title", 16, std::string_view::npos},
};

std::string_view field_at_column(size_t index) {
  for (const Column& c : kColumns) {
    if (c.width == std::string_view::npos || index < c.from + c.width) return c.field;
  }
  return "title";
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string quoted(std::string_view text) {
  std::string out = "\"";
  out.append(text);
  out += '"';
  return out;
}

void add(std::vector<LineProblem>& problems, std::string_view field, std::string text) {
  problems.push_back(LineProblem{field, std::move(text)});
}

const Dates& month_table() {
  static const Dates dates = [] {
    Dates d;
    fill_month_names(d);
    return d;
  }();
  return dates;
}

// A field of `width` characters from column `from`; whether the line reaches
// it at all is the caller's test.
std::string_view take(std::string_view line, size_t from, size_t width) {
  return line.substr(from, width);
}

// Two digits with a value in [low, high]; -1 after adding a problem.
int two_digit_field(std::string_view text, std::string_view field, int low, int high,
                    std::vector<LineProblem>& problems) {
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
  if (text.size() == 2 && text[0] == '0' && text[1] >= '1' && text[1] <= '9') {
    add(problems, field, quoted(text) + " has a leading zero (the form writes a blank)");
    return -1;
  }
  if (text.size() < 2 || !(text[0] == ' ' || is_digit(text[0])) || !is_digit(text[1])) {
    add(problems, field, quoted(text) + " is not a number");
    return -1;
  }
  const int value = (text[0] == ' ' ? 0 : (text[0] - '0') * 10) + (text[1] - '0');
  if (value < 1 || value > 12) {
    add(problems, field, quoted(text) + " is outside 1-12");
    return -1;
  }
  return value;
}

}  // namespace

std::string LineProblem::describe() const {
  std::string out(field);
  out += ": ";
  out += text;
  return out;
}

int longest_month(int month) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 ? kDays[month - 1] : 0;
}

bool check_date_time(std::string_view line, std::vector<LineProblem>& problems) {
  const size_t before = problems.size();
  auto reaches = [&line](size_t from) { return line.size() > from; };
  int month = -1;
  int day = -1;
  if (reaches(0)) month = two_digit_field(take(line, 0, 2), "month", 1, 12, problems);
  if (reaches(2)) day = two_digit_field(take(line, 2, 2), "day", 1, 31, problems);
  if (month > 0 && day > longest_month(month)) {
    add(problems, "date",
        std::to_string(day) + " " + month_table().month_name(month) +
            " does not exist (the purge and the report take the line as it stands)");
  }
  if (reaches(4)) start_hour_field(take(line, 4, 2), problems);
  if (reaches(6)) two_digit_field(take(line, 6, 2), "start minutes", 0, 59, problems);
  if (reaches(8)) {
    const std::string_view half = take(line, 8, 2);
    if (half != "am" && half != "pm") {
      add(problems, "half of day", quoted(half) + " is not am or pm");
    }
  }
  bool hours_zero = false;
  if (reaches(10)) {
    const std::string_view hours = take(line, 10, 1);
    if (!is_digit(hours[0])) add(problems, "length hours", quoted(hours) + " is not a digit");
    hours_zero = hours[0] == '0';
  }
  if (reaches(11)) {
    const int minutes = two_digit_field(take(line, 11, 2), "length minutes", 0, 59, problems);
    if (hours_zero && minutes == 0) {
      add(problems, "playing time", "0:00 (the form refuses a showing of no length)");
    }
  }
  // The first field the line does not reach; those after it go unmentioned.
  for (size_t i = 0; i < 7; ++i) {
    if (!reaches(kColumns[i].from)) {
      add(problems, kColumns[i].field,
          "missing (the line ends before column " + std::to_string(kColumns[i].from + 1) + ")");
      break;
    }
  }
  return problems.size() == before;
}

bool check_line(std::string_view line, std::vector<LineProblem>& problems) {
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
  check_date_time(line, problems);
  if (line.size() == 13) {
    add(problems, "channel", "missing (the line ends before column 14)");
  } else if (line.size() > 13) {
    const std::string_view channel = take(line, 13, 3);
    if (channel.find_first_not_of(' ') == std::string_view::npos) {
      add(problems, "channel", "empty");
    } else if (channel.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos) {
      add(problems, "channel",
          quoted(channel) + " has lower-case letters (the form stores capitals)");
    }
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

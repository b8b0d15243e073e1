#include "cli/date_argument.h"

#include "charset/ascii.h"
#include "model/calendar.h"

namespace cli {

namespace {

// The further a date may lie from today in days, as +N or -N: far beyond
// any schedule, well inside every year the calendar takes.
constexpr long kFarthest = 100000;

// The whole number of 1 to `most` digits that `text` is, or -1.
long digits_of(std::string_view text, size_t most) {
  if (text.empty() || text.size() > most) return -1;
  long n = 0;
  for (char c : text) {
    if (!ascii::is_digit(c)) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::optional<long> day_of_argument(std::string_view text, long today) {
  if (text == "today") return today;
  if (text == "tomorrow") return today + 1;
  if (text == "yesterday") return today - 1;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    const long n = digits_of(text.substr(1), 6);
    if (n < 0 || n > kFarthest) return std::nullopt;
    return text[0] == '+' ? today + n : today - n;
  }
  const size_t first = text.find('-');
  const size_t second = first == std::string_view::npos ? first : text.find('-', first + 1);
  if (first != 4 || second == std::string_view::npos) return std::nullopt;
  const long year = digits_of(text.substr(0, 4), 4);
  const long month = digits_of(text.substr(first + 1, second - first - 1), 2);
  const long day = digits_of(text.substr(second + 1), 2);
  if (year < 0 || month < 0 || day < 0) return std::nullopt;
  const model::CivilDate date{static_cast<int>(year), static_cast<int>(month),
                              static_cast<int>(day)};
  if (!model::is_valid_date(date)) return std::nullopt;
  return model::days_from_civil(date);
}

}  // namespace cli

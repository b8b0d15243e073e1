/*
 * Turns a date argument into a day count: the two words first, then a strict ten-character shape,
 * and last the calendar itself.
 */
#include "cli/date_argument.h"

#include "charset/ascii.h"
#include "model/calendar.h"

namespace cli {

std::optional<long> day_of_argument(std::string_view text, long today) {
  if (text == "today") return today;
  if (text == "tomorrow") return today + 1;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!ascii::is_digit(text[i])) return std::nullopt;
  }
  auto number = [&](size_t at, size_t length) {
    int n = 0;
    for (size_t i = at; i < at + length; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  // Only digits reach this point, so 2026-04-31 becomes {2026, 4, 31}, which the calendar check
  // then refuses.
  const model::CivilDate date{number(0, 4), number(5, 2), number(8, 2)};
  if (!model::is_valid_date(date)) return std::nullopt;
  return model::days_from_civil(date);
}

}  // namespace cli

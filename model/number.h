// The number a text begins with: the one reading of a leading number, used
// where a record's fields are read back (the report, the showing times, the
// start-up date) and where the entry form takes a number field's value. Each
// caller says which of the optional parts its rule has.
#pragma once

#include <string_view>

#include "charset/ascii.h"

namespace model {

struct NumberRule {
  bool sign = false;      // one '+' or '-' may come before the digits
  bool fraction = false;  // a '.' and more digits may follow them
};

// After leading blanks (only blanks: a tab is no blank), the digits up to
// the first other character, with the parts the rule allows; a text that
// begins with no digit (its sign and point aside) is 0. T is the type the
// caller counts in: an int for a short field read in line, a double where a
// field may hold more digits than an int does.
template <typename T = double>
constexpr T leading_number(std::string_view text, NumberRule rule = {}) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (rule.sign && i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  T value = 0;
  bool any = false;
  for (; i < text.size() && ascii::is_digit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    any = true;
  }
  if (rule.fraction && i < text.size() && text[i] == '.') {
    T scale = T(1) / 10;
    for (++i; i < text.size() && ascii::is_digit(text[i]); ++i) {
      value += (text[i] - '0') * scale;
      scale /= 10;
      any = true;
    }
  }
  if (!any) return 0;
  return negative ? -value : value;
}

}  // namespace model

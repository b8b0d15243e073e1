// Which lines the purge keeps. A line whose first four characters are a real
// month and day ("MMDD") is dated by the year rule every tool uses
// (nearest_year of model/calendar.h): it stays unless that date is before
// today, so on 28 December a January showing stays and on 4 January a
// December one goes. Any other line (edited by hand, "0001", 31 February,
// empty, shorter than four characters) keeps the old text rule: it stays when
// its date key (its first four characters, fewer on a shorter line) is not
// below today's "MMDD" as text, by character codes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "model/calendar.h"

namespace model {

class PurgeRule {
 public:
  // The rule as of `today` (a real date).
  explicit PurgeRule(CivilDate today);

  // Whether the line (without its line end) stays. In line, as the purge
  // asks it of every line: a key of four digits is one look-up.
  bool keeps(std::string_view line) const {
    if (line.size() >= kKeyWidth) {
      const unsigned m1 = static_cast<unsigned char>(line[0]) - unsigned{'0'};
      const unsigned m2 = static_cast<unsigned char>(line[1]) - unsigned{'0'};
      const unsigned d1 = static_cast<unsigned char>(line[2]) - unsigned{'0'};
      const unsigned d2 = static_cast<unsigned char>(line[3]) - unsigned{'0'};
      if (m1 < 10 && m2 < 10 && d1 < 10 && d2 < 10)
        return digits_kept_[((m1 * 10 + m2) * 10 + d1) * 10 + d2] != 0;
    }
    return keeps_as_text(line);
  }

  // Today's date key, "MMDD".
  std::string_view today_key() const { return {today_key_.data(), kKeyWidth}; }

 private:
  static constexpr size_t kKeyWidth = 4;
  bool keeps_as_text(std::string_view line) const;

  std::array<char, kKeyWidth> today_key_{};
  // Every key of four digits, "0000" to "9999": whether its line stays.
  std::array<uint8_t, 10000> digits_kept_{};
};

}  // namespace model

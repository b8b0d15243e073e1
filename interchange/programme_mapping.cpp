/*
 * Turns the text and times of a programme into plain values and keeps no state; input it cannot
 * use comes back as an empty string, false or 0. What language_of returns, in lower case and
 * without region, is the form language_matches expects.
 */
#include "interchange/programme_mapping.h"

#include <algorithm>
#include <cstdint>

#include "charset/ascii.h"
#include "interchange/local_time.h"
#include "interchange/text.h"

namespace interchange {

std::string language_of(const char* lang) {
  if (lang == nullptr) return {};
  std::string_view value(lang);
  const size_t end = value.find_first_of("_.@-");
  std::string primary(value.substr(0, end));
  for (char& c : primary) c = ascii::to_lower(c);
  // The suffix is already cut, so "C.UTF-8" gives an empty language too.
  if (primary == "c" || primary == "posix") return {};
  return primary;
}

model::RecordValues record_values(const LocalTime& local, int minutes, std::string_view channel,
                                  std::string_view title) {
  model::RecordValues v;
  v.month = local.date.month;
  v.day = local.date.day;
  // Hours 0 and 12 both leave 0 and become 12; 13 becomes 1.
  v.start_hour = local.hour % 12 == 0 ? 12 : local.hour % 12;
  v.start_minutes = local.minute;
  v.half = local.hour < 12 ? "am" : "pm";
  v.length_hours = minutes / 60;
  v.length_minutes = minutes % 60;
  v.channel = channel;
  v.title = title;
  return v;
}

long local_day(time_t t) { return local_time_of(t).days; }

bool language_matches(std::string_view lang, const std::string& language) {
  if (language.empty()) return false;
  const size_t end = lang.find_first_of("-_");
  std::string_view primary = lang.substr(0, end);
  if (primary.size() != language.size()) return false;
  for (size_t i = 0; i < primary.size(); ++i) {
    // Only the attribute is lowered here, so `language` must come in lower case.
    if (ascii::to_lower(primary[i]) != language[i]) return false;
  }
  return true;
}

// Playing time in minutes from <length>; 0 when there is none or it is not a
// number of seconds, minutes or hours.
long length_minutes(const XmltvProgramme& p) {
  if (!p.has_length) return 0;
  std::string_view text = trim(p.length);
  // At most nine digits, so the sum built below cannot overflow.
  if (text.empty() || text.size() > 9) return 0;
  long n = 0;
  for (char c : text) {
    if (!ascii::is_digit(c)) return 0;
    n = n * 10 + (c - '0');
  }
  if (p.length_units == "minutes") return n;
  // Rounds to the nearest minute: 5430 seconds give 91, and 29 give 0, the same as no length.
  if (p.length_units == "seconds") return (n + 30) / 60;
  if (p.length_units == "hours") return n * 60;
  return 0;
}

}  // namespace interchange

#include "interchange/programme_mapping.h"

#include <algorithm>
#include <array>
#include <bit>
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
  if (primary == "c" || primary == "posix") return {};
  return primary;
}

model::RecordValues record_values(const LocalTime& local, int minutes, std::string_view channel,
                                  std::string_view title) {
  model::RecordValues v;
  v.month = local.month;
  v.day = local.day;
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

// Category words of movies in the languages of the listings services.
bool is_movie_category(std::string_view category) {
  static constexpr std::string_view kWords[] = {
      "movie",   "film",          "cinema", "cin\u00e9ma", "pel\u00edcula", "pelicula",
      "elokuva", "\u0444\u0438\u043b\u044c\u043c" /* фильм */,
      "\u0424\u0438\u043b\u044c\u043c" /* Фильм */, "\u6620\u753b" /* 映画 */,
      "\u7535\u5f71" /* 电影 */,
  };
  static_assert(std::size(kWords) <= 16);
  // For each byte, the words that begin with it.
  static const std::array<uint16_t, 256> kFirst = [] {
    std::array<uint16_t, 256> first{};
    for (size_t k = 0; k < std::size(kWords); ++k)
      first[static_cast<unsigned char>(kWords[k][0])] |= static_cast<uint16_t>(1u << k);
    return first;
  }();
  // ASCII letters are compared in lower case (the words are written so), the
  // other bytes as they are; the first 64 bytes are looked at. One pass: at
  // each place only the words that begin with its byte are compared. This
  // runs for every category of every programme.
  auto lower = [](char c) { return ascii::to_lower(c); };
  const size_t n = std::min<size_t>(category.size(), 64);
  for (size_t i = 0; i < n; ++i) {
    unsigned mask = kFirst[static_cast<unsigned char>(lower(category[i]))];
    while (mask != 0) {
      const std::string_view word = kWords[std::countr_zero(mask)];
      mask &= mask - 1;
      if (word.size() > n - i) continue;
      size_t j = 1;
      while (j < word.size() && lower(category[i + j]) == word[j]) ++j;
      if (j == word.size()) return true;
    }
  }
  return false;
}

bool language_matches(std::string_view lang, const std::string& language) {
  if (language.empty()) return false;
  const size_t end = lang.find_first_of("-_");
  std::string_view primary = lang.substr(0, end);
  if (primary.size() != language.size()) return false;
  for (size_t i = 0; i < primary.size(); ++i) {
    if (ascii::to_lower(primary[i]) != language[i]) return false;
  }
  return true;
}

// Playing time in minutes from <length>; 0 when there is none or it is not a
// number of seconds, minutes or hours.
long length_minutes(const XmltvProgramme& p) {
  if (!p.has_length) return 0;
  std::string_view text = trim(p.length);
  if (text.empty() || text.size() > 9) return 0;
  long n = 0;
  for (char c : text) {
    if (!ascii::is_digit(c)) return 0;
    n = n * 10 + (c - '0');
  }
  if (p.length_units == "minutes") return n;
  if (p.length_units == "seconds") return (n + 30) / 60;
  if (p.length_units == "hours") return n * 60;
  return 0;
}

}  // namespace interchange

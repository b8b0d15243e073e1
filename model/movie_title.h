// Which lines are one movie: the recording plan takes at most one showing
// of each. Two titles are the same movie when they are equal once the blanks
// at both ends are cut off and letters are compared without their case
// ("Night Harbor" and " NIGHT HARBOR  "), the accented and Greek letters of
// code page 437 that have both cases too ("CAF\x90" and "caf\x82", CAFÉ and
// café); every other byte counts as it is.
#pragma once

#include <string>
#include <string_view>

#include "charset/ascii.h"

namespace model {

// The title without the blanks at its ends.
inline std::string_view trimmed_title(std::string_view title) {
  const size_t first = title.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return title.substr(first, title.find_last_not_of(' ') - first + 1);
}

// The lower case of a code page 437 byte: ASCII, and the capitals of the
// page that have a small letter there (Ç ü É Ä Å Æ Ö Ü Ñ Σ Φ); any other
// byte as it is.
inline char cp437_lower(char c) {
  switch (static_cast<unsigned char>(c)) {
    case 0x80: return '\x87';  // Ç ç
    case 0x9A: return '\x81';  // Ü ü
    case 0x90: return '\x82';  // É é
    case 0x8E: return '\x84';  // Ä ä
    case 0x8F: return '\x86';  // Å å
    case 0x92: return '\x91';  // Æ æ
    case 0x99: return '\x94';  // Ö ö
    case 0xA5: return '\xA4';  // Ñ ñ
    case 0xE4: return '\xE5';  // Σ σ
    case 0xE8: return '\xED';  // Φ φ
    default: return ascii::to_lower(c);
  }
}

// The text that is equal for two titles exactly when they are one movie.
inline std::string movie_key(std::string_view title) {
  std::string key(trimmed_title(title));
  for (char& c : key) c = cp437_lower(c);
  return key;
}

}  // namespace model

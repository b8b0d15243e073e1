// Which lines are one movie: the recording plan takes at most one showing
// of each. Two titles are the same movie when they are equal once the blanks
// at both ends are cut off and letters are compared without their case
// ("Night Harbor" and " NIGHT HARBOR  "); every other byte counts as it is.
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

// The text that is equal for two titles exactly when they are one movie.
inline std::string movie_key(std::string_view title) {
  std::string key(trimmed_title(title));
  for (char& c : key) c = ascii::to_lower(c);
  return key;
}

}  // namespace model

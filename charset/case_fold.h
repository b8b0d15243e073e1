// Case folding beyond ASCII, for matching what a user types against titles
// and categories: the letters of the Latin, Greek and Cyrillic alphabets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace charset {

// The lower case of a letter of the Latin (U+0000-U+017F), Greek and
// Cyrillic alphabets, the Greek final sigma as the plain one; any other
// character as it is.
char32_t fold_case(char32_t cp);

// The character at utf8[i] (i < size), folded, into cp; its length (1, and
// U+FFFD, for a byte that is no valid UTF-8).
size_t folded_at(std::string_view utf8, size_t i, char32_t& cp);

// UTF-8 text as folded code points.
std::u32string case_folded(std::string_view utf8);

}  // namespace charset

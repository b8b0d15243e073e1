#include "charset/case_fold.h"

#include "charset/ascii.h"
#include "charset/utf8.h"

namespace charset {

// The lower case of the letters of the Latin, Greek and Cyrillic alphabets
// (and the Greek final sigma as the plain one); any other character as it is.
char32_t fold_case(char32_t cp) {
  if (cp < 0x80) return ascii::to_lower(cp);
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
  if (cp < 0x100) return cp;
  // clang-format off
  if (cp <= 0x17F) {
    if (cp == 0x130) return 'i';
    if (cp == 0x178) return 0xFF;
    if ((cp <= 0x137 || (cp >= 0x14A && cp <= 0x177)) && cp % 2 == 0) return cp + 1;
    if (((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) && cp % 2 == 1) return cp + 1;
    return cp;
  }
  // clang-format on
  if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) return cp + 32;
  if (cp == 0x386) return 0x3AC;
  if (cp >= 0x388 && cp <= 0x38A) return cp + 37;
  if (cp == 0x38C) return 0x3CC;
  if (cp == 0x38E || cp == 0x38F) return cp + 63;
  if (cp == 0x3C2) return 0x3C3;
  if (cp >= 0x410 && cp <= 0x42F) return cp + 32;
  if (cp >= 0x400 && cp <= 0x40F) return cp + 80;
  return cp;
}

// The character at text[i], folded, and its length (1 for a byte that is no
// valid UTF-8, taken as itself).
size_t folded_at(std::string_view text, size_t i, char32_t& cp) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    cp = fold_case(b);
    return 1;
  }
  const size_t length = utf8::sequence_at(text, i, cp);
  if (length == 0) {
    cp = 0xFFFD;
    return 1;
  }
  cp = fold_case(cp);
  return length;
}

std::u32string case_folded(std::string_view text) {
  std::u32string out;
  char32_t cp = 0;
  for (size_t i = 0; i < text.size();) {
    i += folded_at(text, i, cp);
    out += cp;
  }
  return out;
}

}  // namespace charset

// UTF-8, decoded one byte at a time: the one decoder of the tree, used for
// keys typed in UTF-8 and for names made printable. Overlong forms,
// surrogates and code points above U+10FFFF are no characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

class Decoder {
 public:
  enum class Step {
    kMore,       // inside a character: more bytes to come
    kCharacter,  // a whole character: character() has it
    kBadStart,   // the byte begins no character (it is used up)
    kBrokenOff,  // the byte does not continue the character begun; it is not
                 // used up and should be read afresh
  };

  Step feed(unsigned char byte);
  char32_t character() const { return cp_; }
  // Inside a character.
  bool pending() const { return need_ > 0; }
  void reset() { need_ = 0; }

 private:
  char32_t cp_ = 0;
  int need_ = 0;
  unsigned char lo_ = 0x80, hi_ = 0xBF;  // the range of the next byte
};

// The length of the character at text[i] (one byte for ASCII) with its code
// point in cp; 0 when the bytes there are no valid character.
size_t sequence_at(std::string_view text, size_t i, char32_t& cp);

// Whether a code point reorders the text around it on a terminal that
// follows the bidirectional algorithm: the embeddings and overrides
// (U+202A-202E) and the isolates (U+2066-2069). Text from outside shows them
// as "?".
constexpr bool is_bidi_control(char32_t cp) {
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// Appends the UTF-8 form of a code point (U+0000 to U+10FFFF).
void append(std::string& out, char32_t cp);

}  // namespace utf8

/*
 * Turns bytes into code points and back. Between calls feed keeps one character's state: need_
 * counts the bytes still due, cp_ gathers their bits, and lo_ to hi_ bounds the next byte.
 * sequence_at runs a fresh Decoder from a given index; append checks nothing, so the caller must
 * keep out surrogates and values too large.
 */
#include "charset/utf8.h"

namespace utf8 {

Decoder::Step Decoder::feed(unsigned char byte) {
  if (need_ == 0) {
    lo_ = 0x80;
    hi_ = 0xBF;
    if (byte < 0x80) {
      cp_ = byte;
      return Step::kCharacter;
    }
    // C0 and C1 could begin only overlong forms of ASCII, so the two-byte leads start at C2.
    if (byte >= 0xC2 && byte <= 0xDF) {
      need_ = 1;
      cp_ = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      need_ = 2;
      cp_ = byte & 0x0F;
      if (byte == 0xE0) lo_ = 0xA0;  // no overlong forms
      if (byte == 0xED) hi_ = 0x9F;  // no surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      need_ = 3;
      cp_ = byte & 0x07;
      if (byte == 0xF0) lo_ = 0x90;
      if (byte == 0xF4) hi_ = 0x8F;  // nothing above U+10FFFF
    } else {
      return Step::kBadStart;
    }
    return Step::kMore;
  }
  if (byte < lo_ || byte > hi_) {
    need_ = 0;
    return Step::kBrokenOff;
  }
  cp_ = (cp_ << 6) | (byte & 0x3F);
  // Only the second byte can have a narrowed range, so the full one returns here. E2 82 AC takes
  // cp_ through 0x2 and 0x82 to 0x20AC.
  lo_ = 0x80;
  hi_ = 0xBF;
  return --need_ > 0 ? Step::kMore : Step::kCharacter;
}

size_t sequence_at(std::string_view text, size_t i, char32_t& cp) {
  Decoder decoder;
  for (size_t k = i; k < text.size(); ++k) {
    switch (decoder.feed(static_cast<unsigned char>(text[k]))) {
      case Decoder::Step::kMore: continue;
      case Decoder::Step::kCharacter: cp = decoder.character(); return k - i + 1;
      case Decoder::Step::kBadStart:
      case Decoder::Step::kBrokenOff: return 0;
    }
  }
  return 0;  // cut short by the end of the text
}

void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace utf8

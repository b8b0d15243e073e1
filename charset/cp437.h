// Code page 437: the character set of the PC text screen, and the way back
// from Unicode for keys typed in UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cp437 {

// The Unicode code point of each of the 256 glyphs. Codes 0-31 and 127 map to
// their picture glyphs (1 is a smiling face, 26 an arrow), so that no byte of
// data can ever reach a terminal as a control character.
char32_t to_unicode(uint8_t code);

// The glyph of one code as UTF-8 (one to three bytes).
std::string_view to_utf8(uint8_t code);

// The code of a Unicode character in the code page, if it has one. Plain ASCII
// 32-126 maps to itself.
std::optional<uint8_t> from_unicode(char32_t cp);

// A whole text of CP437 bytes as UTF-8.
std::string text_to_utf8(std::string_view cp437_text);

// UTF-8 text (what a user types on the command line) as CP437 bytes: each
// character by from_unicode, "?" for one the page lacks; text that is not
// valid UTF-8 is taken as CP437 bytes already, as it is.
std::string text_from_utf8(std::string_view utf8_text);

}  // namespace cp437

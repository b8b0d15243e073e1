// Text made safe for a terminal: no byte of a name or a file acts on it.
#pragma once

#include <string>
#include <string_view>

namespace interpreter {

// A file name or other text from the command line made safe to show: control
// characters and bytes that are not UTF-8 become their code-page glyphs. In a
// locale whose codeset is not UTF-8, the bytes that are characters of that
// codeset on their own stay, every other byte becomes '?'.
std::string printable(std::string_view text);

// File bytes for a terminal: CP437 as the terminal's codeset shows it (UTF-8,
// or the locale's codeset with the line-drawing set), CR, LF, TAB and BS
// kept, every other control byte drawn as its glyph, so nothing acts on the
// terminal. The terminal's G0 set is ASCII before and after.
void append_for_terminal(std::string& out, std::string_view bytes);

}  // namespace interpreter

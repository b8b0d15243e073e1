// File bytes made safe for a terminal: no byte of a file acts on it. (Names
// and messages go through charset::for_terminal.)
#pragma once

#include <string>
#include <string_view>

namespace interpreter {

// File bytes for a terminal: CP437 as the terminal's codeset shows it (UTF-8,
// or the locale's codeset with the line-drawing set), CR, LF, TAB and BS
// kept, every other control byte drawn as its glyph, so nothing acts on the
// terminal. The terminal's G0 set is ASCII before and after.
void append_for_terminal(std::string& out, std::string_view bytes);

}  // namespace interpreter

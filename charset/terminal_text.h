// Text made safe for a terminal: the one rule for what the programs write to
// a terminal outside the screens (messages, names, the subcommands' output).
#pragma once

#include <string>
#include <string_view>

namespace charset {

// `text` as the terminal of the locale (LC_CTYPE) shows it, with nothing in
// it acting on the terminal. The text is our own (ASCII, line ends, code-page
// glyphs in UTF-8) or comes from outside (file names and arguments: any
// bytes). Printable ASCII stays; LF, and CR right before LF, stay as line
// ends; every other control byte (a lone CR too) and every byte that is no
// UTF-8 goes as its code-page glyph; a bidirectional embedding, override or
// isolate (U+202A-202E, U+2066-2069) goes as '?'. In a codeset other than UTF-8 a glyph
// goes as that codeset shows it (lines through the line-drawing set, the
// terminal's G0 set ASCII again at the end), a byte that is a character of
// the codeset on its own as it is, and a character the codeset lacks as '?'.
std::string for_terminal(std::string_view text);

class TerminalCharset;
// The same for a terminal of the given codeset.
std::string for_terminal(std::string_view text, const TerminalCharset& terminal);

}  // namespace charset

#include "charset/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

#include "charset/terminal_charset.h"

namespace charset {
namespace {

// The one rule for text that reaches a terminal from reelregs and reelcmd
// alike: line ends stay, nothing else acts on the terminal, and a codeset
// other than UTF-8 gets its own characters.
TEST(ForTerminal, WhatEachCodesetMakesOfText) {
  const TerminalCharset utf8, latin1("ISO-8859-1");
  struct Case {
    const char* name;
    const TerminalCharset& terminal;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"ASCII and line ends", utf8, "a b\nc\r\n", "a b\nc\r\n"},
      {"escape sequence", utf8, "NO\x1b[2J", "NO\u2190[2J"},
      {"lone CR and bell", utf8, "a\rb\x07", "a\u266Ab\u2022"},
      {"DEL", utf8, "\x7f", "\u2302"},
      {"UTF-8 stays", utf8, "caf\u00e9 \u2550", "caf\u00e9 \u2550"},
      {"C1 control in UTF-8", utf8,
       "\xc2\x9b"
       "2J",
       "\u252C\u00A2"
       "2J"},
      {"byte that is no UTF-8", utf8, "a\xe9z", "a\u0398z"},
      {"Latin-1 byte of a name", latin1, "caf\xe9", "caf\xe9"},
      {"UTF-8 glyph in Latin-1", latin1, "caf\u00e9", "caf\xe9"},
      {"line glyph in Latin-1", latin1, "\u2550\u2550 x", "\x1b(0qq\x1b(B x"},
      {"no such character", latin1, "\u03b1", "?"},
      {"bidirectional override", utf8, "evil\u202Etxt.exe", "evil?txt.exe"},
      {"every embedding and isolate", utf8,
       "\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069", "?????????"},
      {"the characters around them stay", utf8, "\u2010\u206A", "\u2010\u206A"},
      {"override in Latin-1", latin1, "a\u2067b", "a?b"},
      {"escape in Latin-1", latin1, "\x1b[2J", "?[2J"},
  };
  for (const Case& c : cases) EXPECT_EQ(for_terminal(c.text, c.terminal), c.shown) << c.name;
}

}  // namespace
}  // namespace charset

#include "charset/terminal_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace charset {
namespace {

std::string written(const TerminalCharset& cs, std::string_view cp437_text) {
  GlyphWriter w(cs);
  std::string out;
  for (unsigned char c : cp437_text) {
    if (c >= 0x20 && c < 0x7F) {
      w.put_text(std::string(1, static_cast<char>(c)), out);
    } else {
      w.put(c, out);
    }
  }
  w.finish(out);
  return out;
}

TEST(TerminalCharset, CodesetNamesThatAreUtf8) {
  for (const char* name : {"UTF-8", "utf8", "Utf-8"})
    EXPECT_TRUE(TerminalCharset(name).utf8()) << name;
  for (const char* name : {"ANSI_X3.4-1968", "ISO-8859-1", "KOI8-R"})
    EXPECT_FALSE(TerminalCharset(name).utf8()) << name;
}

// What each codeset makes of a code-page byte: its own character where it
// has one, the line-drawing set for lines, corners and shades, else '?'.
TEST(TerminalCharset, GlyphsByCodeset) {
  struct Case {
    const char* codeset;
    unsigned char code;
    std::string bytes;
    Form form;
  };
  const Case cases[] = {
      {"UTF-8", 205, "\u2550", Form::kText},             // ═
      {"UTF-8", 1, "\u263A", Form::kText},               // ☺
      {"ISO-8859-1", 130, "\xE9", Form::kText},          // é
      {"ISO-8859-1", 155, "\xA2", Form::kText},          // ¢
      {"ISO-8859-1", 250, "\xB7", Form::kText},          // · Latin-1 has it
      {"ISO-8859-1", 224, "?", Form::kText},             // α
      {"ISO-8859-1", 205, "q", Form::kLineDrawing},      // ═ as ─
      {"ISO-8859-1", 213, "l", Form::kLineDrawing},      // ╒ as ┌
      {"ISO-8859-1", 190, "j", Form::kLineDrawing},      // ╛ as ┘
      {"ISO-8859-1", 206, "n", Form::kLineDrawing},      // ╬ as ┼
      {"ISO-8859-1", 178, "a", Form::kLineDrawing},      // ▓ as the checkerboard
      {"ISO-8859-1", 219, " ", Form::kReverseBlank},     // █
      {"ANSI_X3.4-1968", 130, "?", Form::kText},         // é
      {"ANSI_X3.4-1968", 250, "~", Form::kLineDrawing},  // · from the line-drawing set
      {"ANSI_X3.4-1968", 248, "f", Form::kLineDrawing},  // °
      {"ANSI_X3.4-1968", 156, "}", Form::kLineDrawing},  // £
      {"ANSI_X3.4-1968", 27, "?", Form::kText},          // the picture of ESC, never ESC
      {"ANSI_X3.4-1968", 0, " ", Form::kText},
      {"KOI8-R", 196, "q", Form::kLineDrawing},  // KOI8-R's own ─ sits among C1 bytes
      {"KOI8-R", 254, "?", Form::kText},         // ■ is 0x94 there: a C1 byte, not sent
  };
  for (const Case& c : cases) {
    TerminalCharset cs(c.codeset);
    EXPECT_EQ(cs.glyph(c.code).bytes, c.bytes) << c.codeset << " " << int(c.code);
    EXPECT_EQ(cs.glyph(c.code).form, c.form) << c.codeset << " " << int(c.code);
  }
}

TEST(TerminalCharset, BytesOfTextThatShowAlone) {
  TerminalCharset latin1("ISO-8859-1"), ascii("ANSI_X3.4-1968"), utf8;
  EXPECT_TRUE(latin1.shows_alone('a'));
  EXPECT_TRUE(latin1.shows_alone(0xE9));   // é
  EXPECT_FALSE(latin1.shows_alone(0x9B));  // a C1 control
  EXPECT_FALSE(latin1.shows_alone(0x1B));
  EXPECT_FALSE(ascii.shows_alone(0xE9));
  EXPECT_FALSE(utf8.shows_alone(0xC3));  // UTF-8 text is read as UTF-8, not byte by byte
}

TEST(TerminalCharset, TheLineDrawingSetIsSwitchedOnlyAtChangesAndLeftInAscii) {
  TerminalCharset latin1("ISO-8859-1");
  EXPECT_EQ(written(latin1, "\xD5\xCD\xCD\xB8 ab\xB0\xB0"), "\x1b(0lqqk\x1b(B ab\x1b(0aa\x1b(B");
  EXPECT_EQ(written(latin1, "caf\x82 \xDB!"), "caf\xE9 \x1b[7m \x1b[27m!");
  // UTF-8 needs no switch.
  EXPECT_EQ(written(TerminalCharset(), "\xD5\xCD ab"), "\u2552\u2550 ab");
}

TEST(TerminalCharset, AnUnknownSetIsMadeAsciiBeforeText) {
  TerminalCharset latin1("ISO-8859-1");
  GlyphWriter w(latin1);
  std::string out;
  w.forget();
  w.put_text("ab", out);
  w.put(205, out);
  w.finish(out);
  EXPECT_EQ(out, "\x1b(Bab\x1b(0q\x1b(B");
}

}  // namespace
}  // namespace charset

namespace charset {
namespace {

// A hosted command's cell must not turn the rows around it either.
TEST(TerminalCharset, ABidirectionalControlInACellIsShownAsAQuestionMark) {
  for (const char* codeset : {"UTF-8", "ISO-8859-1"}) {
    const TerminalCharset cs(codeset);
    for (const char32_t cp :
         {char32_t{0x202A}, char32_t{0x202E}, char32_t{0x2066}, char32_t{0x2069}})
      EXPECT_EQ(cs.other_glyph(cp), "?")
          << codeset << " U+" << std::hex << static_cast<unsigned>(cp);
    EXPECT_NE(cs.other_glyph(0xE9), "?") << codeset;
  }
}

}  // namespace
}  // namespace charset

/*
 * Walks the text once, copying runs of printable ASCII whole and judging every other byte or UTF-8
 * sequence by itself. One GlyphWriter carries the G0 state through the pass, so finish() has to
 * come last.
 */
#include "charset/terminal_text.h"

#include "charset/ascii.h"
#include "charset/cp437.h"
#include "charset/terminal_charset.h"
#include "charset/utf8.h"

namespace charset {

std::string for_terminal(std::string_view text) {
  return for_terminal(text, TerminalCharset::from_locale());
}

std::string for_terminal(std::string_view text, const TerminalCharset& terminal) {
  GlyphWriter glyphs(terminal);
  std::string out;
  // An eighth is spare (80 bytes reserve 90), since a glyph can take more bytes than the byte it
  // stands for.
  out.reserve(text.size() + text.size() / 8);
  size_t i = 0;
  while (i < text.size()) {
    size_t run = i;
    while (run < text.size() && ascii::is_printable(text[run])) ++run;
    if (run > i) {
      glyphs.put_text(text.substr(i, run - i), out);
      i = run;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n' || (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      glyphs.put_text(text.substr(i, 1), out);
      ++i;
      continue;
    }
    char32_t cp = 0;
    const size_t length = utf8::sequence_at(text, i, cp);
    if (length == 0 || cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
      // One byte is used up here even when a longer sequence was decoded: C2 85 (U+0085) gives the
      // glyph of C2, then 85 is judged afresh as a byte that starts no character.
      if (length == 0 && !terminal.utf8() && terminal.shows_alone(byte)) {
        glyphs.put_text(text.substr(i, 1), out);
      } else {
        glyphs.put(byte, out);
      }
      ++i;
      continue;
    }
    // A bidirectional control would reorder what follows it: it goes as a
    // character the codeset lacks (the code page has none of them).
    if (terminal.utf8() && !utf8::is_bidi_control(cp)) {
      glyphs.put_text(text.substr(i, length), out);
    } else if (const auto code = cp437::from_unicode(cp)) {
      glyphs.put(*code, out);
    } else {
      glyphs.put_text("?", out);
    }
    i += length;
  }
  glyphs.finish(out);
  return out;
}

}  // namespace charset

/*
 * Splits file bytes into stretches that pass as text and single control bytes drawn as glyphs, all
 * through one GlyphWriter, whose finish() has to come last.
 */
#include "interpreter/printable.h"

#include "charset/ascii.h"
#include "charset/terminal_charset.h"

namespace interpreter {

void append_for_terminal(std::string& out, std::string_view bytes) {
  charset::GlyphWriter glyphs(charset::TerminalCharset::from_locale());
  size_t run = 0;  // start of the bytes that pass unchanged
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    bool passes = ascii::is_printable(b) || b == '\r' || b == '\n' || b == '\t' || b == '\b';
    if (passes) continue;
    if (i > run) glyphs.put_text(bytes.substr(run, i - run), out);
    glyphs.put(b, out);
    run = i + 1;
  }
  // When the last byte was drawn as a glyph, run equals bytes.size() and nothing is left.
  if (bytes.size() > run) glyphs.put_text(bytes.substr(run), out);
  glyphs.finish(out);
}

}  // namespace interpreter

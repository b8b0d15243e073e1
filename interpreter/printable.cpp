#include "interpreter/printable.h"

#include "charset/cp437.h"
#include "charset/terminal_charset.h"
#include "charset/utf8.h"

namespace interpreter {

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const charset::TerminalCharset& terminal = charset::TerminalCharset::from_locale();
  if (!terminal.utf8()) {
    // Bytes of the terminal's own codeset as they are; anything else, which
    // would be no character there or act on the terminal, as '?'.
    for (unsigned char b : text) out += terminal.shows_alone(b) ? static_cast<char>(b) : '?';
    return out;
  }
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    size_t len = utf8::sequence_at(text, i, cp);
    bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
    if (len == 0 || control) {
      out += cp437::to_utf8(static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
  }
  return out;
}

void append_for_terminal(std::string& out, std::string_view bytes) {
  charset::GlyphWriter glyphs(charset::TerminalCharset::from_locale());
  size_t run = 0;  // start of the bytes that pass unchanged
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    bool passes = (b >= 32 && b < 127) || b == '\r' || b == '\n' || b == '\t' || b == '\b';
    if (passes) continue;
    if (i > run) glyphs.put_text(bytes.substr(run, i - run), out);
    glyphs.put(b, out);
    run = i + 1;
  }
  if (bytes.size() > run) glyphs.put_text(bytes.substr(run), out);
  glyphs.finish(out);
}

}  // namespace interpreter

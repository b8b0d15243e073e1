// How a terminal shows the code page: in UTF-8, or in the codeset of the
// locale (LC_CTYPE) with the VT100 line-drawing set for the lines, corners and
// shades, which xterm, rxvt, the Linux console, tmux and screen all have.
// Nothing outside the terminal's codeset is ever sent: a glyph it lacks is '?'.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace charset {

// How a glyph reaches the terminal.
enum class Form : uint8_t {
  kText,          // bytes of the terminal's codeset, in its ASCII set (G0 = B)
  kLineDrawing,   // one letter of the VT100 line-drawing set (G0 = 0)
  kReverseBlank,  // a blank in reverse video (the full block)
};

struct Glyph {
  std::string bytes;
  Form form = Form::kText;
};

// Whether nl_langinfo's name of a codeset names UTF-8, in any spelling
// ("UTF-8", "utf8").
bool names_utf8(std::string_view codeset);

class TerminalCharset {
 public:
  // UTF-8: every glyph as its Unicode character.
  TerminalCharset();
  // The codeset as nl_langinfo(CODESET) names it ("ISO-8859-1",
  // "ANSI_X3.4-1968"); "UTF-8" (any spelling) is the UTF-8 form.
  explicit TerminalCharset(std::string_view codeset);
  ~TerminalCharset();
  // It holds its converter into the codeset.
  TerminalCharset(const TerminalCharset&) = delete;
  TerminalCharset& operator=(const TerminalCharset&) = delete;

  // The codeset of the environment's locale: setlocale(LC_CTYPE, "") then
  // nl_langinfo(CODESET); read once.
  static const TerminalCharset& from_locale();

  bool utf8() const { return utf8_; }
  const std::string& codeset() const { return codeset_; }
  const Glyph& glyph(uint8_t code) const { return glyphs_[code]; }
  // Whether a byte of text in the locale's codeset (a file name) is a
  // printable character of it on its own: ASCII 32-126, and for a
  // single-byte codeset other than UTF-8 the bytes 160-255 it defines.
  bool shows_alone(uint8_t byte) const { return alone_[byte]; }
  // A character that is not in the code page, for one cell: as UTF-8, else
  // as the codeset has it, else "?". The converter into the codeset is
  // opened once, with the charset, and used by one call at a time.
  std::string other_glyph(char32_t cp) const;

 private:
  bool utf8_ = true;
  std::string codeset_ = "UTF-8";
  std::array<Glyph, 256> glyphs_;
  std::array<bool, 256> alone_{};
  void* to_codeset_ = nullptr;  // iconv_t from UTF-8; null when there is none
  mutable std::mutex converting_;
};

// Appends glyphs for one batch of output, switching the terminal's G0 set
// into the line-drawing set and back only where the form changes; finish()
// leaves it in ASCII, so that text written later reads as text.
class GlyphWriter {
 public:
  explicit GlyphWriter(const TerminalCharset& charset) : charset_(&charset) {}

  // The glyph of one code-page byte.
  void put(uint8_t code, std::string& out);
  // A character that is not in the code page (other_glyph), in G0's ASCII set.
  void put_other(char32_t cp, std::string& out);
  // ASCII text (32-126) of our own, as it is.
  void put_text(std::string_view text, std::string& out);
  // G0 back to ASCII when it is not.
  void finish(std::string& out);
  // The terminal's G0 set is not known (someone else wrote to it): the next
  // text switches to ASCII first. Without effect for UTF-8.
  void forget();
  // Whether the glyph of code goes out as it is in the set now in use (so
  // that it can be sent again without a switch).
  bool fits(uint8_t code) const;
  const TerminalCharset& charset() const { return *charset_; }

 private:
  enum class G0 : uint8_t { kAscii, kLineDrawing, kUnknown };
  void to(G0 set, std::string& out);

  const TerminalCharset* charset_;
  G0 g0_ = G0::kAscii;
};

}  // namespace charset

#include "charset/terminal_charset.h"

#include <cerrno>
#include <clocale>
#include <cwchar>
#include <iconv.h>
#include <langinfo.h>

#include "charset/ascii.h"
#include "charset/cp437.h"
#include "charset/utf8.h"

namespace charset {
namespace {

// G0 designations (ECMA-35), and reverse video on and off around a blank.
constexpr std::string_view kLineDrawingOn = "\x1b(0";
constexpr std::string_view kAsciiOn = "\x1b(B";
constexpr std::string_view kReverseBlank = "\x1b[7m \x1b[27m";

// The VT100 line-drawing letter of the code page's lines, corners and shades
// (176-218): double lines become single ones, every shade the checkerboard.
constexpr char kBoxLetters[218 - 176 + 1] = {
    'a', 'a', 'a',                                // 176-178 shades
    'x', 'u', 'u', 'u', 'k', 'k', 'u', 'x', 'k',  // 179-187
    'j', 'j', 'j', 'k', 'm', 'v', 'w', 't', 'q',  // 188-196
    'n', 't', 't', 'm', 'l', 'v', 'w', 't', 'q',  // 197-205
    'n', 'v', 'v', 'w', 'w', 'm', 'm', 'l', 'l',  // 206-214
    'n', 'n', 'j', 'l',                           // 215-218
};

// Other glyphs the line-drawing set has, for a codeset without them.
char line_drawing_extra(char32_t cp) {
  switch (cp) {
    case U'\u2666': return '`';  // diamond
    case U'\u00B0': return 'f';  // degree
    case U'\u00B1': return 'g';  // plus-minus
    case U'\u2264': return 'y';
    case U'\u2265': return 'z';
    case U'\u03C0': return '{';  // pi
    case U'\u00A3': return '}';  // pound
    case U'\u00B7':              // middle dot
    case U'\u2219': return '~';  // bullet operator
    default: return 0;
  }
}

// The character in the codeset, one terminal cell wide; empty when the
// codeset has none (or only bytes that would act on a terminal).
std::string in_codeset(iconv_t cd, char32_t cp) {
  std::string from;
  utf8::append(from, cp);
  char in[4];
  // Four bytes hold the longest UTF-8 character; iconv goes by the length, so no terminator is
  // needed.
  from.copy(in, from.size());
  char outbuf[16];
  char* inp = in;
  size_t inleft = from.size();
  char* outp = outbuf;
  size_t outleft = sizeof outbuf;
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (::iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1) || inleft != 0)
    return {};
  // A shift state (stateful codesets) is closed; its bytes are part of it.
  if (::iconv(cd, nullptr, nullptr, &outp, &outleft) == static_cast<size_t>(-1)) return {};
  std::string bytes(outbuf, static_cast<size_t>(outp - outbuf));
  for (unsigned char b : bytes) {
    // Refuses control bytes, C1 ones included. That also turns down a character that a stateful
    // codeset reaches through an escape sequence, since ESC is 0x1B.
    if (b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0)) return {};
  }
  // A multibyte character may take two cells, which would push the rest of the row along. wcwidth
  // answers for the current LC_CTYPE, which from_locale sets before it builds the table.
  if (bytes.size() > 1 && ::wcwidth(static_cast<wchar_t>(cp)) != 1) return {};
  return bytes;
}

}  // namespace

bool names_utf8(std::string_view codeset) {
  // Case, hyphens and underscores do not count: "utf-8" and "UTF_8" both become UTF8.
  std::string plain;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    plain += ascii::to_upper(c);
  }
  return plain == "UTF8";
}

namespace {

// Whether one byte is a whole character of the codeset converted from.
bool whole_character(iconv_t cd, uint8_t byte) {
  char in[1] = {static_cast<char>(byte)};
  char outbuf[8];
  char* inp = in;
  size_t inleft = 1;
  char* outp = outbuf;
  size_t outleft = sizeof outbuf;
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // The lead byte of a multibyte character makes iconv fail as incomplete, and a byte taken in
  // without output, such as a shift, leaves outp where it was; neither counts as a character.
  return ::iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1) && inleft == 0 &&
         outp != outbuf;
}

}  // namespace

TerminalCharset::TerminalCharset() {
  for (int b = 32; b < 127; ++b) alone_[b] = true;
  for (int c = 0; c < 256; ++c)
    glyphs_[c].bytes = std::string(cp437::to_utf8(static_cast<uint8_t>(c)));
}

TerminalCharset::TerminalCharset(std::string_view codeset) : TerminalCharset() {
  codeset_ = std::string(codeset);
  utf8_ = names_utf8(codeset);
  if (utf8_) return;
  iconv_t cd = ::iconv_open(codeset_.c_str(), "UTF-8");
  for (int c = 0; c < 256; ++c) {
    Glyph& g = glyphs_[c];
    const char32_t cp = cp437::to_unicode(static_cast<uint8_t>(c));
    if (ascii::is_printable(cp)) {
      g = Glyph{std::string(1, static_cast<char>(cp)), Form::kText};
    } else if (c >= 176 && c <= 218) {
      g = Glyph{std::string(1, kBoxLetters[c - 176]), Form::kLineDrawing};
    } else if (c == 219) {
      g = Glyph{" ", Form::kReverseBlank};
    } else if (std::string bytes =
                   cd == reinterpret_cast<iconv_t>(-1) ? std::string() : in_codeset(cd, cp);
               !bytes.empty()) {
      g = Glyph{std::move(bytes), Form::kText};
    } else if (char letter = line_drawing_extra(cp)) {
      g = Glyph{std::string(1, letter), Form::kLineDrawing};
    } else {
      g = Glyph{"?", Form::kText};
    }
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) to_codeset_ = cd;
  iconv_t back = ::iconv_open("UTF-8", codeset_.c_str());
  if (back != reinterpret_cast<iconv_t>(-1)) {
    for (int b = 0xA0; b < 256; ++b) alone_[b] = whole_character(back, static_cast<uint8_t>(b));
    ::iconv_close(back);
  }
}

std::string TerminalCharset::other_glyph(char32_t cp) const {
  // A hosted command's text must not turn the rows around it either.
  if (utf8::is_bidi_control(cp)) return "?";
  std::string bytes;
  if (utf8_) {
    utf8::append(bytes, cp);
    return bytes;
  }
  if (ascii::is_printable(cp)) return std::string(1, static_cast<char>(cp));
  if (to_codeset_ != nullptr) {
    const std::lock_guard<std::mutex> one_at_a_time(converting_);
    bytes = in_codeset(static_cast<iconv_t>(to_codeset_), cp);
  }
  return bytes.empty() ? "?" : bytes;
}

TerminalCharset::~TerminalCharset() {
  if (to_codeset_ != nullptr) ::iconv_close(static_cast<iconv_t>(to_codeset_));
}

const TerminalCharset& TerminalCharset::from_locale() {
  // Built on the first call and kept until the program ends, so a later change of locale has no
  // effect on it.
  static const TerminalCharset charset = [] {
    const char* set = std::setlocale(LC_CTYPE, "") ? ::nl_langinfo(CODESET) : nullptr;
    // A locale that cannot be set leaves the C locale, whose codeset is ASCII.
    return TerminalCharset(set && *set ? set : "ANSI_X3.4-1968");
  }();
  return charset;
}

void GlyphWriter::to(G0 set, std::string& out) {
  // kUnknown equals neither set asked for, so after forget the designation is sent again.
  if (g0_ == set) return;
  out += set == G0::kLineDrawing ? kLineDrawingOn : kAsciiOn;
  g0_ = set;
}

// Outside UTF-8, code 196 twice and then A gives ESC ( 0, q, q, ESC ( B, A: one switch for the run
// of lines and one back.
void GlyphWriter::put(uint8_t code, std::string& out) {
  const Glyph& g = charset_->glyph(code);
  if (charset_->utf8()) {
    out += g.bytes;
    return;
  }
  switch (g.form) {
    case Form::kText:
      to(G0::kAscii, out);
      out += g.bytes;
      break;
    case Form::kLineDrawing:
      to(G0::kLineDrawing, out);
      out += g.bytes;
      break;
    case Form::kReverseBlank:
      to(G0::kAscii, out);
      out += kReverseBlank;
      break;
  }
}

void GlyphWriter::put_other(char32_t cp, std::string& out) {
  if (!charset_->utf8()) to(G0::kAscii, out);
  out += charset_->other_glyph(cp);
}

void GlyphWriter::put_text(std::string_view text, std::string& out) {
  if (!charset_->utf8()) to(G0::kAscii, out);
  // Appended unconverted, so the text must already be in the terminal's codeset.
  out += text;
}

void GlyphWriter::finish(std::string& out) {
  if (!charset_->utf8() && g0_ != G0::kAscii) to(G0::kAscii, out);
}

void GlyphWriter::forget() {
  if (!charset_->utf8()) g0_ = G0::kUnknown;
}

bool GlyphWriter::fits(uint8_t code) const {
  if (charset_->utf8()) return true;
  switch (charset_->glyph(code).form) {
    case Form::kText: return g0_ == G0::kAscii;
    case Form::kLineDrawing: return g0_ == G0::kLineDrawing;
    // This form brings its own escape sequences whichever set is on, so it does not count as
    // fitting.
    case Form::kReverseBlank: return false;
  }
  return false;
}

}  // namespace charset

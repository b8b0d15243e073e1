#include "interchange/text.h"

#include <algorithm>
#include <cstdint>

#include "charset/ascii.h"
#include "charset/case_fold.h"
#include "charset/utf8.h"

namespace interchange {

void append_xml_escaped(std::string& out, std::string_view text) {
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      default: continue;
    }
    out.append(text.substr(plain, i - plain));
    out.append(entity);
    plain = i + 1;
  }
  out.append(text.substr(plain));
}

namespace {

// The white space of Unicode (its White_Space property), and the invisible
// zero-width space and byte-order mark that listings also pad titles with.
bool is_space(char32_t cp) {
  // clang-format off
  switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x180E: case 0x200B: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000: case 0xFEFF:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
  // clang-format on
}

// The character that ends just before text[end] (ASCII or valid UTF-8): its
// first byte's place, its code point in cp; `end` itself when there is none.
size_t last_character(std::string_view text, size_t end, char32_t& cp) {
  for (size_t back = 1; back <= 4 && back <= end; ++back) {
    const size_t at = end - back;
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;  // a continuation byte
    return utf8::sequence_at(text, at, cp) == back ? at : end;
  }
  return end;
}

// U+00C0 to U+017F, the accented Latin letters, as their plain letters
// ("" where the character has no plain form).
// clang-format off
const char* const kLatin[] = {
    // U+00C0
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    // U+00D0
    "D", "N", "O", "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "TH", "ss",
    // U+00E0
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    // U+00F0
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "y",
    // U+0100
    "A", "a", "A", "a", "A", "a", "C", "c", "C", "c", "C", "c", "C", "c", "D", "d",
    // U+0110
    "D", "d", "E", "e", "E", "e", "E", "e", "E", "e", "E", "e", "G", "g", "G", "g",
    // U+0120
    "G", "g", "G", "g", "H", "h", "H", "h", "I", "i", "I", "i", "I", "i", "I", "i",
    // U+0130
    "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L", "l", "L", "l", "L", "l", "L",
    // U+0140
    "l", "L", "l", "N", "n", "N", "n", "N", "n", "n", "N", "n", "O", "o", "O", "o",
    // U+0150
    "O", "o", "OE", "oe", "R", "r", "R", "r", "R", "r", "S", "s", "S", "s", "S", "s",
    // U+0160
    "S", "s", "T", "t", "T", "t", "T", "t", "U", "u", "U", "u", "U", "u", "U", "u",
    // U+0170
    "U", "u", "U", "u", "W", "w", "Y", "y", "Y", "Z", "z", "Z", "z", "Z", "z", "s",
};
// clang-format on

// The plain ASCII form of a character outside 32-126, or nullptr.
const char* plain_form(char32_t cp) {
  if (cp >= 0xC0 && cp <= 0x17F) {
    const char* s = kLatin[cp - 0xC0];
    return *s ? s : nullptr;
  }
  // Invisible, with no width: nothing.
  if (cp == 0x200B || cp == 0xFEFF || cp == 0x180E) return "";
  if (is_space(cp)) return " ";
  // A combining accent folds with the letter before it (A, U+0301: A), and
  // the control codes of DVB's text (emphasis on and off, U+0080-U+009F)
  // show nothing.
  if ((cp >= 0x300 && cp <= 0x36F) || (cp >= 0x80 && cp <= 0x9F)) return "";
  // clang-format off
  switch (cp) {
    case 0xA9: return "(C)";
    case 0xAE: return "(R)";
    case 0xAB: case 0xBB: case 0x201C: case 0x201D: case 0x201E: return "\"";
    case 0xB4: case 0x2018: case 0x2019: case 0x201A: case 0x2032: return "'";
    case 0xB7: case 0x2022: return "*";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212: return "-";
    case 0x2026: return "...";
    case 0x2039: return "<";
    case 0x203A: return ">";
    case 0x0218: return "S";
    case 0x0219: return "s";
    case 0x021A: return "T";
    case 0x021B: return "t";
    default: return nullptr;
  }
  // clang-format on
}

}  // namespace

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

std::string_view trim(std::string_view text) {
  // Most texts begin and end with a printable ASCII character: nothing to do.
  auto printable = [](char c) { return c > ' ' && c < 0x7F; };
  if (text.empty() || (printable(text.front()) && printable(text.back()))) return text;
  char32_t cp = 0;
  for (;;) {
    const size_t length = text.empty() ? 0 : utf8::sequence_at(text, 0, cp);
    if (length == 0 || !is_space(cp)) break;
    text.remove_prefix(length);
  }
  for (;;) {
    const size_t at = last_character(text, text.size(), cp);
    if (at == text.size() || !is_space(cp)) break;
    text.remove_suffix(text.size() - at);
  }
  return text;
}

std::string to_ascii(std::string_view text) { return to_ascii(text, std::string::npos); }

std::string to_ascii(std::string_view text, size_t limit) {
  std::string out;
  out.reserve(std::min(text.size(), limit));
  size_t i = 0;
  while (i < text.size() && out.size() < limit) {
    // A run of printable ASCII goes over as it is, in one piece.
    size_t plain = i;
    while (plain < text.size() && text[plain] >= 32 && text[plain] <= 126) ++plain;
    if (plain > i) {
      out.append(text.substr(i, plain - i));
      i = plain;
      continue;
    }
    char32_t cp = 0;
    const size_t length = utf8::sequence_at(text, i, cp);
    i += length == 0 ? 1 : length;
    const char* form = length == 0 ? nullptr : plain_form(cp);
    out += form != nullptr ? form : "?";
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

std::string_view cut(std::string_view text, size_t n) { return text.substr(0, n); }

std::string channel_name(std::string_view utf8) {
  std::string out;
  for (char c : to_ascii(utf8)) {
    if (out.size() == 3) break;
    c = ascii::to_upper(c);
    if (ascii::is_upper(c) || ascii::is_digit(c)) out += c;
  }
  return out;
}

// clang-format off
std::string display_channel_name(std::string_view utf8) {
  std::string_view rest = trim(utf8);
  size_t i = 0;
  while (i < rest.size() && (ascii::is_digit(rest[i]) ||
                             (i > 0 && (rest[i] == '.' || rest[i] == '-') &&
                              ascii::is_digit(rest[i - 1]) && i + 1 < rest.size() &&
                              ascii::is_digit(rest[i + 1])))) {
    ++i;
  }
  if (i > 0 && i < rest.size() && rest[i] == ' ') {
    std::string after = channel_name(rest.substr(i + 1));
    if (std::any_of(after.begin(), after.end(), [](char c) { return ascii::is_alpha(c); }))
      return after;
  }
  return channel_name(utf8);
}
// clang-format on

std::string channel_id(std::string_view channel) {
  while (!channel.empty() && channel.back() == ' ') channel.remove_suffix(1);
  if (channel.empty()) return "blank.reelregs";
  static const char kHex[] = "0123456789ABCDEF";
  std::string id;
  for (char c : channel) {
    if (ascii::is_alnum(c)) {
      id += c;
    } else {
      const auto b = static_cast<unsigned char>(c);
      id += '-';
      id += kHex[b >> 4];
      id += kHex[b & 15];
    }
  }
  return id + ".reelregs";
}

bool contains_nocase(std::string_view text, std::string_view part) {
  if (part.empty()) return true;
  const std::u32string folded_text = charset::case_folded(text);
  const std::u32string folded_part = charset::case_folded(part);
  return folded_text.find(folded_part) != std::u32string::npos;
}

}  // namespace interchange

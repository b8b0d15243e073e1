// Text rules of the interchange formats: XML escaping, titles and channel
// names brought down to the printable ASCII of a record line, and the XMLTV
// channel id of a record's channel.
#pragma once

#include <string>
#include <string_view>

namespace interchange {

// Appends `text` (UTF-8) to `out` with &, <, > and " escaped.
void append_xml_escaped(std::string& out, std::string_view text);

// Blanks, tabs, CR and LF at both ends removed.
std::string_view trim(std::string_view text);

// UTF-8 text as printable ASCII 32-126: plain ASCII stays, a letter with an
// accent becomes the letter (é to e, ß to ss), typographic quotes, dashes and
// spaces their ASCII forms, white space a blank; anything else, and every
// byte that is not valid UTF-8, becomes "?".
std::string to_ascii(std::string_view utf8);
// The first `limit` characters of to_ascii(utf8), converting no further.
std::string to_ascii(std::string_view utf8, size_t limit);

// The first `n` characters of an ASCII text.
std::string_view cut(std::string_view text, size_t n);

// A channel name as a record holds it, from a display name or an id:
// transliterated, letters upper-cased, only letters and digits kept, cut to
// three characters. May come out empty.
std::string channel_name(std::string_view utf8);

// The XMLTV channel id of a record's channel text: trailing blanks dropped,
// letters and digits kept, every other byte as "-" and two hexadecimal
// digits, then ".reelregs" (ids are dotted names). An empty channel is
// "blank.reelregs".
std::string channel_id(std::string_view channel);

// ASCII case-insensitive: whether `text` holds `part`.
bool contains_nocase(std::string_view text, std::string_view part);

}  // namespace interchange

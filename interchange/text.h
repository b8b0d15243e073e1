// Text rules of the interchange formats: XML escaping, titles and channel
// names brought down to the printable ASCII of a record line, and the XMLTV
// channel id of a record's channel.
#pragma once

#include <string>
#include <string_view>

namespace interchange {

// Appends `text` (UTF-8) to `out` with &, <, > and " escaped.
void append_xml_escaped(std::string& out, std::string_view text);

// UTF-8 text without the white space of Unicode at either end (blanks,
// tabs, line ends, no-break and the other Unicode spaces), nor zero-width
// spaces and byte-order marks.
std::string_view trim(std::string_view text);

// ASCII text without the blanks at either end: a record's channel as the
// exports name it.
std::string_view trim_blanks(std::string_view text);

// UTF-8 text as printable ASCII 32-126: plain ASCII stays, a letter with an
// accent becomes the letter (é to e, ß to ss, and so does a letter followed
// by combining accents, U+0300-U+036F), typographic quotes and dashes their
// ASCII forms, every Unicode space a blank, zero-width spaces and the C1
// controls (DVB's emphasis codes) nothing; anything else, and every byte
// that is not valid UTF-8, becomes "?".
std::string to_ascii(std::string_view utf8);
// The first `limit` characters of to_ascii(utf8), converting no further.
std::string to_ascii(std::string_view utf8, size_t limit);

// The first `n` characters of an ASCII text.
std::string_view cut(std::string_view text, size_t n);

// A channel name as a record holds it, from a display name or an id:
// transliterated, letters upper-cased, only letters and digits kept, cut to
// three characters. May come out empty.
std::string channel_name(std::string_view utf8);

// The same from a display name, passing over a channel number in front of
// it: a display name that begins with a number (digits, maybe parted by "."
// or "-": "2", "502", "4.1") and a blank, with a letter after them, is named
// by what follows the number ("2 KTVT" is KTV, "502 AMC" AMC); any other
// ("3sat", "13th Street", "102") by channel_name.
std::string display_channel_name(std::string_view utf8);

// The XMLTV channel id of a record's channel text: trailing blanks dropped,
// letters and digits kept, every other byte as "-" and two hexadecimal
// digits, then ".reelregs" (ids are dotted names). An empty channel is
// "blank.reelregs".
std::string channel_id(std::string_view channel);

// Whether `text` holds `part`, in any case of the Latin, Greek and Cyrillic
// letters (charset::fold_case).
bool contains_nocase(std::string_view text, std::string_view part);

}  // namespace interchange

// XMLTV times: "YYYYMMDDhhmmss +hhmm", read and written.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace interchange {

// The instant of an XMLTV time. Accepts 8 to 14 digits (seconds, minutes and
// hours may be left off), then optionally blanks and a zone: +hhmm, -hhmm,
// or one of the names XMLTV's own tools read (UTC, GMT, BST, CET, EST ...,
// in any case; the list is in xmltv_time.cpp and the README). A time
// without a zone is UTC, as the XMLTV format has it. Empty on anything
// else, or on a date or time out of range; a zone of letters that is none
// of the names is then put in `unknown_zone` when it is given.
std::optional<time_t> parse_xmltv_time(std::string_view text, std::string* unknown_zone = nullptr);

// The instant in local time (the system zone, TZ honoured) with the zone
// offset of that instant: "20261224193000 +0100".
std::string format_xmltv_time(time_t t);

}  // namespace interchange

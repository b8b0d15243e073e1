// XMLTV times: "YYYYMMDDhhmmss +hhmm", read and written.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace interchange {

// The instant of an XMLTV time. Accepts 8 to 14 digits (seconds, minutes and
// hours may be left off), then optionally blanks and a zone: +hhmm, -hhmm,
// UTC, GMT or Z. A time without a zone is UTC, as the XMLTV format has it.
// Empty on anything else, or on a date or time out of range.
std::optional<time_t> parse_xmltv_time(std::string_view text);

// The instant in local time (the system zone, TZ honoured) with the zone
// offset of that instant: "20261224193000 +0100".
std::string format_xmltv_time(time_t t);

}  // namespace interchange

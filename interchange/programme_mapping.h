// How the fields of one XMLTV programme become those of a schedule record:
// its start as a record line on the 12-hour clock, its playing time from
// <length>, and which title is in the user's language (whether it is a movie
// is interchange/movie_words.h's). The import decides with these which
// programmes it takes.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "interchange/local_time.h"
#include "interchange/xmltv_reader.h"
#include "model/record.h"

namespace interchange {

// The primary language of a LANG value ("de_DE.UTF-8" gives "de"); empty for
// C, POSIX or nothing.
std::string language_of(const char* lang);

// Whether a title's lang attribute ("de", "de-AT", "de_DE") is that primary
// language; never for an empty language.
bool language_matches(std::string_view lang, const std::string& language);

// The record of a showing that starts at `local`: its date, the start on
// the 12-hour clock (12:xx after midnight am, after noon pm), the playing
// time of `minutes` (0 or more) in hours and minutes, the channel and the
// title as given. model::compose makes the line of it.
model::RecordValues record_values(const LocalTime& local, int minutes, std::string_view channel,
                                  std::string_view title);

// The local day (days since 1970-01-01) of an instant.
long local_day(time_t t);

// Playing time in minutes from <length>; 0 when there is none or it is not a
// number of seconds, minutes or hours.
long length_minutes(const XmltvProgramme& p);

}  // namespace interchange

// `reelregs export`: its options and its line of the help. The work is done
// by the program reelregs-interchange (interchange_program/export_work.cpp).
#pragma once

#include <string_view>

#include "cli/common_options.h"
#include "cli/option_table.h"

namespace cli::exporting {

inline constexpr std::string_view kSummary = "the schedule as an iCalendar or XMLTV file";

inline constexpr std::string_view kFormats[] = {"ics", "xmltv"};
inline constexpr Option kFormat{.long_name = "--format",
                                .kind = Kind::value,
                                .value = Value::choice,
                                .choices = kFormats,
                                .required = true,
                                .help = "iCalendar (RFC 5545) or XMLTV listings"};
inline constexpr Option kAlarm{.long_name = "--alarm",
                               .value_name = "MINUTES",
                               .kind = Kind::value,
                               .value = Value::number,
                               .min = 0,
                               .max = 10080,
                               .help = "ics: a reminder MINUTES before each showing"};
inline constexpr const Option* kOptions[] = {&kFormat, &kOutputOption, &kFromOption, &kToOption,
                                             &kAlarm};

}  // namespace cli::exporting

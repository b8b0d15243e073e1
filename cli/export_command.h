// `reelregs export`: its options and its line of the help. The work is done
// by the program reelregs-interchange (interchange_program/export_work.cpp).
#pragma once

#include <string_view>

#include "cli/common_options.h"
#include "cli/option_table.h"

namespace cli::exporting {

inline constexpr std::string_view kSummary =
    "the schedule as an iCalendar or XMLTV file, or a vdir of events";

inline constexpr std::string_view kFormats[] = {"ics", "xmltv", "vdir"};
// With no value_name, value_label joins the choices in the order of kFormats: "ics|xmltv|vdir".
inline constexpr Option kFormat{.long_name = "--format",
                                .kind = Kind::value,
                                .value = Value::choice,
                                .choices = kFormats,
                                .required = true,
                                .help =
                                    "iCalendar (RFC 5545), XMLTV listings, or a vdir of "
                                    "events (-o DIR) for khal and vdirsyncer"};
// The upper bound of 10080 minutes is 7 days; 0 is in the range too.
inline constexpr Option kAlarm{.long_name = "--alarm",
                               .value_name = "MINUTES",
                               .kind = Kind::value,
                               .value = Value::number,
                               .min = 0,
                               .max = 10080,
                               .help = "ics, vdir: a reminder MINUTES before each showing"};
inline constexpr Option kName{.long_name = "--name",
                              .value_name = "TEXT",
                              .kind = Kind::value,
                              .value = Value::text,
                              .help = "vdir: the calendar's name (default \"Reel Register\")"};
// Usage tokens and help rows follow this order, after the common options.
inline constexpr const Option* kOptions[] = {&kFormat,   &kOutputOption, &kFromOption,
                                             &kToOption, &kAlarm,        &kName};

}  // namespace cli::exporting

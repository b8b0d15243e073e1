// The options every subcommand has, and those several share with one
// meaning. Defined once here (see cli/option_table.h); a subcommand lists
// the shared ones it takes in its own kOptions, the common ones it gets from
// the parser.
#pragma once

#include <array>

#include "cli/option_table.h"

namespace cli {

// Before or after the subcommand.
inline constexpr Option kFileOption{
    .short_name = "-f",
    .long_name = "--file",
    .value_name = "FILE",
    .kind = Kind::value,
    .value = Value::file,
    .help = "the schedule file (default SCHEDULE.DAT in the current directory)"};

inline constexpr Option kHelpOption{.short_name = "-h", .long_name = "--help", .help = "this text"};

// Before or after the subcommand.
inline constexpr Option kQuietOption{.short_name = "-q",
                                     .long_name = "--quiet",
                                     .help =
                                         "no warnings (of lines left out, say), for cron and "
                                         "shell prompts; errors are still said"};

// Only before a subcommand.
inline constexpr Option kVersionOption{.long_name = "--version",
                                       .help = "the program name and version"};

// What every subcommand takes before its own options, in its usage line and
// its help (--help comes last in the help).
inline constexpr std::array<const Option*, 2> kCommonOptions{&kFileOption, &kQuietOption};

// What `reelregs` takes before a subcommand.
inline constexpr std::array<const Option*, 4> kTopOptions{&kFileOption, &kQuietOption, &kHelpOption,
                                                          &kVersionOption};

// report and export.
inline constexpr Option kOutputOption{
    .short_name = "-o",
    .long_name = "--output",
    .value_name = "FILE",
    .kind = Kind::value,
    .value = Value::file,
    .help = "write it to FILE (- for standard output), a new file renamed into place"};
inline constexpr Option kFromOption{.long_name = "--from",
                                    .value_name = "DATE",
                                    .kind = Kind::value,
                                    .value = Value::date,
                                    .help = "only the showings from DATE on"};
inline constexpr Option kToOption{.long_name = "--to",
                                  .value_name = "DATE",
                                  .kind = Kind::value,
                                  .value = Value::date,
                                  .help = "only the showings up to DATE"};

// clashes and plan: one range of tuners.
inline constexpr Option kTunersOption{
    .long_name = "--tuners",
    .value_name = "N",
    .kind = Kind::value,
    .value = Value::number,
    .min = 1,
    .max = 1000,
    .help = "N tuners or recorders: N showings at once, never more (default 1)"};

}  // namespace cli

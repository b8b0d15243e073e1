// `reelregs plan`: its options and its line of the help. The work is done by
// the program reelregs-plan (plan_program/plan_work.cpp), which alone links the
// MIP solver.
#pragma once

#include <string_view>

#include "cli/common_options.h"
#include "cli/option_table.h"

namespace cli::planning {

inline constexpr std::string_view kSummary =
    "which showing of each movie to record with N recorders";

// A reference, so kOptions below holds the address of the shared kTunersOption itself, not of a
// copy.
inline constexpr const Option& kTuners = kTunersOption;
inline constexpr Option kFrom{.long_name = "--from",
                              .value_name = "DATE",
                              .kind = Kind::value,
                              .value = Value::date,
                              .help = "showings that end after DATE begins (default now)"};
inline constexpr Option kTo{.long_name = "--to",
                            .value_name = "DATE",
                            .kind = Kind::value,
                            .value = Value::date,
                            .help = "showings that start by the end of DATE (default no end)"};
// Repeatable keeps each title in the order given: `--must A --must B` asks for both, where
// Kind::value would keep only B.
inline constexpr Option kMust{.long_name = "--must",
                              .value_name = "TITLE",
                              .kind = Kind::repeatable,
                              .value = Value::text,
                              .help = "TITLE must be in the plan (repeatable)"};
// Kind and value stay at their defaults, flag and none, so takes_value() is false.
inline constexpr Option kApply{.long_name = "--apply",
                               .help = "remove the other showings of the planned titles"};
// The range is inclusive: 0 and 86400 (one day) pass, 86401 is refused by the parser before the
// work starts. The default of 10 stands only in the help text; the table stores none, so the code
// that reads the option must supply the same number, and the two have to be changed together.
inline constexpr Option kTimeLimit{.long_name = "--time-limit",
                                   .value_name = "SECONDS",
                                   .kind = Kind::value,
                                   .value = Value::number,
                                   .min = 0,
                                   .max = 86400,
                                   .help = "search for at most SECONDS (default 10)"};
// In the order of the usage line.
inline constexpr const Option* kOptions[] = {&kTuners, &kFrom, &kTo, &kMust, &kApply, &kTimeLimit};

}  // namespace cli::planning

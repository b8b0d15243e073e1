// `reelregs week`: its options and its line of the help. The work is done
// by the program reelregs-plan (plan_program/week_work.cpp), since --plan
// draws the recording plan, which needs the MIP solver.
#pragma once

#include <string_view>

#include "cli/common_options.h"
#include "cli/option_table.h"
#include "cli/plan_command.h"

namespace cli::weeks {

inline constexpr std::string_view kSummary =
    "the week as a picture: each day's showings on a time axis";

inline constexpr Option kFrom{.long_name = "--from",
                              .value_name = "DATE",
                              .kind = Kind::value,
                              .value = Value::date,
                              .help = "the first day (default today)"};
inline constexpr Option kDays{.long_name = "--days",
                              .value_name = "N",
                              .kind = Kind::value,
                              .value = Value::number,
                              .min = 1,
                              .max = 31,
                              .help = "N days (default 7)"};
inline constexpr Option kPlan{
    .long_name = "--plan",
    .help = "draw the showings the plan takes full, the others outlined; its summary under it"};
inline constexpr Option kHours{
    .long_name = "--hours",
    .value_name = "H-H",
    .kind = Kind::value,
    .value = Value::text,
    .help = "the hours of each day, as 18-02 (default those of the showings)"};
inline constexpr std::string_view kFormats[] = {"text", "svg"};
inline constexpr Option kFormat{.long_name = "--format",
                                .kind = Kind::value,
                                .value = Value::choice,
                                .choices = kFormats,
                                .help = "text (default) or svg, an image for A4 landscape"};
// In the order of the usage line; --tuners and -o as plan and report have them.
inline constexpr const Option* kOptions[] = {&kFrom,  &kDays,   &planning::kTuners, &kPlan,
                                             &kHours, &kFormat, &kOutputOption};

}  // namespace cli::weeks

// The program reelregs-plan: the work of `reelregs plan`, which alone needs
// the MIP solver (CBC and the libraries it brings). reelregs parses and
// checks its command line and answers its help, then runs this program in
// its own place with the same arguments (cli/helper_program.h), so that
// every other start of reelregs loads none of them.
#pragma once

#include <ctime>
#include <string>

#include "cli/option_table.h"
#include "plan/plan.h"

namespace cli {

// The subcommand with its work: the same name, options and help as
// reelregs' own.
extern const CommandInfo plan_work;
// week, which draws the plan with --plan (plan_program/week_work.cpp).
extern const CommandInfo week_work;

// "plan: 41 of 43 titles with 2 recorders (optimal)": what a plan of
// `titles` titles came to.
std::string plan_summary(const plan::Plan& plan, long titles, int recorders);

// "1 title", "3 titles".
std::string count(long n, const std::string& word);

// The instant local midnight begins `day` (days from 1970-01-01) at; a
// UsageError when the local time zone cannot represent it.
std::time_t day_start(long day);

// plan, under the name reelregs (its messages and help read as reelregs' own).
const Program& plan_program();

}  // namespace cli

// The table of subcommands of `reelregs`.
//
// To add one, say `reelregs frobnicate`:
//  1. write cli/frobnicate_command.cpp: its options as Option values and the
//     list kOptions of their addresses (cli/option_table.h says how), a
//     function `int run(const Invocation&, const Arguments&)` for its work,
//     and `const CommandInfo frobnicate_command{"frobnicate", "one line for
//     the help", kOptions, run};`, declared in cli/command.h;
//  2. add `&frobnicate_command` below, where the help should list it;
//  3. add its usage line and its options to docs/reelregs.1 (the tests
//     compare the help with the manual page) and to the README's Command
//     line section.
// A subcommand whose work needs a library the others do without (as export
// and import need libical and expat) does its work in a program of its own:
// its entry here names the program instead of a run function
// (cli/option_table.h), as export_command below does.
// The parser, the help, the usage errors and the shell completions follow
// from the table; the dispatcher (dispatch.cpp) gives every subcommand
// -f/--file and --help and turns file errors into messages and status 2.
#include "cli/command.h"
#include "cli/common_options.h"
#include "cli/export_command.h"
#include "cli/import_command.h"
#include "cli/plan_command.h"
#include "cli/week_command.h"
#include "cli/helper_program.h"

namespace cli {

// Their work is done by reelregs-interchange (interchange_program/interchange_program.h):
// libical and expat load only when they run.
const CommandInfo export_command{.name = "export",
                                 .summary = exporting::kSummary,
                                 .options = exporting::kOptions,
                                 .program = kInterchangeProgram,
                                 .found = "nothing to export"};
const CommandInfo import_command{"import", importing::kSummary, importing::kOptions,
                                 nullptr,  kInterchangeProgram, /*changes_schedule=*/true};
// Its work is done by reelregs-plan (plan_program/plan_program.h): the MIP solver
// loads only when it runs. Without --apply it only reads the schedule, from
// standard input too; --apply refuses that itself.
const CommandInfo plan_command{.name = "plan",
                               .summary = planning::kSummary,
                               .options = planning::kOptions,
                               .program = kPlanProgram,
                               .found = "titles left out"};
// Its work is done by reelregs-plan too: --plan draws the plan.
const CommandInfo week_command{.name = "week",
                               .summary = weeks::kSummary,
                               .options = weeks::kOptions,
                               .program = kPlanProgram,
                               .found = "no showing in the days shown"};

namespace {

constexpr const CommandInfo* kCommands[] = {
    &report_command, &list_command,   &check_command, &clashes_command, &next_command,
    &export_command, &import_command, &plan_command,  &week_command,
};

constexpr Program kReelregs{
    .name = "reelregs",
    .commands = kCommands,
    .options = kTopOptions,
    .bare_form = true,
    .about =
        "With no arguments, the full-screen program. With a subcommand, a tool on the "
        "schedule file; only import and plan --apply change it:",
};

}  // namespace

const Program& reelregs_program() { return kReelregs; }

}  // namespace cli

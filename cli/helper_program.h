// Running the program that does a subcommand's work (cli/option_table.h:
// CommandInfo::program) in this process's place.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/common_options.h"
#include "cli/option_table.h"

namespace cli {

// The program that does the work of export and import
// (interchange_program/interchange_program.h).
inline constexpr std::string_view kInterchangeProgram = "reelregs-interchange";

// The program that does the work of plan (plan_program/plan_program.h).
inline constexpr std::string_view kPlanProgram = "reelregs-plan";

// The table of such a program: its subcommands under the name reelregs and
// after reelregs' own options, so that it reads the command line reelregs
// has checked, and its messages and help read as reelregs' own.
constexpr Program helper_program(std::span<const CommandInfo* const> commands,
                                 std::string_view about) {
  return Program{.name = "reelregs", .commands = commands, .options = kTopOptions, .about = about};
}

// Where the program `name` is: beside this program (the build directory, or
// an installation that keeps them together), else in this installation's
// directory of helper programs (PREFIX/libexec/reelregs beside PREFIX/bin).
// Empty when it is in neither.
std::string helper_path(std::string_view name);

// Replaces this process by the program `name` with the arguments `argv`
// (argv[0] included, as given), to do the work of `subcommand`. Returns only
// when it cannot: a FileError on the subcommand's name.
[[noreturn]] void run_helper(std::string_view name, std::string_view subcommand, char** argv);

// The main() of such a program: runs `program`'s subcommands in a process
// that is still reelregs to the user and to whoever looks at it: to ps, and
// to a program refused the schedule's lock, which names the holder by it.
int helper_main(const Program& program, int argc, char** argv);

}  // namespace cli

// The subcommands of `reelregs`: each lives in a file of its own
// (report_command.cpp, check_command.cpp, ...) with its table of options
// (cli/option_table.h) and its work, and is listed once in commands.cpp.
#pragma once

#include <string>

#include "cli/arguments.h"
#include "cli/option_table.h"
#include "model/showing_time.h"

namespace cli {

// Exit statuses of every subcommand.
inline constexpr int kDone = 0;
inline constexpr int kFound = 1;   // what each one found (CommandInfo::found)
inline constexpr int kFailed = 2;  // a usage error or a file error

// What every subcommand is given besides its own options.
struct Invocation {
  std::string file = "SCHEDULE.DAT";       // -f, --file: the schedule to open
  std::string file_name = "SCHEDULE.DAT";  // the schedule as messages name it
                                           // ("standard input" for -f -)
  std::string date_text;                   // today, "MM-DD-YYYY", read once at the start
  model::CivilDate today;                  // the same date
};

// A usage error a subcommand finds in its values beyond what its Options
// say (two options that do not go together, say): the dispatcher prints
// "reelregs: TEXT" and a hint to the subcommand's help, status 2.
struct UsageError {
  std::string text;
};

// The program `reelregs` with its subcommands, in the order of the help.
const Program& reelregs_program();

extern const CommandInfo report_command;
extern const CommandInfo list_command;
extern const CommandInfo check_command;
extern const CommandInfo clashes_command;
extern const CommandInfo next_command;
extern const CommandInfo export_command;
extern const CommandInfo import_command;
extern const CommandInfo plan_command;
extern const CommandInfo week_command;

}  // namespace cli

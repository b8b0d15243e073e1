// A subcommand of `reelregs`: its options, its help and its work. Each lives
// in a file of its own (report_command.cpp, check_command.cpp, ...) and is
// listed once in the table of commands.cpp.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "model/showing_time.h"

namespace CLI {
class App;
}

namespace cli {

// Exit statuses of every subcommand.
inline constexpr int kDone = 0;
inline constexpr int kFound = 1;     // check found problems, clashes found clashes
inline constexpr int kFailed = 2;    // a usage error or a file error

// What every subcommand is given besides its own options.
struct Invocation {
  std::string file = "SCHEDULE.DAT";  // -f, --file
  std::string date_text;              // today, "MM-DD-YYYY", read once at the start
  model::CivilDate today;             // the same date
};

class Command {
 public:
  virtual ~Command() = default;
  // Adds the subcommand's own options to its parser (-f, --file and --help
  // are added for every subcommand by the dispatcher).
  virtual void add_options(CLI::App& app) = 0;
  // Runs after a parse without errors; returns the exit status. File
  // failures are thrown as FileError (cli/output.h).
  virtual int run(const Invocation& invocation) = 0;
};

struct CommandInfo {
  const char* name;     // "report"
  const char* usage;    // what follows the name in the synopsis: "[-f FILE] [-o FILE]"
  const char* summary;  // one line for the help
  // Help lines of the subcommand's own options, each "  -o, --output FILE  text".
  const char* options_help;
  std::unique_ptr<Command> (*make)();
};

// Every subcommand, in the order of the help.
std::span<const CommandInfo> commands();

std::unique_ptr<Command> make_report_command();
std::unique_ptr<Command> make_check_command();
std::unique_ptr<Command> make_clashes_command();
std::unique_ptr<Command> make_export_command();
std::unique_ptr<Command> make_import_command();

}  // namespace cli

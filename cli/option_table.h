// The one definition of every command-line option: each subcommand lists its
// options once, as Option values, and everything else is made from that
// list: the parser's registration (option_parser.cpp), the usage line and the
// help text (help.cpp), the reading of the values (Arguments), the usage
// errors, and the bash, zsh and fish completions (completion.cpp). A test
// holds the help against the manual page.
//
// To add an option to a subcommand, say `report --limit N`:
//  1. in cli/report_command.cpp, beside the others:
//       constexpr Option kLimit{.long_name = "--limit", .value_name = "N",
//                               .kind = Kind::value, .value = Value::number,
//                               .min = 1, .max = 1000,
//                               .help = "at most N showings"};
//     and its address in the subcommand's kOptions list, in the order of the
//     usage line;
//  2. read it in run(): `args.number(kLimit)` (an optional: absent when not
//     given); a value that is no number from 1 to 1000 never gets there, the
//     parser has said so in words;
//  3. document it in docs/reelregs.1 (OPTIONS, and the SYNOPSIS line) and the
//     README's Command line section; the tests compare them with the help.
// An option two subcommands share with the same meaning is defined once in
// cli/common_options.h. A new subcommand: see cli/commands.cpp.
#pragma once

#include <span>
#include <string_view>

namespace cli {

class Arguments;
struct Invocation;

// How often an option may be given.
enum class Kind {
  flag,        // no value: --all
  value,       // one value; given again, the last one counts: -o FILE
  repeatable,  // one value each time, all kept in order: --channel ID
};

// What a value is: how it is checked, and what the shells complete it with.
enum class Value {
  none,    // a flag
  text,    // any text
  file,    // a file name (completed with file names)
  number,  // a whole number from min to max
  choice,  // one of `choices` (completed with them)
  date,    // YYYY-MM-DD, today, +N, ... (cli/date_argument.h); the help names the forms
};

struct Option {
  std::string_view short_name = {};  // "-o", or empty (reelcmd's "/C" has no long name)
  std::string_view long_name = {};   // "--output"; empty for an operand (import's LISTINGS.xml)
  std::string_view value_name = {};  // "FILE" as the help writes it; empty for a flag
  Kind kind = Kind::flag;
  Value value = Value::none;
  std::span<const std::string_view> choices = {};  // Value::choice
  long min = 0;                                    // Value::number
  long max = 0;
  bool required = false;       // the usage line shows it without brackets
  std::string_view help = {};  // one line, without the option itself

  bool is_operand() const { return long_name.empty() && short_name.empty(); }
  bool takes_value() const { return kind != Kind::flag; }
};

// A subcommand: its name, one line for the program's help, its options in
// the order of its usage line (the common ones, -f and --help, come from
// common_options.h), and its work, run after a parse without errors with
// the values given; it returns the exit status.
//
// A subcommand whose work needs libraries the others do without names the
// program that does it instead (`program`, with no `run`): the command line
// is parsed, checked and its help answered here, then that program takes
// this process's place with the same arguments (cli/helper_program.h).
struct CommandInfo {
  std::string_view name;
  std::string_view summary;
  std::span<const Option* const> options;
  int (*run)(const Invocation& invocation, const Arguments& args) = nullptr;
  std::string_view program = {};
  // Whether it writes the schedule: only the others read it from standard
  // input (`-f -`).
  bool changes_schedule = false;
  // What its exit status 1 means, for the help ("problems found"); empty
  // when it has none.
  std::string_view found = {};
};

// A program made of subcommands: `reelregs` (commands.cpp), or any other
// program that shares the parser, the help and the completions.
struct Program {
  std::string_view name;  // "reelregs"
  std::span<const CommandInfo* const> commands;
  // Its own options before any subcommand (reelregs' -f, --help, --version),
  // or, for a program without subcommands (reelcmd), all it takes.
  std::span<const Option* const> options;
  bool bare_form = false;  // the name alone is a form of its own
  std::string_view about;  // the paragraph of --help before the list
};

}  // namespace cli

// The help texts and usage lines, made from the option tables
// (cli/option_table.h); the manual page (docs/reelregs.1) says the same, and
// a test holds them together. Every line fits 80 columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/option_table.h"

namespace cli {

// `reelregs --help`: every usage line, the subcommands, the common options.
std::string program_help(const Program& program);
// `reelregs help help`, `reelregs help --help`: the usage of help itself.
std::string help_help(const Program& program);
// `reelregs SUBCOMMAND --help`: its usage line and all its options.
std::string command_help(const Program& program, const CommandInfo& command);

// "reelregs export [-f FILE] --format ics|xmltv [-o FILE]", on one line.
std::string usage_line(const Program& program, const CommandInfo& command);
// What the value of `option` is, for the help and the usage errors: "a file
// name", "a number from 1 to 1000000", "ics or xmltv", ...
std::string what_it_takes(const Option& option);
// The value as the usage line writes it: "FILE", "ics|xmltv".
std::string value_label(const Option& option);

// Every option a subcommand takes, in the order of its help: the common ones
// (cli/common_options.h), its own, --help.
std::vector<const Option*> all_options(const CommandInfo& command);
// The short and the long name with `separator` between ("-o,--output",
// "-o|--output"), or the one name it has.
std::string spelled(const Option& option, std::string_view separator);
// The choices of a Value::choice option with `separator` between.
std::string choices_text(const Option& option, std::string_view separator);

}  // namespace cli

// The bash, zsh and fish completions of a program, made from its option
// tables (cli/option_table.h), so that they cannot drift from the parser:
// they complete the subcommands, the options of each, the values of a
// Value::choice option, file names for a Value::file option or operand, and
// the subcommand names after `help`. The build writes them with the program
// reel_completions (programs/completions_main.cpp) and installs them where each
// shell looks.
#pragma once

#include <string>

#include "cli/option_table.h"

namespace cli {

// A script for bash-completion (or plain bash 4): `complete -F _NAME NAME`.
std::string bash_completion(const Program& program);
// A file for zsh's fpath, named _NAME (`#compdef NAME`).
std::string zsh_completion(const Program& program);
// A file for fish's vendor_completions.d, named NAME.fish.
std::string fish_completion(const Program& program);

}  // namespace cli

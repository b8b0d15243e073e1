// The commands of the interpreter. Each reads its input, writes its output and
// returns whether it worked; a failure with a message of its own is thrown as
// CommandFailure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interpreter/io.h"

namespace interpreter {

using Args = std::vector<std::string>;
using Command = bool (*)(const Args& args, Input& in, StageOutput& out);

// The command of a name in any letter case; nullptr for an unknown name.
Command find_command(std::string_view name);

// TYPE file: the file's bytes up to a first byte 26.
bool type_command(const Args& args, Input& in, StageOutput& out);
// MORE: its input one screenful at a time on a terminal.
bool more_command(const Args& args, Input& in, StageOutput& out);
// SORT [/R] [/+n]: the lines of its input in order.
bool sort_command(const Args& args, Input& in, StageOutput& out);
// ED file: the file in the user's editor.
bool ed_command(const Args& args, Input& in, StageOutput& out);

// Messages shared by the commands.
inline constexpr const char* kRequiredParameterMissing = "Required parameter missing";
std::string too_many_parameters(const std::string& arg);
std::string invalid_switch(const std::string& arg);
// The one file name a command takes (TYPE, ED); no switches.
const std::string& single_file_operand(const Args& args);

// Splits an editor setting such as "emacs -nw" into words the way terminal
// programs do without a shell: blanks separate words, '...' keeps text as it
// is, "..." keeps it too except that a backslash escapes " \ and $, and a
// backslash outside quotes escapes the next character. False when a quote is
// left open.
bool split_words(std::string_view text, std::vector<std::string>& words);

}  // namespace interpreter

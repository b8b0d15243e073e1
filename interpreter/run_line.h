// Running one command line: its stages side by side, each stage's output
// flowing into the next one's input through a pipe.
#pragma once

#include <string_view>

namespace interpreter {

inline constexpr const char* kBadCommand = "Bad command or file name";

// Runs the line and returns the exit status: 0 when every command worked, 1
// otherwise. Messages go to standard error, one line each. A failing stage
// fails the line: the stages after it see the end of their input, and no
// output file of theirs is written (each stays as it was). A stage that stops
// reading early ends the stage before it without a message.
int run_line(std::string_view line);

// Writes one message line to standard error.
void report(const std::string& message);

}  // namespace interpreter

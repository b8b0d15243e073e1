// Running one command line: its stages one after another, each stage's output
// the next one's input.
#pragma once

#include <string_view>

namespace interpreter {

inline constexpr const char* kBadCommand = "Bad command or file name";

// Runs the line and returns the exit status: 0 when every command worked, 1
// otherwise. Messages go to standard error, one line each. A failing stage
// ends the line: the stages after it do not run and their output files stay
// as they were.
int run_line(std::string_view line);

// Writes one message line to standard error.
void report(const std::string& message);

}  // namespace interpreter

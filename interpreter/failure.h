// How a command fails: one line of its own before the command line ends.
#pragma once

#include <string>

namespace interpreter {

// A failure a command reports in one line before the command line ends.
struct CommandFailure {
  std::string message;
};

// The message for a failed operation on a named file ("File not found - X").
[[noreturn]] void fail_for_file(int err, const std::string& name);

}  // namespace interpreter

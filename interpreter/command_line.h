// Parsing a command line: the stages of a pipe, each with its command name,
// its arguments and its redirections.
//
// The forms understood:
//   NAME [ARG ...] [<FILE] [>FILE | >>FILE] [| NAME ...]
// Blanks (space, tab) separate words. A command name ends at a blank, "/",
// "<", ">", "|" or the end, so "SORT/R" is SORT with the switch "/R". An
// argument starting with "/" is a switch and ends at the next "/" as well, so
// "/R/+3" is two switches; any other argument ends at a blank, "<", ">" or "|"
// (file names may hold "/" for directories). Blanks after "<", ">" and ">>"
// are skipped; a redirection's file name ends at a blank, "/", "<", ">", "|"
// or the end. When a stage names the same redirection twice, the last one
// counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace interpreter {

struct Stage {
  std::string name;                   // as typed; commands match it in any case
  std::vector<std::string> args;      // switches and operands, in order
  std::optional<std::string> input;   // <FILE
  std::optional<std::string> output;  // >FILE or >>FILE
  bool append = false;                // output was >>FILE

  bool operator==(const Stage&) const = default;
};

struct CommandLine {
  std::vector<Stage> stages;  // empty for a blank line
  std::string error;          // empty when the line parsed

  bool ok() const { return error.empty(); }
};

// The message for a line whose form is wrong ("|" with nothing on one side,
// a redirection without a file name, a redirection without a command).
inline constexpr const char* kSyntaxError = "Syntax error";

CommandLine parse(std::string_view line);

}  // namespace interpreter

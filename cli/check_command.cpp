// reelregs check [-f FILE]: every line the entry form could not have written,
// one problem a line as "FILE:LINE: field: problem" (the form editors jump
// to), then a summary on stderr. Status 0 when the file is clean, 1 when not.
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/command.h"
#include "cli/output.h"
#include "cli/schedule_input.h"
#include "model/line_set.h"
#include "model/record_check.h"
#include "store/end_of_file.h"

namespace cli {

namespace {

// Whether all behind the end mark is more bytes 26: an editor's end padding,
// which hides nothing (the entry form writes over it).
bool padding_only(store::LineReader& reader) {
  std::string_view chunk;
  while (reader.next_tail(chunk)) {
    if (chunk.find_first_not_of(store::kEndOfFile) != std::string_view::npos) return false;
  }
  return true;
}

int run(const Invocation& invocation, const Arguments&) {
  const std::string& name = invocation.file_name;
  ScheduleInput input(invocation.file, name);
  Output out(STDOUT_FILENO);
  size_t problems = 0;
  size_t lines_with_problems = 0;
  size_t last_counted = 0;
  auto report = [&](size_t number, std::string_view field, std::string_view text) {
    if (number != last_counted) ++lines_with_problems;
    last_counted = number;
    out.write(name);
    out.write(":");
    out.write(std::to_string(number));
    out.write(": ");
    out.write(field);
    out.write(": ");
    out.write_shown(text);
    out.write("\n");
    ++problems;
  };

  std::vector<model::LineProblem> found;
  // Records run to about 40 bytes with their line end: a first guess of the
  // count, so that the table seldom grows while it fills.
  model::LineSet seen(static_cast<size_t>(input.reader().size_at_open()) / 40);
  std::string_view line;
  while (input.next(line)) {
    const size_t number = input.line_number();
    found.clear();
    model::check_line(line, found, invocation.today);
    if (!line.empty()) {
      if (const size_t first = seen.insert(line, number)) {
        found.push_back(
            {"line", "repeats line " + std::to_string(first) + " exactly (a duplicate showing)"});
      }
    }
    for (const model::LineProblem& p : found) {
      report(number, p.field, p.note.empty() ? p.text : p.text + " (" + std::string(p.note) + ")");
    }
  }

  const size_t lines = input.line_number();
  store::LineReader& reader = input.reader();
  if (lines > 0 && !reader.line_ended()) {
    report(lines, "line", "no line end after the last line");
  }
  if (const off_t mark = reader.end_mark_offset(); mark >= 0) {
    const off_t after = reader.size_at_open() - mark - 1;
    if (after > 0 && !padding_only(reader)) {
      // The mark stands on the last line read when it cut that line short.
      const size_t at = lines == 0 ? 1 : (reader.line_ended() ? lines + 1 : lines);
      report(at, "line",
             std::to_string(after) + (after == 1 ? " byte" : " bytes") +
                 " after the end mark (byte 26), invisible to every reader");
    }
  }
  out.flush();

  if (problems == 0) {
    message(name + ": " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
            ", no problem");
    return kDone;
  }
  message(name + ": " + std::to_string(problems) + (problems == 1 ? " problem" : " problems") +
          " in " + std::to_string(lines_with_problems) + " of " + std::to_string(lines) +
          (lines == 1 ? " line" : " lines"));
  return kFound;
}

}  // namespace

const CommandInfo check_command{
    .name = "check",
    .summary = "every line the entry form could not have written, as FILE:LINE: field: problem",
    .options = {},
    .run = run,
    .found = "problems found"};

}  // namespace cli

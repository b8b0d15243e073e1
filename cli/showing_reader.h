// The showings of the schedule file as the subcommands that time them take
// them (list, next, clashes, plan, week): each line in the file's order,
// timed by model/showing_time.h as of today. A line with no showing is left
// out with a warning on standard error ("FILE:LINE: skipped: REASON"); the
// warnings go out together once the whole file is read.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "cli/output.h"
#include "cli/schedule_input.h"
#include "model/calendar.h"
#include "model/showing_time.h"

namespace cli {

class ShowingReader {
 public:
  // Opens the file at `path`, named `name` in messages (as ScheduleInput).
  ShowingReader(const std::string& path, const std::string& name, model::CivilDate today);

  // The next line that holds a showing; false at the end of the content,
  // once the warnings are written.
  bool next();
  // The showing of the line last returned; it and line() hold until the
  // next call.
  const model::Showing& showing() const { return *showing_; }
  std::string_view line() const { return line_; }
  // The number of the line last returned (1 for the first).
  size_t line_number() const { return input_.line_number(); }
  const std::string& name() const { return input_.name(); }
  // Leaves the line last returned out for a reason of the caller's own,
  // with the same warning.
  void skip(std::string_view reason);
  // The lines left out so far.
  size_t skipped() const { return skipped_; }

 private:
  ScheduleInput input_;
  model::CivilDate today_;
  Output warnings_;
  std::string_view line_;
  std::optional<model::Showing> showing_;
  size_t skipped_ = 0;
};

// A showing kept to be listed: its times, the number of its line and its
// channel and title as the line holds them ("HBO Night Harbor"); in time
// order, those that start together in the file's order.
struct ListedShowing {
  std::time_t start;
  std::time_t end;
  size_t line;
  std::string channel_and_title;

  bool operator<(const ListedShowing& other) const {
    return start != other.start ? start < other.start : line < other.line;
  }
};

// "HBO Night Harbor": the channel and the title of `showing`, as its line
// holds them.
std::string channel_and_title(const model::Showing& showing);

}  // namespace cli

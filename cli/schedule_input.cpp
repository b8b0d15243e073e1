#include "cli/schedule_input.h"

#include "cli/output.h"

namespace cli {

ScheduleInput::ScheduleInput(const std::string& path, const std::string& name)
    : name_(name.empty() ? path : name) {
  reader_ = on_file(name_, [&] { return std::make_unique<store::LineReader>(path); });
}

bool ScheduleInput::next(std::string_view& line) {
  const bool got = on_file(name_, [&] { return reader_->next_view(line); });
  if (got) ++line_number_;
  return got;
}

}  // namespace cli

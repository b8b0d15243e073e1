#include "cli/schedule_input.h"

#include "cli/output.h"

namespace cli {

ScheduleInput::ScheduleInput(const std::string& path, const std::string& name)
    : name_(name.empty() ? path : name) {
  file_ = on_file(name_, [&] { return std::make_unique<store::ScheduleFile>(path); });
  reader_ = on_file(name_, [&] { return std::make_unique<store::LineReader>(*file_); });
}

bool ScheduleInput::next(std::string_view& line) {
  const bool got = on_file(name_, [&] { return reader_->next_view(line); });
  if (got) ++line_number_;
  return got;
}

}  // namespace cli

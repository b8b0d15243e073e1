/*
 * Opens the schedule, then a line reader on it, turning a platform::Error from either into a
 * FileError.
 */
#include "cli/schedule_input.h"

#include "cli/output.h"

namespace cli {

ScheduleInput::ScheduleInput(const std::string& path, const std::string& name)
    : name_(name.empty() ? path : name) {
  file_ = on_file(name_, [&] { return std::make_unique<store::ScheduleFile>(path); });
  reader_ = on_file(name_, [&] { return std::make_unique<store::LineReader>(*file_); });
}

}  // namespace cli

// The work of `reelregs export --format ics|xmltv [-o FILE] [--from DATE]
// [--to DATE] [--alarm MINUTES]` (its options are in cli/export_command.h):
// the schedule (or the showings dated in a window) as an iCalendar or XMLTV
// file, on standard output or into FILE (a new file renamed into place).
// Lines without a showing are skipped with a warning. When no showing is
// exported nothing is written, with a message and status 1.
#include <ctime>
#include <memory>
#include <optional>
#include <unistd.h>

#include "cli/command.h"
#include "cli/common_options.h"
#include "cli/export_command.h"
#include "interchange_program/interchange_program.h"
#include "cli/output.h"
#include "interchange/export.h"
#include "platform/paths.h"
#include "store/schedule_file.h"

namespace cli {

namespace {

using namespace exporting;

// A new file, made only once the first output comes, so that an export of
// nothing leaves no file (standard output, buffered, writes nothing then
// either). Failures of the new file are failures on its name, not on the
// schedule's.
class FileSink final : public platform::Sink {
 public:
  explicit FileSink(const std::string& path) : path_(path) {}
  void write(std::string_view bytes) override { file().write(bytes); }
  void write_line(std::string_view line) override { file().write_line(line); }
  void finish() override {
    if (file_) file_->finish();
  }

 private:
  FileOutput& file() {
    if (!file_) file_.emplace(path_);
    return *file_;
  }

  std::string path_;
  std::optional<FileOutput> file_;
};

int run(const Invocation& invocation, const Arguments& args) {
  interchange::ExportOptions options;
  options.format =
      args.text(kFormat) == "ics" ? interchange::Format::ics : interchange::Format::xmltv;
  options.today = invocation.today;
  options.stamp = std::time(nullptr);
  options.from_day = args.day(kFromOption).value_or(options.from_day);
  options.to_day = args.day(kToOption).value_or(options.to_day);
  if (options.from_day > options.to_day) throw UsageError{"--from is after --to"};
  if (const auto alarm = args.number(kAlarm)) {
    if (options.format != interchange::Format::ics)
      throw UsageError{"--alarm is for --format ics (XMLTV has no reminders)"};
    options.alarm_minutes = static_cast<int>(*alarm);
  }
  const std::string output_ = args.text(kOutputOption).value_or("");
  const std::string& schedule = invocation.file;
  const std::string& name = invocation.file_name;
  // The export never takes the place of the schedule it is made from.
  if (!output_.empty() && platform::same_file(output_, schedule)) {
    throw FileError{output_, "is the schedule file itself"};
  }
  Output warnings(STDERR_FILENO);
  auto skipped = [&](long number, const std::string& reason) {
    skip_warning(warnings, name, number, reason);
  };
  // The schedule is opened before the output is made, so a missing
  // schedule leaves no empty file behind; every reading of it reads that one
  // open file.
  const store::ScheduleFile file = on_file(name, [&] { return store::ScheduleFile(schedule); });
  std::optional<Output> to_stdout;
  std::optional<FileSink> to_file;
  platform::Sink& sink = output_.empty()
                             ? static_cast<platform::Sink&>(to_stdout.emplace(STDOUT_FILENO))
                             : to_file.emplace(output_);
  interchange::ExportCounts counts;
  on_file(name, [&] { counts = interchange::export_schedule(file, options, sink, skipped); });
  sink.finish();
  warnings.flush();
  if (counts.exported == 0) {
    // Neither format's checkers take a file without an event or programme.
    std::string text = name + ": no showing to export";
    if (counts.outside_window > 0) {
      text += " in the dates asked (" + std::to_string(counts.outside_window) + " outside them)";
    }
    message(text + "; nothing written");
    return kFound;
  }
  return kDone;
}

}  // namespace

const CommandInfo export_work{"export", exporting::kSummary, exporting::kOptions, run};

}  // namespace cli

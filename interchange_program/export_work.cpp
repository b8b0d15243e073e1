// The work of `reelregs export --format ics|xmltv|vdir [-o FILE] [--from
// DATE] [--to DATE] [--alarm MINUTES] [--name TEXT]` (its options are in
// cli/export_command.h): the schedule (or the showings dated in a window) as
// an iCalendar or XMLTV file, on standard output or into FILE (a new file
// renamed into place), or as the vdir collection DIR (interchange/vdir.h),
// with what changed in it on stderr. Lines without a showing are skipped
// with a warning. When no showing is exported no file is written, with a
// message and status 1 (a vdir is left without the events of this program).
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
#include "interchange/vdir.h"
#include "platform/errors.h"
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

interchange::Format format_of(const std::string& text) {
  if (text == "ics") return interchange::Format::ics;
  if (text == "vdir") return interchange::Format::vdir;
  return interchange::Format::xmltv;
}

// "NAME: no showing to export", and how many lay outside the dates asked.
std::string nothing_exported(const std::string& name, const interchange::ExportCounts& counts) {
  std::string text = name + ": no showing to export";
  if (counts.outside_window > 0) {
    text += " in the dates asked (" + std::to_string(counts.outside_window) + " outside them)";
  }
  return text;
}

// The calendar's name as the option gives it: one line of text.
std::optional<std::string> collection_name(const Arguments& args) {
  std::optional<std::string> name = args.text(kName);
  if (!name) return name;
  for (const char c : *name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) throw UsageError{"--name holds a control character"};
  }
  return name;
}

int run_vdir(const Invocation& invocation, const interchange::ExportOptions& options,
             const std::string& dir, const std::optional<std::string>& collection) {
  const std::string& name = invocation.file_name;
  Output warnings(STDERR_FILENO);
  auto skipped = [&](long number, const std::string& reason) {
    skip_warning(warnings, name, number, reason);
  };
  const store::ScheduleFile file =
      on_file(name, [&] { return store::ScheduleFile(invocation.file); });
  interchange::VdirCounts counts;
  try {
    counts = interchange::export_vdir(file, options, dir, collection, skipped);
  } catch (const interchange::CollectionBusy& e) {
    warnings.flush();
    message(dir + ": " + e.what() + "; nothing changed");
    return kFailed;
  } catch (const platform::Error& e) {
    // A failure on the schedule is told by its name, one in the collection
    // by the path of the file.
    const bool on_schedule = e.path().empty() || e.path() == invocation.file;
    throw FileError{on_schedule ? name : e.path(), platform::system_words(e.code())};
  }
  warnings.flush();
  if (counts.events.exported == 0) message(nothing_exported(name, counts.events));
  message("export: " + std::to_string(counts.added) + " added, " + std::to_string(counts.changed) +
          " changed, " + std::to_string(counts.removed) + " removed, " +
          std::to_string(counts.unchanged) + " unchanged");
  return counts.events.exported == 0 ? kFound : kDone;
}

int run(const Invocation& invocation, const Arguments& args) {
  interchange::ExportOptions options;
  options.format = format_of(args.text(kFormat).value_or(""));
  options.today = invocation.today;
  options.stamp = std::time(nullptr);
  options.from_day = args.day(kFromOption).value_or(options.from_day);
  options.to_day = args.day(kToOption).value_or(options.to_day);
  if (options.from_day > options.to_day) throw UsageError{"--from is after --to"};
  if (const auto alarm = args.number(kAlarm)) {
    if (options.format == interchange::Format::xmltv)
      throw UsageError{"--alarm is for --format ics and vdir (XMLTV has no reminders)"};
    options.alarm_minutes = static_cast<int>(*alarm);
  }
  const std::optional<std::string> collection = collection_name(args);
  if (collection && options.format != interchange::Format::vdir)
    throw UsageError{"--name is for --format vdir (the name of its calendar)"};
  const std::string output_ = args.output(kOutputOption).value_or("");
  if (options.format == interchange::Format::vdir) {
    if (output_.empty())
      throw UsageError{"--format vdir needs -o DIR (the collection's directory)"};
    return run_vdir(invocation, options, output_, collection);
  }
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
    message(nothing_exported(name, counts) + "; nothing written");
    return kFound;
  }
  return kDone;
}

}  // namespace

const CommandInfo export_work{"export", exporting::kSummary, exporting::kOptions, run};

}  // namespace cli

// The work of `reelregs export --format ics|xmltv [-o FILE]` (its options
// are in cli/export_command.h): the whole schedule as an iCalendar or XMLTV
// file, on standard output or into FILE (a new file renamed into place).
// Lines without a showing are skipped with a warning.
#include <ctime>
#include <memory>
#include <optional>
#include <unistd.h>

#include "cli/command.h"
#include "cli/common_options.h"
#include "cli/export_command.h"
#include "cli/interchange_commands.h"
#include "cli/output.h"
#include "interchange/export.h"
#include "platform/paths.h"
#include "store/line_reader.h"

namespace cli {

namespace {

using namespace exporting;

class StdoutSink : public interchange::LineSink {
 public:
  StdoutSink() : out_(STDOUT_FILENO) {}
  void line(std::string_view text) override {
    out_.write(text);
    out_.write("\r\n");
  }
  void finish() { out_.flush(); }

 private:
  Output out_;
};

// Failures of the new file are failures on its name, not on the schedule's.
class FileSink : public interchange::LineSink {
 public:
  explicit FileSink(const std::string& path) : file_(path) {}
  void line(std::string_view text) override { file_.write_line(text); }
  void finish() { file_.commit(); }

 private:
  FileOutput file_;
};

int run(const Invocation& invocation, const Arguments& args) {
  const interchange::Format format =
      args.text(kFormat) == "ics" ? interchange::Format::ics : interchange::Format::xmltv;
  const std::string output_ = args.text(kOutputOption).value_or("");
  const std::string& schedule = invocation.file;
  // The export never takes the place of the schedule it is made from.
  if (!output_.empty() && platform::same_file(output_, schedule)) {
    throw FileError{output_, "is the schedule file itself"};
  }
  Output warnings(STDERR_FILENO);
  auto skipped = [&](long number, const std::string& reason) {
    skip_warning(warnings, schedule, number, reason);
  };
  // The schedule is opened before the output is made, so a missing
  // schedule leaves no empty file behind.
  on_file(schedule, [&] { store::LineReader probe(schedule); });
  const time_t now = std::time(nullptr);
  if (output_.empty()) {
    StdoutSink sink;
    on_file(schedule, [&] {
      interchange::export_schedule(schedule, format, invocation.today, now, sink, skipped);
    });
    sink.finish();
  } else {
    FileSink sink(output_);
    on_file(schedule, [&] {
      interchange::export_schedule(schedule, format, invocation.today, now, sink, skipped);
    });
    sink.finish();
  }
  warnings.flush();
  return kDone;
}

}  // namespace

const CommandInfo export_work{"export", exporting::kSummary, exporting::kOptions, run};

}  // namespace cli

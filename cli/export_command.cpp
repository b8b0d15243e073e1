// `reelregs export --format ics|xmltv [-o FILE]`: the whole schedule as an
// iCalendar or XMLTV file, on standard output or into FILE (a new file
// renamed into place). Lines without a showing are skipped with a warning.
#include <CLI/CLI.hpp>
#include <ctime>
#include <memory>
#include <optional>
#include <unistd.h>

#include "cli/command.h"
#include "cli/output.h"
#include "interchange/export.h"
#include "platform/paths.h"
#include "store/line_reader.h"

namespace cli {

namespace {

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

class ExportCommand : public Command {
 public:
  void add_options(CLI::App& app) override {
    app.add_option("--format", format_, "ics or xmltv")
        ->required()
        ->check(CLI::IsMember({"ics", "xmltv"}))
        ->type_name("ics|xmltv");
    app.add_option("-o,--output", output_)->type_name("FILE");
  }

  int run(const Invocation& invocation) override {
    const interchange::Format format =
        format_ == "ics" ? interchange::Format::ics : interchange::Format::xmltv;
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

 private:
  std::string format_;
  std::string output_;
};

}  // namespace

std::unique_ptr<Command> make_export_command() { return std::make_unique<ExportCommand>(); }

}  // namespace cli

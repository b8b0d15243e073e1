// reelregs report [-f FILE] [-o FILE]: the schedule report, the same bytes the
// output screen writes to a file (lines ended by CR LF), to standard output
// or crash-safely to FILE.
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/command.h"
#include "cli/common_options.h"
#include "cli/output.h"
#include "cli/schedule_input.h"
#include "model/dates.h"
#include "platform/fd.h"
#include "platform/paths.h"
#include "report/schedule_report.h"

namespace cli {

namespace {

class InputSource : public report::LineSource {
 public:
  explicit InputSource(ScheduleInput& input) : input_(input) {}
  bool next(std::string_view& line) override { return input_.next(line); }

 private:
  ScheduleInput& input_;
};

// Standard output (or a terminal named by -o): the report's bytes, unless it
// is a terminal, where the bytes outside 32-126 are shown as the program's
// screen shows them.
class StdoutSink : public report::LineSink {
 public:
  explicit StdoutSink(Output& out) : out_(out) {}
  void write_line(std::string_view line) override {
    if (out_.is_terminal()) {
      out_.write_shown(line);
    } else {
      out_.write(line);
    }
    out_.write("\r\n");
  }

 private:
  Output& out_;
};

// A terminal named by -o (/dev/tty): opened for the report as standard
// output on a terminal is written; anything else gives an empty Fd.
platform::Fd open_terminal(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return platform::Fd();
  platform::Fd fd(::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!fd || ::isatty(fd.get()) != 1) return platform::Fd();
  return fd;
}

class FileSink : public report::LineSink {
 public:
  explicit FileSink(const std::string& name) : file_(name) {}
  void write_line(std::string_view line) override { file_.write_line(line); }
  void commit() { file_.commit(); }

 private:
  FileOutput file_;
};

constexpr const Option* kOptions[] = {&kOutputOption};

int run(const Invocation& invocation, const Arguments& args) {
  ScheduleInput input(invocation.file);
  InputSource source(input);
  model::Dates dates;
  model::fill_month_names(dates);
  auto write_to = [&](int fd, const std::string& name) {
    Output out(fd, name);
    StdoutSink sink(out);
    report::write_report(source, sink, dates, invocation.date_text);
    out.flush();
    return kDone;
  };
  const auto output = args.text(kOutputOption);
  if (!output) return write_to(STDOUT_FILENO, "standard output");
  const std::string& output_ = *output;
  // The report never takes the place of the schedule it is made from.
  if (platform::same_file(output_, invocation.file)) {
    throw FileError{output_, "is the schedule file itself"};
  }
  // A terminal is shown the report, never sent its bytes raw.
  if (platform::Fd terminal = open_terminal(output_)) {
    write_to(terminal.get(), output_);
    if (const int err = terminal.close()) throw_file_error(output_, err);
    return kDone;
  }
  FileSink sink(output_);
  report::write_report(source, sink, dates, invocation.date_text);
  sink.commit();
  return kDone;
}

}  // namespace

const CommandInfo report_command{
    "report", "the schedule report, as the output screen writes it to a file",
    kOptions, run};

}  // namespace cli

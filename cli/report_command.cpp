// reelregs report [-f FILE] [-o FILE] [--from DATE] [--to DATE]: the schedule
// report, the same bytes the output screen writes to a file (lines ended by
// CR LF), to standard output or crash-safely to FILE; with --from or --to
// only the showings dated in that window, with their date headings.
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/command.h"
#include "cli/common_options.h"
#include "cli/output.h"
#include "cli/schedule_input.h"
#include "model/calendar.h"
#include "model/dates.h"
#include "model/showing_time.h"
#include "platform/fd.h"
#include "platform/paths.h"
#include "report_writer/schedule_report.h"

namespace cli {

namespace {

class InputSource : public report::LineSource {
 public:
  explicit InputSource(ScheduleInput& input) : input_(input) {}
  bool next(std::string_view& line) override { return input_.next(line); }

 private:
  ScheduleInput& input_;
};

// The lines of the showings dated from `from` to `to` (days since
// 1970-01-01), each date taken as `clashes` takes it (the year nearest to
// today); a line with no showing is left out with a warning.
class WindowSource : public report::LineSource {
 public:
  WindowSource(ScheduleInput& input, model::CivilDate today, long from, long to)
      : input_(input), today_(today), from_(from), to_(to), warnings_(STDERR_FILENO) {}
  ~WindowSource() override { warnings_.flush(); }

  bool next(std::string_view& line) override {
    while (input_.next(line)) {
      const model::ShowingOrReason r = model::showing_of(line, today_);
      if (!r) {
        skip_warning(warnings_, input_.name(), static_cast<long>(input_.line_number()), r.reason);
        continue;
      }
      const long day = model::days_from_civil({r.showing->year, r.showing->month, r.showing->day});
      if (day >= from_ && day <= to_) return true;
    }
    warnings_.flush();
    return false;
  }

 private:
  ScheduleInput& input_;
  model::CivilDate today_;
  long from_;
  long to_;
  Output warnings_;
};

// A terminal (standard output, or one named by -o): the report's lines with
// the bytes outside 32-126 shown as the program's screen shows them.
class TerminalSink : public platform::LineSink {
 public:
  explicit TerminalSink(Output& out) : out_(out) {}
  void write_line(std::string_view line) override {
    out_.write_shown(line);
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

constexpr const Option* kOptions[] = {&kOutputOption, &kFromOption, &kToOption};

int run(const Invocation& invocation, const Arguments& args) {
  ScheduleInput input(invocation.file, invocation.file_name);
  InputSource all_lines(input);
  std::optional<WindowSource> window;
  if (args.given(kFromOption) || args.given(kToOption)) {
    const long from = args.day(kFromOption).value_or(std::numeric_limits<long>::min());
    const long to = args.day(kToOption).value_or(std::numeric_limits<long>::max());
    if (from > to) throw UsageError{"--from is after --to"};
    window.emplace(input, invocation.today, from, to);
  }
  report::LineSource& source = window ? static_cast<report::LineSource&>(*window) : all_lines;
  model::Dates dates;
  model::fill_month_names(dates);
  auto write_to = [&](int fd, const std::string& name) {
    Output out(fd, name);
    if (out.is_terminal()) {
      TerminalSink sink(out);
      report::write_report(source, sink, dates, invocation.date_text);
    } else {
      // The report's blocks as they are.
      report::write_report(source, out, dates, invocation.date_text);
    }
    out.flush();
    return kDone;
  };
  const auto output = args.output(kOutputOption);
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
  // The report's blocks go into the file as they are.
  FileOutput sink(output_);
  report::write_report(source, sink, dates, invocation.date_text);
  sink.finish();
  return kDone;
}

}  // namespace

const CommandInfo report_command{
    "report", "the schedule report, as the output screen writes it to a file", kOptions, run};

}  // namespace cli

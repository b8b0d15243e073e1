// reelregs list [-f FILE] [--from DATE] [--to DATE]: the agenda, the showings
// dated from DATE (default today) to DATE (default no end) in time order,
// under one heading a day:
//   Thursday December 24 2026
//     8:00pm to 10:15pm  HBO Night Harbor
// The dates and times are those of model/showing_time.h, as `clashes` takes
// them; a line with no showing is left out with a warning. On a terminal the
// agenda goes through $PAGER (default `less -FRX`). Nothing in the window:
// a message, status 1. `report` keeps the file's order.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cli/command.h"
#include "cli/common_options.h"
#include "cli/output.h"
#include "cli/showing_reader.h"
#include "cli/showing_text.h"
#include "model/calendar.h"
#include "model/showing_time.h"

namespace cli {

namespace {

constexpr const Option* kOptions[] = {&kFromOption, &kToOption};

// The showings dated in the window, in time order.
std::vector<ListedShowing> entries_in(const Invocation& invocation, long from, long to) {
  ShowingReader showings(invocation.file, invocation.file_name, invocation.today);
  std::vector<ListedShowing> entries;
  while (showings.next()) {
    const model::Showing& s = showings.showing();
    const long day = model::days_from_civil({s.year, s.month, s.day});
    if (day < from || day > to) continue;
    entries.push_back({s.start, s.end, showings.line_number(), channel_and_title(s)});
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

void write_agenda(const std::vector<ListedShowing>& entries, Output& out) {
  static constexpr const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
  const ShowingText text;
  std::tm day{};
  std::string row;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::tm start = ShowingText::local(entries[i].start);
    row.clear();
    if (i == 0 || !ShowingText::same_day(start, day)) {
      if (i > 0) row += '\n';
      row += kWeekdays[start.tm_wday];
      row += ' ';
      text.add_date(row, start, false, true);
      row += '\n';
      day = start;
    }
    row += "  ";
    ShowingText::add_clock(row, start, true);
    row += " to ";
    ShowingText::add_clock(row, ShowingText::local(entries[i].end), true);
    row += "  ";
    out.write(row);
    out.write_shown(entries[i].channel_and_title);
    out.write("\n");
  }
  out.flush();
}

// $PAGER (default `less -FRX`) run by the shell, reading from a pipe, with
// the terminal as its output. While it runs, the keys that end a pager's
// page (Ctrl-C, Ctrl-\) leave this program alone, as system() has them.
class Pager {
 public:
  Pager() {
    const char* pager = std::getenv("PAGER");
    command_ = pager != nullptr && *pager != '\0' ? pager : "less -FRX";
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw_file_error("pager", errno);
    pid_ = ::fork();
    if (pid_ < 0) {
      const int err = errno;
      ::close(ends[0]);
      ::close(ends[1]);
      throw_file_error("pager", err);
    }
    if (pid_ == 0) {
      ::dup2(ends[0], STDIN_FILENO);
      ::execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ends[0]);
    fd_ = ends[1];
    ::signal(SIGPIPE, SIG_IGN);
    interrupt_ = ::signal(SIGINT, SIG_IGN);
    quit_ = ::signal(SIGQUIT, SIG_IGN);
  }
  Pager(const Pager&) = delete;
  Pager& operator=(const Pager&) = delete;
  ~Pager() { finish(); }

  // Ends the pager's input and waits until the pager is done; whether the
  // shell could start it (126 and 127: found but not run, or not found).
  bool finish() {
    if (pid_ < 0) return true;
    ::close(fd_);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    ::signal(SIGINT, interrupt_);
    ::signal(SIGQUIT, quit_);
    return !WIFEXITED(status) || (WEXITSTATUS(status) != 126 && WEXITSTATUS(status) != 127);
  }
  const std::string& command() const { return command_; }
  int fd() const { return fd_; }

 private:
  std::string command_;
  pid_t pid_ = -1;
  int fd_ = -1;
  void (*interrupt_)(int) = SIG_DFL;
  void (*quit_)(int) = SIG_DFL;
};

int run(const Invocation& invocation, const Arguments& args) {
  const long today = model::days_from_civil(invocation.today);
  const long from = args.day(kFromOption).value_or(today);
  const long to = args.day(kToOption).value_or(std::numeric_limits<long>::max());
  if (from > to) {
    throw UsageError{args.given(kFromOption) ? "--from is after --to"
                                             : "--to " + *args.text(kToOption) +
                                                   " is before today, where the list starts"};
  }
  const std::vector<ListedShowing> entries = entries_in(invocation, from, to);
  if (entries.empty()) {
    message("nothing listed from " + (args.given(kFromOption) ? *args.text(kFromOption) : "today") +
            (args.given(kToOption) ? " to " + *args.text(kToOption) : std::string(" on")) + " in " +
            invocation.file_name);
    return kFound;
  }
  if (::isatty(STDOUT_FILENO) != 1) {
    Output out(STDOUT_FILENO);
    write_agenda(entries, out);
    return kDone;
  }
  Pager pager;
  Output out(pager.fd(), "the pager", true);
  try {
    write_agenda(entries, out);
  } catch (const FileError&) {
    // The pager ended before the end of the agenda (q in less): done.
  }
  if (!pager.finish()) {
    // The shell has said why, on standard error.
    throw FileError{"PAGER", pager.command() + ": could not be started"};
  }
  return kDone;
}

}  // namespace

const CommandInfo list_command{.name = "list",
                               .summary =
                                   "the showings in time order, one heading a day; "
                                   "from today on unless --from says",
                               .options = kOptions,
                               .run = run,
                               .found = "nothing listed"};

}  // namespace cli

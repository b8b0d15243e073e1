// The work of reelregs week [-f FILE] [--from DATE] [--days N] [--tuners N]
// [--plan] [--hours H-H] [--format text|svg] [-o FILE], done by the program
// reelregs-plan (plan_program/plan_program.h), since --plan needs the MIP
// solver: the picture of week/ for the days from DATE (default today), the
// showings timed as clashes times them (model/showing_time.h).
//
// Only the showings of the days shown are kept: memory grows with them, not
// with the schedule. With --plan, the plan is the one `reelregs plan --from
// FIRST --to LAST --tuners N` makes. The text picture is as wide as
// COLUMNS, else the terminal, and never narrower than 80; colours only on a
// terminal that has them, never with NO_COLOR, never into a file or a pipe.
// Status 0 for a picture, 1 when no showing falls in the days and hours
// shown, 2 for errors.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "charset/terminal_charset.h"
#include "cli/command.h"
#include "cli/output.h"
#include "cli/showing_reader.h"
#include "cli/week_command.h"
#include "model/calendar.h"
#include "model/movie_title.h"
#include "model/showing_time.h"
#include "plan/plan.h"
#include "plan_program/plan_program.h"
#include "platform/paths.h"
#include "platform/syscalls.h"
#include "week/svg_picture.h"
#include "week/text_picture.h"
#include "week/week.h"

namespace cli {

namespace {

using namespace weeks;

// The width of the text picture: COLUMNS, else the terminal's, at least 80.
int text_width() {
  if (const char* columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    const long n = std::strtol(columns, &end, 10);
    if (end != columns && *end == '\0' && n > 0) return static_cast<int>(std::clamp(n, 80L, 1000L));
  }
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
    return std::clamp(static_cast<int>(ws.ws_col), 80, 1000);
  }
  return 80;
}

// Colours for a terminal that shows them, unless NO_COLOR asks for none.
bool colour_terminal() {
  if (::isatty(STDOUT_FILENO) != 1) return false;
  const char* no_colour = std::getenv("NO_COLOR");
  if (no_colour != nullptr && *no_colour != '\0') return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

class WeekWork {
 public:
  WeekWork(const Invocation& invocation, const Arguments& args)
      : invocation_(invocation),
        first_(model::civil_from_days(
            args.day(kFrom).value_or(model::days_from_civil(invocation.today)))),
        days_(static_cast<int>(args.number(kDays).value_or(7))),
        tuners_(static_cast<int>(args.number(planning::kTuners).value_or(1))),
        with_plan_(args.given(kPlan)),
        svg_(args.text(kFormat) == "svg"),
        output_(args.output(kOutputOption)) {
    if (const auto text = args.text(kHours)) {
      week::Hours h;
      if (!week::parse_hours(*text, h)) {
        throw UsageError{"--hours " + *text + ": two whole hours from 0 to 24, as 18-02 or 6-23"};
      }
      hours_ = h;
    }
  }

  int run() {
    // The picture never takes the place of the schedule it is made from.
    if (output_ && platform::same_file(*output_, invocation_.file)) {
      throw FileError{*output_, "is the schedule file itself"};
    }
    const long first = model::days_from_civil(first_);
    const std::time_t from = day_start(first);
    const std::time_t to = day_start(first + days_);
    // A band runs at most into the second morning after its day.
    const std::time_t kept_to = day_start(first + days_ + 2);
    // In time order, those that start together in the file's order.
    std::vector<week::Showing> showings = read_schedule(from, kept_to);
    std::stable_sort(
        showings.begin(), showings.end(),
        [](const week::Showing& a, const week::Showing& b) { return a.start < b.start; });

    std::string summary;
    if (with_plan_) summary = plan_of(showings, from, to);
    const week::Hours hours = hours_.value_or(week::hours_holding(showings, first_, days_));
    week::Week picture = week::lay_out(std::move(showings), first_, days_, hours, tuners_);
    picture.plan_shown = with_plan_;
    picture.plan_summary = summary;
    if (!week::holds_any(picture)) {
      std::string text = invocation_.file_name + ": no showing " + (days_ == 1 ? "on " : "from ") +
                         week::days_text(picture);
      if (hours_)
        text += " between " + week::hour_text(hours.first) + " and " + week::hour_text(hours.last);
      message(text);
      return kFound;
    }
    write(svg_ ? week::svg_picture(picture) : text_of(picture));
    return kDone;
  }

 private:
  // The showings that run between `from` and `to`, in the file's order; a
  // line with no showing is left out with a warning, as clashes leaves it out.
  std::vector<week::Showing> read_schedule(std::time_t from, std::time_t to) {
    ShowingReader showings(invocation_.file, invocation_.file_name, invocation_.today);
    std::vector<week::Showing> read;
    while (showings.next()) {
      const model::Showing& s = showings.showing();
      if (s.end <= from || s.start >= to) continue;
      read.push_back(
          {s.start, s.end, std::string(s.channel), std::string(model::trimmed_title(s.title))});
    }
    return read;
  }

  // Marks the showings the plan takes, of those in the plan's window (ending
  // after `from`, starting before `to`) with a title, as plan takes them;
  // returns the plan's summary.
  std::string plan_of(std::vector<week::Showing>& showings, std::time_t from, std::time_t to) {
    plan::Problem problem;
    problem.recorders = tuners_;
    std::unordered_map<std::string, int> titles;
    std::vector<size_t> index;  // of each showing of the problem
    for (size_t i = 0; i < showings.size(); ++i) {
      week::Showing& s = showings[i];
      s.planned = false;
      if (s.end <= from || s.start >= to || s.title.empty()) continue;
      const auto [at, added] =
          titles.emplace(model::movie_key(s.title), static_cast<int>(titles.size()));
      problem.showings.push_back({s.start, s.end, at->second});
      index.push_back(i);
    }
    problem.titles = static_cast<int>(titles.size());
    const plan::Plan plan = plan::make_plan(problem);
    for (const int i : plan.chosen) showings[index[static_cast<size_t>(i)]].planned = true;
    return plan_summary(plan, problem.titles, tuners_);
  }

  std::string text_of(const week::Week& picture) const {
    week::TextStyle style;
    style.width = text_width();
    style.colour = !output_ && colour_terminal();
    style.charset = &charset::TerminalCharset::from_locale();
    return week::text_picture(picture, style);
  }

  void write(const std::string& bytes) const {
    if (output_) {
      FileOutput file(*output_);
      file.write(bytes);
      file.finish();
      return;
    }
    // The picture is made for the terminal already: nothing in it acts on
    // one but the colours asked for.
    if (const int err = platform::write_all(STDOUT_FILENO, bytes)) {
      throw_file_error("standard output", err);
    }
  }

  const Invocation& invocation_;
  model::CivilDate first_;
  int days_;
  int tuners_;
  bool with_plan_;
  bool svg_;
  std::optional<std::string> output_;
  std::optional<week::Hours> hours_;
};

int run(const Invocation& invocation, const Arguments& args) {
  return WeekWork(invocation, args).run();
}

}  // namespace

const CommandInfo week_work{"week", weeks::kSummary, weeks::kOptions, run};

}  // namespace cli

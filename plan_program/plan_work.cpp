// The work of reelregs plan [-f FILE] [--tuners N] [--from DATE] [--to DATE]
// [--must TITLE]... [--apply] [--time-limit SECONDS], done by the program
// reelregs-plan (plan_program/plan_program.h):
// which showing of each movie to record with N recorders, keeping as many
// movies as any plan can (plan/plan.h says how, and which plan of equals).
// On stdout the plan by date, then the titles left out, each showing with
// what it clashes with in the plan; on stderr one summary line. Status 0
// when every title is in, 1 when some are left out, 2 for errors, and for
// --must titles that cannot all be in (the message names the clash).
//
// --apply rewrites the schedule under the one-instance lock, crash-safely,
// without the other showings of each planned title, and prints the lines it
// removes on stdout instead of the plan.
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "charset/cp437.h"
#include "cli/command.h"
#include "cli/output.h"
#include "cli/plan_command.h"
#include "plan_program/plan_program.h"
#include "cli/showing_reader.h"
#include "cli/schedule_lock.h"
#include "cli/showing_text.h"
#include "model/calendar.h"
#include "model/movie_title.h"
#include "model/showing_time.h"
#include "plan/plan.h"
#include "store/file_work.h"
#include "store/kept_lines.h"
#include "store/regular_file.h"

namespace cli {

namespace {

using namespace planning;

// The movie a --must TITLE names: typed in UTF-8, looked for among titles of
// code page 437 bytes, in any case of the page's letters.
std::string must_key(const std::string& must) {
  return model::movie_key(cp437::text_from_utf8(must));
}

// A showing of the window, its line kept.
struct Entry {
  std::time_t start;
  std::time_t end;
  size_t line;  // its line number
  int title;    // its movie
  size_t text;  // where its line lies in the kept text
  size_t length;
};

struct Movie {
  std::string name;  // as the first of its lines has it, the blanks at its ends cut off
};

class Planner {
 public:
  Planner(const Invocation& invocation, const Arguments& args)
      : invocation_(invocation),
        path_(invocation.file),
        name_(invocation.file_name),
        recorders_(static_cast<int>(args.number(kTuners).value_or(1))),
        time_limit_(static_cast<double>(args.number(kTimeLimit).value_or(10))),
        apply_(args.given(kApply)),
        musts_(args.all(kMust)) {
    if (apply_ && path_ != name_) {
      throw UsageError{
          "-f -: plan --apply rewrites the schedule file; standard input is for "
          "the plan alone"};
    }
    from_ = std::time(nullptr);
    if (const auto day = args.day(kFrom)) from_ = day_start(*day);
    if (const auto day = args.day(kTo)) {
      to_ = day_start(*day + 1);
      if (args.day(kFrom) && *args.day(kFrom) > *day) throw UsageError{"--from is after --to"};
    }
  }

  int run() {
    // --apply holds the lock from before the schedule is read until it is
    // rewritten, so that nothing the plan did not see is lost.
    std::optional<store::InstanceLock> lock;
    if (apply_) {
      lock = lock_schedule(path_, name_, "nothing changed", "reelregs plan --apply");
      if (!lock) return kFailed;
    }
    read_schedule();
    plan::Problem problem;
    problem.titles = static_cast<int>(movies_.size());
    problem.recorders = recorders_;
    problem.time_limit = time_limit_;
    for (const Entry& e : entries_) problem.showings.push_back({e.start, e.end, e.title});
    for (const std::string& must : musts_) {
      const auto it = title_ids_.find(must_key(must));
      if (it == title_ids_.end()) {
        message("--must " + must + ": no showing of that title " + window_text());
        return kFailed;
      }
      problem.must.push_back(it->second);
    }

    const plan::Plan plan = plan::make_plan(problem);
    if (!plan.conflict.empty()) {
      explain_conflict(plan);
      return kFailed;
    }
    std::vector<char> planned_title(movies_.size(), 0);
    for (const int i : plan.chosen) planned_title[entries_[i].title] = 1;
    const long kept = static_cast<long>(plan.chosen.size());
    const long titles = static_cast<long>(movies_.size());

    std::string summary = plan_summary(plan, titles, recorders_);
    if (apply_) {
      const long removed = remove_others(plan, planned_title);
      summary += "; " + count(removed, "line") + " removed from " + name_;
    } else {
      print_plan(plan, planned_title);
    }
    message(summary);
    return kept == titles ? kDone : kFound;
  }

 private:
  std::string window_text() const {
    const std::tm from = ShowingText::local(from_);
    std::string text = "ending after ";
    text_.add_date(text, from, false, true);
    text += ' ';
    ShowingText::add_clock(text, from, false);
    if (to_) {
      const std::tm to = ShowingText::local(*to_ - 1);
      text += " and starting by the end of ";
      text_.add_date(text, to, false, true);
    }
    return text;
  }

  // The showings that end after the window's start and start before its
  // end, in time order; a line with no showing, or with no title, is left
  // out with a warning (and stays in the file on --apply).
  void read_schedule() {
    ShowingReader showings(path_, name_, invocation_.today);
    while (showings.next()) {
      const model::Showing& s = showings.showing();
      if (s.end <= from_ || (to_ && s.start >= *to_)) continue;
      const std::string_view title = model::trimmed_title(s.title);
      if (title.empty()) {
        showings.skip("title: empty (a movie needs a name)");
        continue;
      }
      const auto [at, added] =
          title_ids_.emplace(model::movie_key(title), static_cast<int>(movies_.size()));
      if (added) movies_.push_back(Movie{std::string(title)});
      entries_.push_back(Entry{s.start, s.end, showings.line_number(), at->second,
                               text_kept_.size(), showings.line().size()});
      text_kept_.append(showings.line());
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return a.start != b.start ? a.start < b.start : a.line < b.line;
    });
  }

  std::string_view line_of(const Entry& e) const {
    return std::string_view(text_kept_).substr(e.text, e.length);
  }
  std::string_view channel_of(const Entry& e) const {
    const std::string_view line = line_of(e);
    return line.size() > 13 ? line.substr(13, 3) : std::string_view();
  }
  std::string_view title_of(const Entry& e) const {
    const std::string_view line = line_of(e);
    return line.size() > 16 ? line.substr(16) : std::string_view();
  }

  // "  December 24  8:00pm to 10:15pm  HBO", as clashes writes a showing.
  void write_span(Output& out, const std::string& indent, const Entry& e) {
    row_ = indent;
    text_.add_span(row_, e.start, e.end);
    row_ += "  ";
    out.write(row_);
    out.write_shown(channel_of(e));
  }

  // The planned showings that leave no room for `e`: those running while
  // all N recorders are taken during it.
  std::vector<int> blocking(const std::vector<int>& planned, const Entry& e) const {
    std::vector<int> overlapping;
    for (const int i : planned) {
      const Entry& p = entries_[i];
      if (p.start < e.end && p.end > e.start) overlapping.push_back(i);
    }
    // The moments inside e where the plan records N at once: a start of a
    // planned showing (or e's own start), with the planned ones running then.
    std::vector<std::time_t> moments = {e.start};
    for (const int i : overlapping) {
      if (entries_[i].start > e.start) moments.push_back(entries_[i].start);
    }
    std::vector<char> blocks(overlapping.size(), 0);
    for (const std::time_t t : moments) {
      int running = 0;
      for (const int i : overlapping) running += entries_[i].start <= t && t < entries_[i].end;
      if (running < recorders_) continue;
      for (size_t k = 0; k < overlapping.size(); ++k) {
        const Entry& p = entries_[overlapping[k]];
        if (p.start <= t && t < p.end) blocks[k] = 1;
      }
    }
    std::vector<int> result;
    for (size_t k = 0; k < overlapping.size(); ++k) {
      if (blocks[k]) result.push_back(overlapping[k]);
    }
    return result;
  }

  void print_plan(const plan::Plan& plan, const std::vector<char>& planned_title) {
    Output out(STDOUT_FILENO);
    std::tm last_day{};
    bool first = true;
    for (const int i : plan.chosen) {
      const Entry& e = entries_[i];
      const std::tm day = ShowingText::local(e.start);
      if (first || day.tm_year != last_day.tm_year || day.tm_yday != last_day.tm_yday) {
        row_.clear();
        if (!first) row_ += '\n';
        text_.add_date(row_, day, false, true);
        row_ += '\n';
        out.write(row_);
        last_day = day;
        first = false;
      }
      write_span(out, "  ", e);
      out.write(" ");
      out.write_shown(title_of(e));
      out.write("\n");
    }
    if (plan.chosen.size() == movies_.size()) {
      out.flush();
      return;
    }
    out.write(plan.chosen.empty() ? "Left out\n" : "\nLeft out\n");
    // Each title left out, in order of its first showing, with all its
    // showings of the window.
    std::vector<std::vector<int>> showings_of(movies_.size());
    std::vector<int> order;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const int t = entries_[i].title;
      if (planned_title[t]) continue;
      if (showings_of[t].empty()) order.push_back(t);
      showings_of[t].push_back(static_cast<int>(i));
    }
    for (const int t : order) {
      out.write("  ");
      out.write_shown(movies_[t].name);
      out.write("\n");
      for (const int i : showings_of[t]) {
        write_span(out, "    ", entries_[i]);
        const std::vector<int> by = blocking(plan.chosen, entries_[i]);
        for (size_t k = 0; k < by.size(); ++k) {
          out.write(k == 0 ? "  clashes with " : ", ");
          out.write_shown(model::trimmed_title(title_of(entries_[by[k]])));
        }
        out.write("\n");
      }
    }
    out.flush();
  }

  // Why the --must titles cannot all be in: each showing of each of them,
  // with the others' showings it clashes with.
  void explain_conflict(const plan::Plan& plan) {
    std::vector<char> in_conflict(movies_.size(), 0);
    for (const int t : plan.conflict) in_conflict[t] = 1;
    std::string names;
    for (const std::string& must : musts_) {
      const int t = title_ids_.at(must_key(must));
      if (!in_conflict[t]) continue;
      in_conflict[t] = 2;  // named once
      names += (names.empty() ? "--must " : ", --must ") + must;
    }
    message("plan: " + names + ": " + (plan.conflict.size() == 2 ? "cannot both" : "cannot all") +
            " be in a plan with " + count(recorders_, "recorder") +
            (plan.conflict_cut_short ? " (the time limit ended the search for the smallest clash)"
                                     : ""));
    for (const int t : plan.conflict) {
      message("  " + movies_[t].name);
      for (const Entry& e : entries_) {
        if (e.title != t) continue;
        std::string text = "    ";
        text_.add_span(text, e.start, e.end);
        text += "  ";
        text += channel_of(e);
        std::string with;
        for (const int u : plan.conflict) {
          if (u == t) continue;
          for (const Entry& o : entries_) {
            if (o.title == u && o.start < e.end && o.end > e.start) {
              with += (with.empty() ? "  clashes with " : ", ") + movies_[u].name;
              break;
            }
          }
        }
        message(text + with);
      }
    }
  }

  // --apply: the schedule without the other showings of each planned title;
  // the lines removed go to stdout first, so that they are kept wherever
  // stdout leads before the schedule loses them.
  long remove_others(const plan::Plan& plan, const std::vector<char>& planned_title) {
    std::vector<char> chosen(entries_.size(), 0);
    for (const int i : plan.chosen) chosen[i] = 1;
    std::unordered_map<size_t, size_t> removed;  // line number -> entry
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (planned_title[entries_[i].title] && !chosen[i]) removed.emplace(entries_[i].line, i);
    }
    if (removed.empty()) return 0;
    std::vector<size_t> lines;
    for (const auto& [number, entry] : removed) lines.push_back(number);
    std::sort(lines.begin(), lines.end());
    // From the first line printed until the schedule is rewritten, an ending
    // signal waits: the lines go out only for a rewrite that takes them away.
    const store::FileWork work;
    // A regular file on stdout is cut back to this size when the rewrite
    // fails: the lines it kept were not removed.
    struct stat st {};
    const bool regular = ::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode);
    const off_t before = regular ? st.st_size : 0;
    try {
      // What the rewrite refuses (a file that may not be written, one with a
      // second name) is refused before a line is printed.
      on_file(name_, [&] { store::refuse_unless_rewritable(path_); });
      print_removed(lines, removed, regular);
      rewrite_without(removed);
    } catch (FileError& e) {
      // Nothing was removed: what stdout kept of the lines goes again.
      if (regular && ::ftruncate(STDOUT_FILENO, before) == 0) {
        (void)::lseek(STDOUT_FILENO, before, SEEK_SET);
        (void)::fsync(STDOUT_FILENO);
      }
      e.text += "; nothing removed";
      throw;
    }
    return static_cast<long>(removed.size());
  }

  // The lines about to be removed, on stdout (synced when it is a file).
  void print_removed(const std::vector<size_t>& lines,
                     const std::unordered_map<size_t, size_t>& removed, bool regular) {
    Output out(STDOUT_FILENO);
    for (const size_t number : lines) {
      const std::string_view line = line_of(entries_[removed.at(number)]);
      if (out.is_terminal()) {
        out.write_shown(line);
      } else {
        out.write(line);
      }
      out.write("\r\n");
    }
    out.flush();
    if (regular && ::fsync(STDOUT_FILENO) != 0) throw_file_error("standard output", errno);
  }

  // The schedule rewritten without the lines `removed` names, each checked
  // against what the plan read.
  void rewrite_without(const std::unordered_map<size_t, size_t>& removed) {
    size_t number = 0;
    on_file(name_, [&] {
      store::rewrite_schedule(path_, [&](std::string_view line) {
        const auto it = removed.find(++number);
        if (it == removed.end()) return true;
        // The lock keeps Reel Register out, not an editor of another kind.
        if (line != line_of(entries_[it->second])) {
          throw FileError{name_, "changed while the plan was made"};
        }
        return false;
      });
    });
  }

  const Invocation& invocation_;
  std::string path_;  // the schedule file to open
  std::string name_;  // and as messages name it
  int recorders_;
  double time_limit_;
  bool apply_;
  std::vector<std::string> musts_;
  std::time_t from_ = 0;
  std::optional<std::time_t> to_;

  std::vector<Entry> entries_;
  std::vector<Movie> movies_;
  std::unordered_map<std::string, int> title_ids_;
  std::string text_kept_;
  std::string row_;
  ShowingText text_;
};

int run(const Invocation& invocation, const Arguments& args) {
  return Planner(invocation, args).run();
}

}  // namespace

const CommandInfo plan_work{"plan", planning::kSummary, planning::kOptions, run};

}  // namespace cli

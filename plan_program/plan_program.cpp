/*
 * Puts the two commands into the program that plan_program() hands out, and holds the wording and
 * date helpers for their output. Only day_start() can refuse its input, by throwing UsageError.
 */
#include "plan_program/plan_program.h"

#include <optional>

#include "cli/command.h"
#include "cli/helper_program.h"
#include "model/calendar.h"
#include "model/showing_time.h"

namespace cli {

namespace {

constexpr const CommandInfo* kCommands[] = {&plan_work, &week_work};

constexpr Program kPlan = helper_program(
    kCommands, "The recording plan and the week's picture of reelregs; run by reelregs itself:");

}  // namespace

// Only 1 is singular: "1 title", but "0 titles".
std::string count(long n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::time_t day_start(long day) {
  const std::optional<std::time_t> t = model::local_instant(model::civil_from_days(day), 0, 0);
  if (!t) throw UsageError{"a date the local time zone cannot represent"};
  return *t;
}

// A plan that is not proven is reported as such whatever `earliest` says. With 8 kept and
// most_possible 9, the text reads "at most 1 more title possible".
std::string plan_summary(const plan::Plan& plan, long titles, int recorders) {
  const long kept = static_cast<long>(plan.chosen.size());
  std::string summary = "plan: " + std::to_string(kept) + " of " + count(titles, "title") +
                        " with " + count(recorders, "recorder");
  if (!plan.proven) {
    summary +=
        " (best found; at most " + count(plan.most_possible - kept, "more title") + " possible)";
  } else if (!plan.earliest) {
    summary +=
        " (optimal, but the time limit came before the earliest of the equal plans was found)";
  } else {
    summary += " (optimal)";
  }
  return summary;
}

// kPlan has static storage, so the reference stays valid for the whole run.
const Program& plan_program() { return kPlan; }

}  // namespace cli

// Arbitrary record lines through the checks of `reelregs check` and the
// showing times of `reelregs clashes`: the checks name a field and a text for
// every problem; a line whose date and time pass has a showing that lasts
// exactly its playing time and starts on its own month and day; a line that
// fails has none, and the reason is the first problem the checks name.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "model/record_check.h"
#include "model/showing_time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool zone = [] {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    return true;
  }();
  (void)zone;
  const std::string_view line(reinterpret_cast<const char*>(data), size);

  std::vector<model::LineProblem> problems;
  const bool clean = model::check_line(line, problems);
  if (clean != problems.empty()) std::abort();
  for (const model::LineProblem& p : problems) {
    if (p.field.empty() || p.text.empty()) std::abort();
  }

  for (const model::CivilDate today : {model::CivilDate{2026, 12, 24}, model::CivilDate{2027, 1, 2},
                                       model::CivilDate{2028, 2, 29}}) {
    // The date checks know the year next to today, so a 29 February with no
    // leap year near it fails them with its reason.
    std::vector<model::LineProblem> time_problems;
    const bool times_ok = model::check_date_time(line, time_problems, today);
    const model::ShowingOrReason r = model::showing_of(line, today);
    if (!times_ok || line.empty()) {
      if (r) std::abort();
      if (!line.empty() && r.reason != time_problems.front().describe()) std::abort();
      continue;
    }
    if (!r) {
      if (r.reason != "date: not a time of the local time zone") std::abort();
      continue;
    }
    const model::Showing& s = *r.showing;
    if (s.end - s.start != static_cast<std::time_t>(s.playing_minutes) * 60) std::abort();
    if (s.playing_minutes < 1 || s.playing_minutes > 599) std::abort();
    if (s.year < today.year - 1 || s.year > today.year + 1) std::abort();
    std::tm local{};
    localtime_r(&s.start, &local);
    // Only a start in the hour the clocks skip moves, and never off its day.
    if (local.tm_mon + 1 != s.month || local.tm_mday != s.day) std::abort();
  }
  return 0;
}

// reelregs next [-f FILE] [--count N]: the next N showings (default 5) that
// start from now on, in time order, each with the time left until it starts:
//   in 1h 25m  December  24  8:00pm to 10:15pm  HBO Night Harbor
// for a prompt or a status bar. The times are those of model/showing_time.h,
// as `clashes` takes them (TZ honoured); a line with no showing is left out
// with a warning on stderr. With nothing to come it says so, status 1.
#include <algorithm>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/command.h"
#include "cli/output.h"
#include "cli/showing_reader.h"
#include "cli/showing_text.h"
#include "model/showing_time.h"

namespace cli {

namespace {

constexpr Option kCount{.long_name = "--count",
                        .value_name = "N",
                        .kind = Kind::value,
                        .value = Value::number,
                        .min = 1,
                        .max = 1000,
                        .help = "the next N showings (default 5)"};
constexpr const Option* kOptions[] = {&kCount};

// "in 25m", "in 1h 5m", "in 2d 3h 0m": the minutes until `start`, rounded
// up; "now" when it starts this very second.
std::string time_left(std::time_t now, std::time_t start) {
  const long minutes = static_cast<long>((start - now + 59) / 60);
  if (minutes == 0) return "now";
  std::string text = "in ";
  const long days = minutes / (24 * 60);
  const long hours = minutes / 60 % 24;
  if (days > 0) text += std::to_string(days) + "d ";
  if (days > 0 || hours > 0) text += std::to_string(hours) + "h ";
  return text + std::to_string(minutes % 60) + "m";
}

int run(const Invocation& invocation, const Arguments& args) {
  const size_t count = static_cast<size_t>(args.number(kCount).value_or(5));
  const std::time_t now = std::time(nullptr);
  ShowingReader showings(invocation.file, invocation.file_name, invocation.today);
  // The earliest `count` so far, in a heap with the latest of them on top.
  std::vector<ListedShowing> kept;
  while (showings.next()) {
    const model::Showing& s = showings.showing();
    if (s.start < now) continue;
    ListedShowing item{s.start, s.end, showings.line_number(), {}};
    if (kept.size() == count && !(item < kept.front())) continue;
    item.channel_and_title = channel_and_title(s);
    kept.push_back(std::move(item));
    std::push_heap(kept.begin(), kept.end());
    if (kept.size() > count) {
      std::pop_heap(kept.begin(), kept.end());
      kept.pop_back();
    }
  }
  if (kept.empty()) {
    message("nothing ahead in " + showings.name());
    return kFound;
  }
  std::sort_heap(kept.begin(), kept.end());

  std::vector<std::string> left;
  size_t width = 0;
  for (const ListedShowing& item : kept) {
    left.push_back(time_left(now, item.start));
    width = std::max(width, left.back().size());
  }
  const ShowingText text;
  Output out(STDOUT_FILENO);
  std::string row;
  for (size_t i = 0; i < kept.size(); ++i) {
    row = left[i];
    row.resize(width + 2, ' ');
    text.add_span(row, kept[i].start, kept[i].end);
    row += "  ";
    out.write(row);
    out.write_shown(kept[i].channel_and_title);
    out.write("\n");
  }
  out.flush();
  return kDone;
}

}  // namespace

const CommandInfo next_command{
    .name = "next",
    .summary = "the next showings from now, each with the time until it starts",
    .options = kOptions,
    .run = run,
    .found = "nothing ahead"};

}  // namespace cli

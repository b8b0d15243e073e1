// reelregs clashes [-f FILE] [--tuners N]: the stretches of time when more
// than N showings (default 1) run at once, whatever their channels, each as a
// group: the stretch, then every showing in it. A summary on stderr; status
// 0 when there is no clash, 1 when there are clashes.
//
// The times are those of model/showing_time.h. The work is a sweep over the
// showings in order of their start, with the running ones in a heap by their
// end: O(n log n), and memory of one small record per showing beside the
// lines' own bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/command.h"
#include "cli/common_options.h"
#include "cli/output.h"
#include "cli/showing_reader.h"
#include "cli/showing_text.h"
#include "model/showing_time.h"

namespace cli {

namespace {

struct Item {
  std::time_t start;
  std::time_t end;
  const char* text;  // the whole line, kept in the arena and ended there by an LF
  size_t line;       // its line number
};

// Lines in chunks that never move, each followed by an LF (which no line
// holds) so that its length needs no room of its own.
class Arena {
 public:
  const char* keep(std::string_view bytes) {
    const size_t need = bytes.size() + 1;
    char* at = nullptr;
    if (need > kChunk) {
      big_.push_back(std::make_unique<char[]>(need));
      at = big_.back().get();
    } else {
      if (chunks_.empty() || used_ + need > kChunk) {
        chunks_.push_back(std::make_unique<char[]>(kChunk));
        used_ = 0;
      }
      at = chunks_.back().get() + used_;
      used_ += need;
    }
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    at[bytes.size()] = '\n';
    return at;
  }

  static std::string_view line_at(const char* text) {
    return {text, static_cast<size_t>(static_cast<const char*>(::rawmemchr(text, '\n')) - text)};
  }

 private:
  static constexpr size_t kChunk = 1 << 20;
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::vector<std::unique_ptr<char[]>> big_;
  size_t used_ = 0;
};

// A clash is more than N showings at once.
constexpr const Option* kOptions[] = {&kTunersOption};

class Clashes {
 public:
  explicit Clashes(long tuners) : tuners_(static_cast<int>(tuners)) {}

  int run(const Invocation& invocation) {
    name_ = invocation.file_name;
    ShowingReader showings(invocation.file, name_, invocation.today);
    Output out(STDOUT_FILENO);

    std::vector<Item> items;
    Arena arena;
    while (showings.next()) {
      const model::Showing& s = showings.showing();
      items.push_back(Item{s.start, s.end, arena.keep(showings.line()), showings.line_number()});
    }
    const size_t skipped = showings.skipped();

    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      return a.start != b.start ? a.start < b.start : a.line < b.line;
    });
    const size_t clashes = sweep(items, out);
    out.flush();

    std::string summary = name_ + ": ";
    if (clashes == 0) {
      summary += "no clash among " + count(items.size(), "showing");
    } else {
      summary += count(clashes, "clash") + " among " + count(items.size(), "showing");
    }
    if (tuners_ > 1) summary += " with " + std::to_string(tuners_) + " tuners";
    if (skipped > 0) summary += ", " + count(skipped, "line") + " skipped";
    message(summary);
    return clashes == 0 ? kDone : kFound;
  }

 private:
  static std::string count(size_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : word.back() == 'h' ? "es" : "s");
  }

  // Walks the showings in start order; the running ones sit in a min-heap by
  // their end. A showing that ends when another starts has left before it
  // comes (touching showings do not clash). A clash begins when a start
  // makes more than N run, and ends when an end leaves N.
  size_t sweep(const std::vector<Item>& items, Output& out) {
    std::vector<uint32_t> running;  // heap of indices, earliest end on top
    const auto later_end = [&items](uint32_t a, uint32_t b) { return items[a].end > items[b].end; };
    std::vector<uint32_t> group;
    std::time_t clash_start = 0;
    bool in_clash = false;
    size_t clashes = 0;
    size_t next = 0;
    const size_t limit = static_cast<size_t>(tuners_);
    while (next < items.size() || !running.empty()) {
      const bool end_first = !running.empty() && (next == items.size() ||
                                                  items[running.front()].end <= items[next].start);
      if (end_first) {
        const std::time_t when = items[running.front()].end;
        std::pop_heap(running.begin(), running.end(), later_end);
        running.pop_back();
        if (in_clash && running.size() <= limit) {
          print_group(items, group, clash_start, when, out);
          ++clashes;
          in_clash = false;
          group.clear();
        }
        continue;
      }
      const uint32_t index = static_cast<uint32_t>(next++);
      running.push_back(index);
      std::push_heap(running.begin(), running.end(), later_end);
      if (in_clash) {
        group.push_back(index);
      } else if (running.size() > limit) {
        in_clash = true;
        clash_start = items[index].start;
        group.assign(running.begin(), running.end());
      }
    }
    return clashes;
  }

  void print_group(const std::vector<Item>& items, std::vector<uint32_t>& group, std::time_t from,
                   std::time_t to, Output& out) {
    std::sort(group.begin(), group.end());  // items are in start order already
    const std::tm a = ShowingText::local(from);
    const std::tm b = ShowingText::local(to);
    row_.clear();
    text_.add_date(row_, a, false, true);
    row_ += ' ';
    ShowingText::add_clock(row_, a, false);
    row_ += " to ";
    if (!ShowingText::same_day(a, b)) {
      text_.add_date(row_, b, false, true);
      row_ += ' ';
    }
    ShowingText::add_clock(row_, b, false);
    row_ += '\n';
    out.write(row_);
    for (size_t k = 0; k < group.size(); ++k) {
      // The lines lie in file order, the group in time order: fetch ahead.
      if (k + 8 < group.size()) __builtin_prefetch(items[group[k + 8]].text);
      const Item& item = items[group[k]];
      const std::string_view line = Arena::line_at(item.text);
      row_.assign("  ");
      text_.add_span(row_, item.start, item.end);
      row_ += "  ";
      out.write(row_);
      out.write_shown(line.size() > 13 ? line.substr(13, 3) : std::string_view());
      out.write(" ");
      out.write_shown(line.size() > 16 ? line.substr(16) : std::string_view());
      out.write("\n");
    }
    out.write("\n");
  }

  std::string row_;
  int tuners_;
  std::string name_;
  ShowingText text_;
};

int run(const Invocation& invocation, const Arguments& args) {
  return Clashes(args.number(kTunersOption).value_or(1)).run(invocation);
}

}  // namespace

const CommandInfo clashes_command{
    .name = "clashes",
    .summary = "showings that overlap in time, whatever their channels",
    .options = kOptions,
    .run = run,
    .found = "clashes found"};

}  // namespace cli

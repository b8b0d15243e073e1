// reelregs check [-f FILE]: every line the entry form could not have written,
// one problem a line as "FILE:LINE: field: problem" (the form editors jump
// to), then a summary on stderr. Status 0 when the file is clean, 1 when not.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/command.h"
#include "cli/output.h"
#include "cli/schedule_input.h"
#include "model/record_check.h"
#include "store/end_of_file.h"

namespace cli {

namespace {

// The lines seen so far, for the duplicates: an open-addressing table of
// their hashes and numbers, their bytes kept in chunks that never move.
class SeenLines {
 public:
  explicit SeenLines(size_t expected_lines) {
    size_t capacity = 1024;
    while (capacity < expected_lines * 2) capacity *= 2;
    slots_.resize(capacity);
  }

  // 0 when the line is new (it is then kept as line `number`), else the
  // number of the earlier line it repeats.
  size_t first_of(std::string_view line, size_t number) {
    // The slots hold 32-bit lengths and numbers: what does not fit is not
    // compared (no schedule comes near 4 GiB in one line or 4 billion lines).
    if (line.size() > UINT32_MAX || number > UINT32_MAX) return 0;
    const uint64_t hash = std::hash<std::string_view>{}(line) | 1;  // 0 marks a free slot
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.hash == 0) {
        slot = Slot{hash, keep(line), static_cast<uint32_t>(line.size()),
                    static_cast<uint32_t>(number)};
        if (++used_slots_ * 2 > slots_.size()) grow();
        return 0;
      }
      if (slot.hash == hash && slot.length == line.size() &&
          std::memcmp(slot.data, line.data(), line.size()) == 0) {
        return slot.number;
      }
    }
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    const char* data = nullptr;
    uint32_t length = 0;
    uint32_t number = 0;
  };
  static constexpr size_t kChunk = 1 << 20;

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.hash == 0) continue;
      size_t i = slot.hash & mask;
      while (slots_[i].hash != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  const char* keep(std::string_view line) {
    if (line.size() > kChunk) {
      big_.push_back(std::make_unique<char[]>(line.size()));
      std::memcpy(big_.back().get(), line.data(), line.size());
      return big_.back().get();
    }
    if (chunks_.empty() || used_ + line.size() > kChunk) {
      chunks_.push_back(std::make_unique<char[]>(kChunk));
      used_ = 0;
    }
    char* at = chunks_.back().get() + used_;
    std::memcpy(at, line.data(), line.size());
    used_ += line.size();
    return at;
  }

  std::vector<Slot> slots_;
  size_t used_slots_ = 0;
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::vector<std::unique_ptr<char[]>> big_;  // lines longer than a chunk
  size_t used_ = 0;
};

// Whether all behind the end mark is more bytes 26: an editor's end padding,
// which hides nothing (the entry form writes over it).
bool padding_only(store::LineReader& reader) {
  std::string_view chunk;
  while (reader.next_tail(chunk)) {
    if (chunk.find_first_not_of(store::kEndOfFile) != std::string_view::npos) return false;
  }
  return true;
}

class CheckCommand : public Command {
 public:
  void add_options(CLI::App&) override {}

  int run(const Invocation& invocation) override {
    const std::string& name = invocation.file;
    ScheduleInput input(name);
    Output out(STDOUT_FILENO);
    size_t problems = 0;
    size_t lines_with_problems = 0;
    size_t last_counted = 0;
    auto report = [&](size_t number, std::string_view field, std::string_view text) {
      if (number != last_counted) ++lines_with_problems;
      last_counted = number;
      out.write(name);
      out.write(":");
      out.write(std::to_string(number));
      out.write(": ");
      out.write(field);
      out.write(": ");
      out.write_shown(text);
      out.write("\n");
      ++problems;
    };

    std::vector<model::LineProblem> found;
    // Records run to about 40 bytes with their line end: a first guess of the
    // count, so that the table seldom grows while it fills.
    SeenLines seen(static_cast<size_t>(input.reader().size_at_open()) / 40);
    std::string_view line;
    while (input.next(line)) {
      const size_t number = input.line_number();
      found.clear();
      model::check_line(line, found);
      if (!line.empty()) {
        if (const size_t first = seen.first_of(line, number)) {
          found.push_back({"line", "repeats line " + std::to_string(first) +
                                       " exactly (a duplicate showing)"});
        }
      }
      for (const model::LineProblem& p : found) report(number, p.field, p.text);
    }

    const size_t lines = input.line_number();
    store::LineReader& reader = input.reader();
    if (lines > 0 && !reader.line_ended()) {
      report(lines, "line", "no line end after the last line");
    }
    if (const off_t mark = reader.end_mark_offset(); mark >= 0) {
      const off_t after = reader.size_at_open() - mark - 1;
      if (after > 0 && !padding_only(reader)) {
        // The mark stands on the last line read when it cut that line short.
        const size_t at = lines == 0 ? 1 : (reader.line_ended() ? lines + 1 : lines);
        report(at, "line",
               std::to_string(after) + (after == 1 ? " byte" : " bytes") +
                   " after the end mark (byte 26), invisible to every reader");
      }
    }
    out.flush();

    if (problems == 0) {
      message(name + ": " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
              ", no problem");
      return kDone;
    }
    message(name + ": " + std::to_string(problems) + (problems == 1 ? " problem" : " problems") +
            " in " + std::to_string(lines_with_problems) + " of " + std::to_string(lines) +
            (lines == 1 ? " line" : " lines"));
    return kFound;
  }
};

}  // namespace

std::unique_ptr<Command> make_check_command() { return std::make_unique<CheckCommand>(); }

}  // namespace cli

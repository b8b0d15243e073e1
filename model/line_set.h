// A set of schedule lines, for the duplicate tests: `reelregs check` finds a
// line that repeats an earlier one, and the import skips a showing that the
// schedule, or the listings before it, already has. Each line is kept with
// its number; the bytes are kept in chunks that never move, the table holds
// a hash, a place, a length and a number per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace model {

class LineSet {
 public:
  // `expected_lines` sizes the table so that it seldom grows while it fills.
  explicit LineSet(size_t expected_lines = 0);

  // 0 when the line is new (it is then kept as line `number`, from 1); else
  // the number of the line kept that it repeats. Lines of 4 GiB or more and
  // numbers past 4 billion are not kept (no schedule comes near either).
  size_t insert(std::string_view line, size_t number);

  // The number of the kept line equal to `line`, or 0.
  size_t find(std::string_view line) const;

  size_t size() const { return used_slots_; }

 private:
  struct Slot {
    uint64_t hash = 0;  // 0 marks a free slot
    const char* data = nullptr;
    uint32_t length = 0;
    uint32_t number = 0;
  };

  static uint64_t hash_of(std::string_view line);
  const Slot* slot_of(std::string_view line, uint64_t hash, size_t& index) const;
  void grow();
  const char* keep(std::string_view line);

  std::vector<Slot> slots_;
  size_t used_slots_ = 0;
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::vector<std::unique_ptr<char[]>> big_;  // lines longer than a chunk
  size_t used_ = 0;                          // bytes used of the last chunk
};

}  // namespace model

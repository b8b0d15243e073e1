// A set of schedule lines, for the duplicate tests: `reelregs check` finds a
// line that repeats an earlier one, and the import skips a showing that the
// schedule, or the listings before it, already has. Each line is kept once
// with its number.
//
// Memory is the lines' bytes and 8 bytes more each, plus a table of 8-byte
// slots at most three quarters full: under twice a file of 30-byte records
// (a table of 24-byte slots, doubling with its old copy alive, took four
// times and more). The table never has an old copy beside a new one: it
// grows by being made anew from the kept lines, which lie in the order they
// came.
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
  LineSet(const LineSet&) = delete;
  LineSet& operator=(const LineSet&) = delete;

  // 0 when the line is new (it is then kept as line `number`, from 1); else
  // the number of the line kept that it repeats. Lines of 4 GiB or more and
  // numbers past 4 billion are not kept (no schedule comes near either).
  size_t insert(std::string_view line, size_t number);

  // The number of the kept line equal to `line`, or 0.
  size_t find(std::string_view line) const;

  size_t size() const { return count_; }

 private:
  // A slot is 0 when free, else where its line is kept (bits 24 and up) and
  // 24 bits of the line's hash that the slot's place does not already tell.
  using Slot = uint64_t;
  static constexpr unsigned kTagBits = 24;

  static uint64_t hash_of(std::string_view line);
  static Slot tag_of(uint64_t hash);
  // The slot of the kept line equal to `line`, else the free slot where it
  // would go.
  size_t slot_of(std::string_view line, uint64_t hash) const;
  std::string_view line_at(uint64_t place, uint32_t* number) const;
  // Keeps the line's number, length and bytes; returns their place.
  uint64_t keep(std::string_view line, uint32_t number);
  void make_table(size_t capacity);
  void grow();

  std::unique_ptr<Slot[]> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
  size_t grow_at_ = 0;
  // The kept lines, one after the other: a 4-byte number, a 4-byte length
  // and the bytes. Chunks never move; a line longer than a chunk has one of
  // its own. A place is the chunk's index times the chunk size plus the
  // offset in it.
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::vector<size_t> chunk_used_;
};

}  // namespace model

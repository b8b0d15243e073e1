// Where the import keeps what it takes from the listings until the append:
// in memory up to a budget, the rest in an unlinked temporary file, so that
// its memory does not grow with the number of movies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/fd.h"
#include "store/append.h"

namespace interchange {

// The memory the import keeps its movies in before it spools them to a file.
inline constexpr size_t kSpoolBudget = size_t{8} << 20;

// The temporary file could not be made, written or read. `directory` is
// where it was to be (TMPDIR, else /tmp).
class SpoolError : public std::runtime_error {
 public:
  SpoolError(std::string directory, std::error_code code);
  const std::string& directory() const { return directory_; }
  const std::error_code& code() const { return code_; }

 private:
  std::string directory_;
  std::error_code code_;
};

// Bytes kept one after the other: the first `memory_budget` of them in
// memory, those after in a temporary file with no name (O_TMPFILE, else made
// by mkstemp and unlinked at once), made on the first byte past the budget.
// A file system that gives neither is a SpoolError, never more memory.
class Spool {
 public:
  explicit Spool(size_t memory_budget);

  uint64_t size() const { return head_.size() + in_file_ + pending_.size(); }
  void append(std::string_view bytes);
  // Exactly out.size() bytes from `at`, all within the spool.
  void read(uint64_t at, std::span<char> out) const;
  // As read, up to out.size() bytes, *got how many; 0 or the errno.
  // Async-signal-safe.
  int read_at(uint64_t at, std::span<char> out, size_t* got) const noexcept;
  // Replaces bytes from `at`, all within the spool.
  void overwrite(uint64_t at, std::string_view bytes);
  // Cuts the spool to its first `size` bytes.
  void truncate(uint64_t size);

 private:
  void flush();

  size_t budget_;
  size_t flush_at_;    // pending bytes written to the file at once
  std::string head_;   // the first bytes, up to the budget
  platform::Fd file_;  // the bytes after them, but for the pending ones
  uint64_t in_file_ = 0;
  std::string pending_;  // bytes after the file's, not yet written
};

// The records taken from the listings, in their order, each line with its
// CR LF as the append writes it, and a set for the duplicate tests: a slot
// of 8 bytes a record, its place in the spool and 24 bits of its 64-bit hash
// beyond those its place in the table tells. A match is confirmed by reading
// the record back, so no line is ever taken for a duplicate it is not. The
// table is at most three quarters full; made for the number of records
// expected, it never grows, else it is made anew from the spool.
class RecordSpool final : public store::RecordSource {
 public:
  explicit RecordSpool(size_t memory_budget = kSpoolBudget);

  // How many records are kept.
  size_t count() const { return count_ - dropped_; }
  // Makes the set for `records` records, so that it need not grow.
  void reserve(size_t records);
  // Keeps the line unless it is kept already: false then.
  bool add(std::string_view line);
  // Drops the kept line equal to `line`, if there is one not dropped yet.
  bool drop(std::string_view line);
  // Takes the dropped records out of the spool; no line can be added or
  // dropped after. The bytes (size, read_at) are those of the records kept
  // once sealed.
  void seal();
  // Each line kept, in order, without its line end.
  void each(const std::function<void(std::string_view)>& work) const;
  std::vector<std::string> lines() const;

  uint64_t size() const override { return bytes_.size(); }
  int read_at(uint64_t at, std::span<char> out, size_t* got) const noexcept override;

 private:
  // 0 when free, else the top 24 bits of the record's hash over its offset
  // plus 1 (40 bits: a spool of up to 1 TiB).
  using Slot = uint64_t;
  static constexpr unsigned kPlaceBits = 40;
  static constexpr Slot kPlaceMask = (Slot{1} << kPlaceBits) - 1;
  static Slot tag_of(uint64_t hash) { return hash >> kPlaceBits << kPlaceBits; }
  // The slot holding a record equal to `line`, else the free slot where it
  // would go.
  size_t slot_of(std::string_view line, uint64_t hash) const;
  bool holds(uint64_t offset, std::string_view line) const;
  // A table of `capacity` slots (a power of two) with every record kept,
  // read again from the spool.
  void make_table(size_t capacity);
  void each_record(const std::function<void(uint64_t, std::string_view)>& work) const;

  Spool bytes_;
  std::vector<Slot> slots_;
  size_t count_ = 0;
  size_t dropped_ = 0;
  bool sealed_ = false;
};

}  // namespace interchange

// Rewriting the schedule file with some of its lines: the purge keeps those
// dated today or later, the plan's --apply those that are not another
// showing of a planned title. Which lines stay is the caller's rule; the
// rest is the store's.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace store {

// Whether a line of the schedule (without its line end) stays.
using KeepLine = std::function<bool(std::string_view line)>;

// The width of a line's date key: its first four characters, "MMDD".
inline constexpr size_t kDateKeyWidth = 4;

// Whether the purge keeps the line: its date key (fewer characters on a
// shorter line), compared as text by character codes, is not below
// `today_key`. In line, as the purge asks it of every line: a key of four
// characters is compared as one number of its four bytes in order.
inline bool purge_keeps(std::string_view line, std::string_view today_key) {
  if (line.size() >= kDateKeyWidth && today_key.size() == kDateKeyWidth) {
    auto number = [](const char* at) {
      return static_cast<uint32_t>(static_cast<unsigned char>(at[0])) << 24 |
             static_cast<uint32_t>(static_cast<unsigned char>(at[1])) << 16 |
             static_cast<uint32_t>(static_cast<unsigned char>(at[2])) << 8 |
             static_cast<uint32_t>(static_cast<unsigned char>(at[3]));
    };
    return number(line.data()) >= number(today_key.data());
  }
  // string_view compares characters as unsigned codes.
  return line.substr(0, kDateKeyWidth).compare(today_key) >= 0;
}

// The lines that stay: by the caller's rule (any function of the line), or
// by the purge's (dated_from), which the copy asks in line.
class KeepRule {
 public:
  template <class Keep>
  requires std::predicate<const Keep&, std::string_view> KeepRule(Keep keep)
      : keep_(std::move(keep)) {}
  // The lines purge_keeps keeps as of `today_key` (held, not copied).
  static KeepRule dated_from(std::string_view today_key) { return KeepRule(today_key); }

  bool operator()(std::string_view line) const {
    return keep_ ? keep_(line) : purge_keeps(line, today_key_);
  }

 private:
  explicit KeepRule(std::string_view today_key) : today_key_(today_key) {}
  KeepLine keep_;
  std::string_view today_key_;
};

// Writes the lines of `from` that `keep` keeps into a new file that takes
// the place of `to` in one rename; `to` is untouched until the new file is
// complete and on disk. The lines get CR LF ends (runs of lines that have
// them already are copied whole); what lies behind the first byte 26 goes
// along unchanged. The new file keeps the owner, group and permissions of
// `from` (as far as the system allows); through a link the file it leads to
// is replaced. Failures raise platform::Error.
void copy_kept_lines(const std::string& from, const std::string& to, const KeepRule& keep);

// The schedule file rewritten in place with the lines `keep` keeps, by
// copy_kept_lines: a crash at any moment leaves the old file or the new one
// whole. A schedule that is no regular file, may not be written, or has a
// second name (a hard link, which would keep the old lines) is refused
// before anything is written.
void rewrite_schedule(const std::string& schedule_file, const KeepRule& keep);

}  // namespace store

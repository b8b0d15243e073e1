// Rewriting the schedule file with some of its lines: the purge keeps those
// dated today or later, the plan's --apply those that are not another
// showing of a planned title. Which lines stay is the caller's rule; the
// rest is the store's.
#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace store {

// Whether a line of the schedule (without its line end) stays.
using KeepLine = std::function<bool(std::string_view line)>;

// The lines that stay: the caller's rule, any function of the line (the
// purge's is model::PurgeRule, the plan's --apply its own).
class KeepRule {
 public:
  template <class Keep>
  requires std::predicate<const Keep&, std::string_view> KeepRule(Keep keep)
      : keep_(std::move(keep)) {}

  bool operator()(std::string_view line) const { return keep_(line); }

 private:
  KeepLine keep_;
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

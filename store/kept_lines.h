// Rewriting the schedule file with some of its lines: the purge keeps those
// dated today or later, the plan's --apply those that are not another
// showing of a planned title. Which lines stay is the caller's rule; the
// rest is the store's.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace store {

// Whether a line of the schedule (without its line end) stays.
using KeepLine = std::function<bool(std::string_view line)>;

// Writes the lines of `from` that `keep` keeps into a new file that takes
// the place of `to` in one rename; `to` is untouched until the new file is
// complete and on disk. The lines get CR LF ends; what lies behind the
// first byte 26 goes along unchanged. The new file keeps the owner, group
// and permissions of `from` (as far as the system allows); through a link
// the file it leads to is replaced. Failures raise platform::RuntimeError.
void copy_kept_lines(const std::string& from, const std::string& to, const KeepLine& keep);

// The schedule file rewritten in place with the lines `keep` keeps, by
// copy_kept_lines: a crash at any moment leaves the old file or the new one
// whole. A schedule that is no regular file, may not be written, or has a
// second name (a hard link, which would keep the old lines) is refused
// before anything is written.
void rewrite_schedule(const std::string& schedule_file, const KeepLine& keep);

}  // namespace store

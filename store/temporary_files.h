// The names of the temporary files that rewrites make beside their target,
// and the removal of those that a process cut off left behind.
#pragma once

#include <string>
#include <string_view>

namespace store {

// Whether `name` (a name in the target's directory) is one of the temporary
// names a rewrite of the file called `target_name` gives its new file: the
// target's name + "." + 12 hexadecimal digits + ".new" (temporary_name), or
// "." + the target's name + "." + a process id + "-" + a number, as the
// command interpreter's output names it. *pid gets the process id a name of
// the second form holds (0 for the first).
bool is_temporary_name(std::string_view name, std::string_view target_name, long* pid);

// Removes the leftover temporary files of rewrites of the schedule file, in
// its directory and, when it is a link, in the directory of the file it leads
// to. A name that holds the id of a process still running is left alone (a
// command interpreter started elsewhere may be in the middle of its rename).
// Only for a program that holds the one-instance lock. A name that cannot be
// removed stays: it holds no entry of the schedule.
void remove_stray_temporaries(const std::string& schedule_path);

}  // namespace store

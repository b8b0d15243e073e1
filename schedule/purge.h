// The purge confirmation and the purge: every entry dated before today goes.
#pragma once

#include <string>
#include <string_view>

#include "widgets/program.h"

namespace schedule {

// Asks for Y or N; Y purges the schedule file as of today's start-up date.
// Returns the main menu either way.
widgets::ScreenId purge_confirmation(widgets::Program& p);

// A line stays when its date key (its first four characters, fewer on a
// shorter line), compared as text by character codes, is not smaller than
// today's date key.
bool purge_keeps(std::string_view line, std::string_view today_key);

// The purge's file work, crash-safe at every moment:
// - only the schedule file: it is renamed to the old file (never over an
//   existing one), the lines that stay are written to a new file beside it,
//   synced and renamed into the schedule file's place, and only then is the
//   old file deleted;
// - only the old file (a purge that did not get to its end): the schedule
//   file is rebuilt from it, purged as of today, and it is deleted;
// - both files: the schedule file is purged on its own, through a new file
//   renamed into its place, and the old file, which may be the user's own, is
//   left as it is;
// - neither: there is nothing to purge and no file is created.
// Any other failure raises platform::RuntimeError.
void purge_files(const std::string& schedule_file, const std::string& old_file,
                 const std::string& today_key);

// A purge cut off after its rename (a crash, a full disk) leaves the whole
// schedule in the old file and no schedule file. The old file then takes the
// schedule file's name back (at start-up, and when the purge's copy fails),
// so that no entry is stranded there once a new schedule file is made.
// Does nothing otherwise; a rename that fails leaves both names as they were.
void recover_schedule(const std::string& schedule_file, const std::string& old_file);

}  // namespace schedule

// The purge's file steps, and the recovery of the schedule from a purge that
// was cut off. Which lines stay is the caller's rule (the purge screen's:
// model::PurgeRule as of today).
#pragma once

#include <string>

#include "store/kept_lines.h"

namespace store {

// Rewrites the schedule file with the lines `keep` says stay, crash-safe at
// every moment:
// - only the schedule file: it is renamed to the old file (never over an
//   existing one), the lines that stay are written to a new file beside it,
//   synced and renamed into the schedule file's place, and only then is the
//   old file deleted;
// - only the old file (a purge that did not get to its end): the schedule
//   file is rebuilt from it, purged the same way, and it is deleted;
// - both files: the schedule file is purged on its own, through a new file
//   renamed into its place, and the old file, which may be the user's own, is
//   left as it is;
// - neither: there is nothing to purge and no file is created.
// What lies behind the first byte 26 goes along unchanged. Any other failure
// raises platform::Error.
void purge_files(const std::string& schedule_file, const std::string& old_file,
                 const KeepRule& keep);

// A purge cut off after its rename (a crash, a full disk) leaves the whole
// schedule in the old file and no schedule file. The old file then takes the
// schedule file's name back (at start-up, and when the purge's copy fails),
// so that no entry is stranded there once a new schedule file is made.
// Does nothing otherwise; a rename that fails leaves both names as they were.
void recover_schedule(const std::string& schedule_file, const std::string& old_file);

}  // namespace store

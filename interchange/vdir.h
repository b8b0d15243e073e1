// The schedule as a vdir collection, the storage khal and vdirsyncer share:
// a directory with one iCalendar file per event, "UID.ics", each one
// VCALENDAR with one VEVENT (interchange/export.h picks the showings and
// gives their UIDs, interchange/ics_writer.h writes them). A second export
// into the same directory makes it what the schedule now is, touching only
// what changed:
// - a file whose event is the same (every line but its DTSTAMP) is left as
//   it is, its bytes and its modification time (vdirsyncer takes the time
//   for its etag);
// - a changed event is written again under the same name, a new one under
//   its own, each through a new file renamed into place
//   (platform::ReplaceWriter), so a reader never sees half a file;
// - a file of this program's (named "UID.ics" with a UID ending in
//   "@reelregs" that its UID line repeats) whose event is no longer exported
//   is removed; every other file stays;
// - the collection's name ("displayname") and colour ("color") are written
//   when missing, the name again when one is asked for that differs.
// One export at a time: the directory's flock, taken without waiting. The
// schedule is only read (no lock, as every reader of it).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "interchange/export.h"
#include "store/schedule_file.h"

namespace interchange {

struct VdirCounts {
  ExportCounts events;  // the showings exported, skipped and outside the window
  long added = 0;       // files written for events new to the collection
  long changed = 0;     // files written again
  long removed = 0;     // files of events no longer exported
  long unchanged = 0;   // files left as they were
};

// Another export holds the collection.
struct CollectionBusy : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kDefaultCollectionName = "Reel Register";
inline constexpr const char* kCollectionColour = "#1f6fb2";

// Exports into the collection `dir`, made with its missing parents when it
// is not there. `name`, when given, is the collection's name (UTF-8).
// Raises platform::Error on the path that failed, CollectionBusy.
VdirCounts export_vdir(const store::ScheduleFile& schedule, const ExportOptions& options,
                       const std::string& dir, const std::optional<std::string>& name,
                       const SkipReport& skipped);

}  // namespace interchange

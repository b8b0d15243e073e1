// What every program that writes the schedule does first, in one call: the
// full-screen program, `reelregs import` and every other tool that adds to or
// rewrites the schedule.
#pragma once

#include <optional>
#include <string>

#include "store/instance_lock.h"
#include "store/schedule_file.h"

namespace store {

// Takes the instance lock (`holder_name` says what holds it, to a program
// refused) and, holding it, carries out the roll-back record a write cut off
// left (store/rollback.h), gives a lone old file (a purge
// cut off after its rename, which left the whole schedule there) the
// schedule file's name back, so that no entry is stranded in it once a new
// schedule file is made, and removes the leftover temporary files of
// rewrites that were cut off. Touches nothing when the lock is not taken
// (*why says why). A failure of the recovery raises platform::Error.
std::optional<InstanceLock> take_schedule(const std::string& schedule_file,
                                          InstanceLock::Refusal* why,
                                          const std::string& holder_name);

}  // namespace store

// The schedule's lock for a subcommand that changes the schedule (import,
// plan --apply), taken before the schedule is read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/instance_lock.h"

namespace cli {

// The lock, taken as every writer takes it (store::take_schedule: a write
// cut off is rolled back and a lone OLD.DAT gets the schedule's name back
// first), held as `holder` ("reelregs import"); when another process holds
// it, nothing and the message "NAME: who holds it; UNDONE" ("nothing
// imported"). A failure of the recovery is a FileError on `name`.
std::optional<store::InstanceLock> lock_schedule(const std::string& path, const std::string& name,
                                                 std::string_view undone,
                                                 const std::string& holder);

}  // namespace cli

#include "store/schedule_lock.h"

#include "store/purge_files.h"
#include "store/temporary_files.h"

namespace store {

std::optional<InstanceLock> take_schedule(const std::string& schedule_file,
                                          const std::string& old_file, InstanceLock::Refusal* why) {
  std::optional<InstanceLock> lock = InstanceLock::take(schedule_file, why);
  if (!lock) return lock;
  recover_schedule(schedule_file, old_file);
  // No other program runs on this schedule: a temporary file of a rewrite
  // beside it is a leftover of one cut off.
  remove_stray_temporaries(schedule_file);
  return lock;
}

}  // namespace store

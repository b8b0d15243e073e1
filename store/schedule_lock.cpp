#include "store/schedule_lock.h"

#include "store/purge_files.h"
#include "store/rollback.h"
#include "store/schedule_file.h"
#include "store/temporary_files.h"

namespace store {

std::optional<InstanceLock> take_schedule(const std::string& schedule_file,
                                          InstanceLock::Refusal* why,
                                          const std::string& holder_name) {
  std::optional<InstanceLock> lock = InstanceLock::take(schedule_file, why, holder_name);
  if (!lock) return lock;
  // A write cut off by a kill gets its file back as it was, and the old file
  // of a purge that finished all but its deletion goes.
  roll_back_unfinished_for(schedule_file);
  recover_schedule(schedule_file, old_file_beside(schedule_file));
  // No other program runs on this schedule: a temporary file of a rewrite
  // beside it is a leftover of one cut off.
  remove_stray_temporaries(schedule_file);
  return lock;
}

}  // namespace store

/*
 * Takes the schedule's lock for a subcommand and, when it is refused, prints the reason on stderr,
 * followed by the caller's `undone` text.
 */
#include "cli/schedule_lock.h"

#include "cli/output.h"
#include "store/schedule_lock.h"

namespace cli {

std::optional<store::InstanceLock> lock_schedule(const std::string& path, const std::string& name,
                                                 std::string_view undone,
                                                 const std::string& holder) {
  store::InstanceLock::Refusal refusal;
  std::optional<store::InstanceLock> lock =
      on_file(name, [&] { return store::take_schedule(path, &refusal, holder); });
  // An empty result is therefore already reported; the caller only has to stop.
  if (!lock) message(name + ": " + store::refusal_text(refusal) + "; " + std::string(undone));
  return lock;
}

}  // namespace cli

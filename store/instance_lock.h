// One program at a time per schedule: two programs that rewrite and append to
// the same schedule file would lose each other's entries.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

#include "platform/fd.h"

namespace store {

// A lock held by the kernel on the directory that holds the schedule file
// (flock on the directory itself: no lock file is made, nothing is written).
// When the schedule file is a symbolic link, the directory of the file it
// leads to is locked as well, so programs that reach one file through links
// from different directories exclude each other too. The lock goes with the
// process however it ends, SIGKILL included, and never passes to the
// programs it starts.
class InstanceLock {
 public:
  // Takes the lock without waiting. When another process holds it, returns
  // nothing and sets *holder (when given) to that process's id (0 when it
  // cannot be told). A file system that has no locks at all gives a lock
  // that holds nothing: the program works there as before.
  static std::optional<InstanceLock> take(const std::string& schedule_path, pid_t* holder);

  InstanceLock(InstanceLock&&) = default;
  InstanceLock& operator=(InstanceLock&&) = default;

 private:
  InstanceLock() = default;

  platform::Fd fds_[2];  // the locked directories
};

}  // namespace store

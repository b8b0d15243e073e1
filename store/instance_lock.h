// One program at a time per schedule: two programs that rewrite and append to
// the same schedule file would lose each other's entries.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

#include "platform/fd.h"
#include "store/lock_holder.h"

namespace store {

// The variable that names, to the commands the program starts, the
// descriptors of the lock they were handed ("3,4").
inline constexpr const char* kHandedLockVariable = "REEL_LOCK_FDS";

// A lock held by the kernel (flock: no lock file is made, nothing is
// written) on the directory that holds the schedule file and on the schedule
// file itself. When the schedule file is a symbolic link, the directory of
// the file it leads to is locked as well, so programs that reach one file
// through links from different directories exclude each other too; the lock
// on the file excludes those that reach it by a second name (a hard link).
// The lock goes with the process however it ends, SIGKILL included, unless it
// was handed to the commands the process started: then it lasts until the
// last of them has ended too.
class InstanceLock {
 public:
  // Why the lock was not taken: another process holds it, or a directory
  // that may not be read (so it cannot be locked) holds a schedule that does
  // not exist yet, which nothing else could lock.
  struct Refusal {
    LockHolder holder;
    std::string unreadable_directory;
  };

  // Takes the lock without waiting; when it is not taken, returns nothing and
  // says why in *why (when given). A file system that has no locks at all
  // gives a lock that holds nothing: the program works there as before.
  static std::optional<InstanceLock> take(const std::string& schedule_path, Refusal* why);

  // For a command about to replace or add to `path` (reelcmd's ">" and
  // ">>"): the same locks, where one handed down by the program that started
  // this process counts as this process's own. What is free is taken and
  // held until this process ends, so that a program started meanwhile is
  // refused rather than losing entries to the command's rename. False when
  // another process holds one of them (*why says who).
  static bool claim(const std::string& path, Refusal* why);

  // The locked descriptors go to every command the program starts (platform
  // spawn), their numbers in kHandedLockVariable: the lock lasts while a
  // command still runs, and reelcmd tells the program that started it from
  // any other.
  void hand_to_commands() const;

  InstanceLock(InstanceLock&&) = default;
  InstanceLock& operator=(InstanceLock&&) = default;

 private:
  InstanceLock() = default;

  platform::Fd fds_[3];  // the locked directories and the schedule file
};

// The refusal in words, for the messages of the programs refused: who holds
// the lock ("Reel Register (process 1234)", "process 1234 (reelcmd)"), or
// why it cannot be taken.
std::string refusal_text(const InstanceLock::Refusal& why);

}  // namespace store

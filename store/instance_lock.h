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

// The lock file of a directory: the lock lives on it, and while it is held
// it also keeps what its holder is and the roll-back record of a write under
// way (store/rollback.h).
inline constexpr const char* kLockFileName = ".reelregs.lock";

// The lock file of the directory `dir`.
inline std::string lock_file_path(const std::string& dir) { return dir + "/" + kLockFileName; }

// A lock held by the kernel: an open file description lock (F_OFD_SETLK,
// F_WRLCK) on the lock file of the directory that holds the schedule file
// and, when the schedule file is a symbolic link, on that of the directory
// of the file it leads to, so that programs that reach one file through
// links from different directories exclude each other too.
//
// The lock file is opened for writing, and only those who may write the
// schedule may open it (its permission bits are the owner's read and write,
// and the group's and others' as far as they may write the schedule file,
// or the directory while there is no schedule file): a process that may
// only read the schedule can lock nothing that stands in the way, whatever
// it locks (flock, F_RDLCK, F_WRLCK) on the schedule, the directory or
// anything else it can open.
//
// The lock goes with the process however it ends, SIGKILL included, unless
// it was handed to the commands the process started: then it lasts until the
// last of them has ended too. A directory where no lock file can be made or
// opened for writing (a read-only file system, a directory this user may not
// write that has none yet) holds nothing that this process could change: it
// is not locked, and every write there fails as the system says.
class InstanceLock {
 public:
  // Why the lock was not taken: another process holds it.
  struct Refusal {
    LockHolder holder;
  };

  // Takes the lock without waiting; when it is not taken, returns nothing and
  // says why in *why (when given). `holder_name` says what the holder is to
  // a program refused ("Reel Register", "reelregs import").
  static std::optional<InstanceLock> take(const std::string& schedule_path, Refusal* why,
                                          const std::string& holder_name = "Reel Register");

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

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

 private:
  InstanceLock() = default;
  void release();

  platform::Fd fds_[2];  // the locked lock files
};

// The lock file this process holds (taken, claimed or handed down) for the
// directory `dir`, or -1 when it holds none there.
int held_lock_file(const std::string& dir);

// Before the first record goes into a lock file this process made: its
// directory entry synced, so that the record is found after a power loss.
// 0 or the errno.
int make_lock_file_durable(int fd);

// The refusal in words, for the messages of the programs refused: who holds
// the lock ("Reel Register (process 1234)", "reelregs import (process 5253)",
// "process 1234 (reelcmd)"). Outside text: it goes to a terminal only through
// charset::for_terminal.
std::string refusal_text(const InstanceLock::Refusal& why);

}  // namespace store

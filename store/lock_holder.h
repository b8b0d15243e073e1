// Who holds the schedule's lock, for the message of a program refused.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace store {

struct LockHolder {
  pid_t pid = 0;        // 0 when it cannot be told
  std::string command;  // its command name, empty when it cannot be told
};

// The process that holds an exclusive flock on the file (device and inode
// of `locked`). The kernel lists the process that took the lock
// (/proc/locks); when that one has ended and the lock lasts, a command it
// started holds it through the descriptor it was handed, and the process
// named is one that has that descriptor open (/proc/PID/fdinfo).
LockHolder flock_holder(const struct stat& locked);

// The holder in words: "Reel Register (process 1234)", or "process 1234
// (reelcmd)" for another program; "another program" when it cannot be told.
std::string holder_text(const LockHolder& holder);

// Whether the holder is the full-screen program or a tool of it (its
// command name is reelregs).
bool is_reel_register(const LockHolder& holder);

}  // namespace store

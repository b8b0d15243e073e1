// Who holds the schedule's lock, for the message of a program refused.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace store {

struct LockHolder {
  pid_t pid = 0;        // 0 when it cannot be told
  std::string name;     // what it says it is ("reelregs import"), or empty
  std::string command;  // else its command name (/proc/PID/comm), or empty
};

// The holder of the lock file open on `fd` (device and inode `locked`): the
// process its holder wrote into it (write_holder), while that process runs.
// When it has ended and the lock lasts, a command it started holds it
// through the descriptor it was handed, and the process named is one that
// has that open file locked (/proc/PID/fdinfo), by its command name.
LockHolder lock_holder(int fd, const struct stat& locked);

// Writes this process and what it is (`name`) into the lock file it has just
// locked, for lock_holder. A failure leaves the old text: the holder is then
// told from /proc.
void write_holder(int fd, std::string_view name);

// The holder in words: "reelregs import (process 5253)", "process 1234
// (reelcmd)" for a program that did not say what it is; "another program"
// when it cannot be told. Outside text, not yet fit for a terminal.
std::string holder_text(const LockHolder& holder);

// Whether the holder is the full-screen program.
bool is_reel_register(const LockHolder& holder);

}  // namespace store

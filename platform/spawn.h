// The set-up every program started by this tree gets, in one place: the
// signal dispositions named reset to their defaults (a signal this program
// ignores is not ignored by the child), no signal blocked, and the
// descriptors handed to commands kept open in them.
#pragma once

#include <initializer_list>
#include <spawn.h>
#include <string>

namespace platform {

class SpawnAttributes {
 public:
  explicit SpawnAttributes(std::initializer_list<int> reset_to_default);
  ~SpawnAttributes();
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // The child leads a session of its own (and a process group): its
  // terminal is the first one it opens (SpawnFiles::on_terminal). False when
  // that could not be set.
  bool own_session();

  // For posix_spawn and posix_spawnp; nullptr when they could not be made
  // (the child then starts with this program's dispositions and mask).
  const posix_spawnattr_t* get() const { return ok_ ? &attr_ : nullptr; }

 private:
  posix_spawnattr_t attr_;
  bool ok_ = false;
  short flags_ = 0;
};

// A descriptor every command run on the schedule gets, open at the same
// number: the schedule's lock, handed down so that it lasts while a command
// the program started still runs, however the program itself ended. Up to
// four; registered by the holder of the lock, once, before any command runs.
void hand_to_commands(int fd);

// The file actions of a command: the handed descriptors kept open (their
// close-on-exec cleared in the child only), and what the caller adds.
class SpawnFiles {
 public:
  SpawnFiles();
  ~SpawnFiles();
  SpawnFiles(const SpawnFiles&) = delete;
  SpawnFiles& operator=(const SpawnFiles&) = delete;

  // The child gets `fd` as `target` (a terminal or pipe as its standard
  // input, output or error).
  void give(int fd, int target);
  // The terminal device `path` opened as the child's standard input, output
  // and error; in a child that leads its own session
  // (SpawnAttributes::own_session) it becomes its controlling terminal.
  void on_terminal(const std::string& path);
  // Whether every action asked for was recorded: a child started without
  // them would run on this program's own descriptors.
  bool complete() const { return ok_ && complete_; }
  // For posix_spawn and posix_spawnp; nullptr when they could not be made.
  const posix_spawn_file_actions_t* get() const { return ok_ ? &actions_ : nullptr; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
  bool complete_ = true;
};

}  // namespace platform

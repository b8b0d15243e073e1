// The attributes every program started by this tree gets: the signal
// dispositions named reset to their defaults (a signal this program ignores
// is not ignored by the child) and no signal blocked.
#pragma once

#include <initializer_list>
#include <spawn.h>

namespace platform {

class SpawnAttributes {
 public:
  explicit SpawnAttributes(std::initializer_list<int> reset_to_default);
  ~SpawnAttributes();
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // For posix_spawn and posix_spawnp; nullptr when they could not be made
  // (the child then starts with this program's dispositions and mask).
  const posix_spawnattr_t* get() const { return ok_ ? &attr_ : nullptr; }

 private:
  posix_spawnattr_t attr_;
  bool ok_ = false;
};

}  // namespace platform

#include "platform/spawn.h"

#include <csignal>

namespace platform {

SpawnAttributes::SpawnAttributes(std::initializer_list<int> reset_to_default) {
  if (posix_spawnattr_init(&attr_) != 0) return;
  ok_ = true;
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int sig : reset_to_default) sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr_, &defaults);
  posix_spawnattr_setsigmask(&attr_, &none);
  posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

SpawnAttributes::~SpawnAttributes() {
  if (ok_) posix_spawnattr_destroy(&attr_);
}

}  // namespace platform

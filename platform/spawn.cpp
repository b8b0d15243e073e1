/*
 * Prepares the attributes and file actions for posix_spawn. hand_to_commands() fills a small
 * table, and each SpawnFiles made later copies the entries into its own actions. Set-up failures
 * are kept in flags rather than raised, so a caller has to check own_session() and complete()
 * before it starts the child.
 */
#include "platform/spawn.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kHandedMax = 4;
int g_handed[kHandedMax];
std::atomic<int> g_handed_count{0};

}  // namespace

SpawnAttributes::SpawnAttributes(std::initializer_list<int> reset_to_default) {
  if (posix_spawnattr_init(&attr_) != 0) return;
  ok_ = true;
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int sig : reset_to_default) sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr_, &defaults);
  posix_spawnattr_setsigmask(&attr_, &none);
  flags_ = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  posix_spawnattr_setflags(&attr_, flags_);
}

bool SpawnAttributes::own_session() {
  if (!ok_) return false;
  // Added to the earlier flags, because setflags replaces the whole set.
  flags_ = static_cast<short>(flags_ | POSIX_SPAWN_SETSID);
  return posix_spawnattr_setflags(&attr_, flags_) == 0;
}

SpawnAttributes::~SpawnAttributes() {
  if (ok_) posix_spawnattr_destroy(&attr_);
}

void hand_to_commands(int fd) {
  const int n = g_handed_count.load(std::memory_order_relaxed);
  if (fd < 0 || n >= kHandedMax) return;
  g_handed[n] = fd;
  // Raised only after the slot is filled: the release pairs with the acquire in SpawnFiles, so a
  // counted slot holds its descriptor.
  g_handed_count.store(n + 1, std::memory_order_release);
}

SpawnFiles::SpawnFiles() {
  if (posix_spawn_file_actions_init(&actions_) != 0) return;
  ok_ = true;
  // A descriptor given to itself loses its close-on-exec in the child.
  const int n = g_handed_count.load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i) {
    // A descriptor closed since it was registered is left out, as its dup2 would fail the spawn.
    if (::fcntl(g_handed[i], F_GETFD) >= 0)
      posix_spawn_file_actions_adddup2(&actions_, g_handed[i], g_handed[i]);
  }
}

SpawnFiles::~SpawnFiles() {
  if (ok_) posix_spawn_file_actions_destroy(&actions_);
}

void SpawnFiles::give(int fd, int target) {
  if (!ok_ || posix_spawn_file_actions_adddup2(&actions_, fd, target) != 0) complete_ = false;
}

void SpawnFiles::on_terminal(const std::string& path) {
  // The path is copied into the actions.
  if (!ok_ ||
      posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, path.c_str(), O_RDWR, 0) != 0)
    complete_ = false;
  // The actions run in the order added, so descriptor 0 is already the terminal here.
  give(STDIN_FILENO, STDOUT_FILENO);
  give(STDIN_FILENO, STDERR_FILENO);
}

}  // namespace platform

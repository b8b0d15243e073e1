#include "store/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/link_target.h"
#include "platform/paths.h"
#include "platform/spawn.h"

namespace store {

namespace {

enum class Outcome { kTaken, kOwn, kHeld, kNoLocks };

bool same(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether a descriptor handed down to this process is an open file of
// `locked` that holds its flock: a lock of the program that started this
// one. A number in the variable alone proves nothing: the descriptor must be
// open on that very file and its flock must be granted to it while no other
// open file may have it, which holds only for the open file the lock's
// holder handed down.
bool handed_down(const struct stat& locked) {
  const char* list = std::getenv(kHandedLockVariable);
  if (!list) return false;
  while (*list) {
    char* end = nullptr;
    const long n = std::strtol(list, &end, 10);
    if (end == list) return false;
    struct stat st {};
    if (n >= 0 && n < 1024 && ::fstat(static_cast<int>(n), &st) == 0 && same(st, locked) &&
        ::flock(static_cast<int>(n), LOCK_EX | LOCK_NB) == 0) {
      return true;
    }
    list = *end == ',' ? end + 1 : end;
  }
  return false;
}

// What claim() took, held until the process ends.
std::mutex g_claimed_mutex;
std::vector<platform::Fd> g_claimed;

bool claimed_here(const struct stat& locked) {
  const std::lock_guard<std::mutex> guard(g_claimed_mutex);
  for (const platform::Fd& fd : g_claimed) {
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && same(st, locked)) return true;
  }
  return false;
}

// Locks one open directory or file. With `own_counts`, a lock this process
// already has (handed down, or claimed before) counts as taken.
Outcome lock_one(int fd, bool own_counts, LockHolder* holder) {
  // The holder may end between the refusal and the look-up; then the lock is
  // free and the next attempt takes it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Outcome::kTaken;
    const int err = errno;
    if (err == EINTR) continue;
    if (err != EWOULDBLOCK) return Outcome::kNoLocks;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Outcome::kNoLocks;
    if (own_counts && (handed_down(st) || claimed_here(st))) return Outcome::kOwn;
    const LockHolder found = flock_holder(st);
    if (found.pid != 0 || attempt == 99) {
      *holder = found;
      return Outcome::kHeld;
    }
  }
  return Outcome::kNoLocks;
}

// Takes the locks of `path` into `taken`: its directory, the directory of
// the file a link leads to, the file itself. False when one is held by
// another process, or when none can lock a schedule still to be made
// because its directory may not be read.
bool lock_all(const std::string& path, bool own_counts, std::vector<platform::Fd>& taken,
              InstanceLock::Refusal& why) {
  const std::string here = platform::directory_of(path);
  const std::string target = platform::link_target(path);
  const std::string there = platform::directory_of(target);
  // A link to a device or a FIFO leads to no schedule (every use of it is
  // refused), and locking /dev would make unrelated runs refuse each other.
  struct stat st {};
  const bool leads_to_schedule = ::stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode);
  std::vector<std::string> dirs = {here};
  if (leads_to_schedule && !platform::same_file(here, there)) dirs.push_back(there);
  std::string unreadable;
  for (const std::string& dir : dirs) {
    platform::Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!d) {
      // A directory that can be written but not read cannot be locked; the
      // schedule file itself may be. Any other failure is the file
      // operation's to report.
      if (errno == EACCES) unreadable = dir;
      continue;
    }
    const Outcome outcome = lock_one(d.get(), own_counts, &why.holder);
    if (outcome == Outcome::kHeld) return false;
    if (outcome == Outcome::kTaken) taken.push_back(std::move(d));
  }
  bool file_locked = false;
  if (leads_to_schedule) {
    platform::Fd f(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (f && ::fstat(f.get(), &st) == 0 && S_ISREG(st.st_mode)) {
      const Outcome outcome = lock_one(f.get(), own_counts, &why.holder);
      if (outcome == Outcome::kHeld) return false;
      file_locked = outcome != Outcome::kNoLocks;
      if (outcome == Outcome::kTaken) taken.push_back(std::move(f));
    }
  }
  if (!unreadable.empty() && !file_locked && !own_counts) {
    why.unreadable_directory = unreadable;
    return false;
  }
  return true;
}

}  // namespace

std::optional<InstanceLock> InstanceLock::take(const std::string& schedule_path, Refusal* why) {
  Refusal refusal;
  std::vector<platform::Fd> taken;
  if (!lock_all(schedule_path, false, taken, refusal)) {
    if (why) *why = std::move(refusal);
    return std::nullopt;
  }
  InstanceLock lock;
  for (size_t i = 0; i < taken.size() && i < 3; ++i) lock.fds_[i] = std::move(taken[i]);
  return lock;
}

bool InstanceLock::claim(const std::string& path, Refusal* why) {
  Refusal refusal;
  std::vector<platform::Fd> taken;
  if (!lock_all(path, true, taken, refusal)) {
    if (why) *why = std::move(refusal);
    return false;
  }
  const std::lock_guard<std::mutex> guard(g_claimed_mutex);
  for (platform::Fd& fd : taken) g_claimed.push_back(std::move(fd));
  return true;
}

void InstanceLock::hand_to_commands() const {
  std::string numbers;
  for (const platform::Fd& fd : fds_) {
    if (!fd) continue;
    platform::hand_to_commands(fd.get());
    if (!numbers.empty()) numbers += ',';
    numbers += std::to_string(fd.get());
  }
  if (!numbers.empty()) ::setenv(kHandedLockVariable, numbers.c_str(), 1);
}

std::string refusal_text(const InstanceLock::Refusal& why) {
  if (!why.unreadable_directory.empty())
    return "its directory may not be read, so it cannot be locked";
  return "in use by " + holder_text(why.holder);
}

}  // namespace store

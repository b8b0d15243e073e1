#include "store/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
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

// The whole lock file, for writing: a lock no reader can take.
int set_lock(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &lock);
}

// Whether a descriptor handed down to this process is an open file of
// `locked` whose lock it holds: a lock of the program that started this
// one. A number in the variable alone proves nothing: the descriptor must be
// open on that very file and its lock must be granted to it while no other
// open file may have it, which holds only for the open file the lock's
// holder handed down.
int handed_down(const struct stat& locked) {
  const char* list = std::getenv(kHandedLockVariable);
  if (!list) return -1;
  while (*list) {
    char* end = nullptr;
    const long n = std::strtol(list, &end, 10);
    if (end == list) return -1;
    struct stat st {};
    if (n >= 0 && n < 1024 && ::fstat(static_cast<int>(n), &st) == 0 && same(st, locked) &&
        set_lock(static_cast<int>(n)) == 0) {
      return static_cast<int>(n);
    }
    list = *end == ',' ? end + 1 : end;
  }
  return -1;
}

// The lock files this process holds: taken (by an InstanceLock), claimed
// (held until the process ends) or found handed down. By descriptor.
std::mutex g_held_mutex;
std::vector<int> g_held;
std::vector<platform::Fd> g_claimed;
// Lock files this process made whose directory entry is not synced yet,
// with their directories.
std::vector<std::pair<int, std::string>> g_unsynced;

void note_held(int fd) {
  const std::lock_guard<std::mutex> guard(g_held_mutex);
  g_held.push_back(fd);
}

void forget_held(int fd) {
  const std::lock_guard<std::mutex> guard(g_held_mutex);
  std::erase(g_held, fd);
}

// The descriptor of the lock file `locked` whose lock this process holds:
// one it took or claimed, or one handed down (noted as held from then on).
// -1 when it holds none.
int own_lock_file(const struct stat& locked) {
  {
    const std::lock_guard<std::mutex> guard(g_held_mutex);
    for (const int fd : g_held) {
      struct stat st {};
      if (::fstat(fd, &st) == 0 && same(st, locked)) return fd;
    }
  }
  const int handed = handed_down(locked);
  if (handed >= 0) note_held(handed);
  return handed;
}

// The permission bits of the lock file: read and write for the owner, and
// for the group and others as far as they may write the file to be locked,
// or the directory while it has none (not in a sticky directory, where
// being able to write it gives no right over another's file).
mode_t lock_mode(const std::string& dir, const std::string& file) {
  mode_t mode = 0600;
  struct stat st {};
  const bool of_file = ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const bool of_directory =
      !of_file && ::stat(dir.c_str(), &st) == 0 && (st.st_mode & S_ISVTX) == 0;
  const mode_t writers = of_file || of_directory ? st.st_mode : 0;
  if (writers & S_IWGRP) mode |= 0060;
  if (writers & S_IWOTH) mode |= 0006;
  return mode;
}

// Opens the lock file of `dir` for writing, made when missing. -1 when
// there is none and none can be made, or it may not be written. *made says
// whether this call made it.
platform::Fd open_lock_file(const std::string& dir, const std::string& file, bool* made) {
  const std::string path = lock_file_path(dir);
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  const mode_t mode = lock_mode(dir, file);
  platform::Fd fd(::open(path.c_str(), kFlags));
  if (!fd && errno == ENOENT) {
    fd.reset(::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0600));
    if (fd) {
      (void)::fchmod(fd.get(), mode);
      *made = true;
    } else if (errno == EEXIST) {
      fd.reset(::open(path.c_str(), kFlags));
    }
  }
  if (!fd) return fd;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return platform::Fd();
  // In a sticky directory anyone may make the name first: a lock file of
  // neither this user nor the directory's owner is another user's trap (it
  // would lock the owner out), and is not used.
  struct stat d {};
  if (st.st_uid != ::geteuid() && ::stat(dir.c_str(), &d) == 0 && (d.st_mode & S_ISVTX) != 0 &&
      st.st_uid != d.st_uid)
    return platform::Fd();
  // Who may write the schedule may have changed since it was made.
  if (st.st_uid == ::geteuid() && (st.st_mode & 07777) != mode) (void)::fchmod(fd.get(), mode);
  return fd;
}

// Locks one lock file. With `own_counts`, a lock this process already has
// (handed down, or claimed before) counts as taken.
Outcome lock_one(int fd, bool own_counts, LockHolder* holder) {
  for (;;) {
    if (set_lock(fd) == 0) return Outcome::kTaken;
    const int err = errno;
    if (err == EINTR) continue;
    if (err != EAGAIN && err != EACCES) return Outcome::kNoLocks;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Outcome::kNoLocks;
    if (own_counts && own_lock_file(st) >= 0) return Outcome::kOwn;
    *holder = lock_holder(fd, st);
    return Outcome::kHeld;
  }
}

// The directories whose lock files lock `path`: its own and, for a link, the
// directory of the file it leads to.
std::vector<std::string> lock_directories(const std::string& path, std::string* target) {
  const std::string here = platform::directory_of(path);
  *target = platform::link_target(path);
  const std::string there = platform::directory_of(*target);
  // A link to a device or a FIFO leads to no schedule (every use of it is
  // refused), and locking /dev would make unrelated runs refuse each other.
  struct stat st {};
  const bool leads_to_schedule = ::stat(target->c_str(), &st) != 0 || S_ISREG(st.st_mode);
  std::vector<std::string> dirs = {here};
  if (leads_to_schedule && !platform::same_file(here, there)) dirs.push_back(there);
  return dirs;
}

// Takes the locks of `path` into `taken`. False when one is held by another
// process.
bool lock_all(const std::string& path, bool own_counts, std::vector<platform::Fd>& taken,
              InstanceLock::Refusal& why) {
  std::string target;
  const std::vector<std::string> dirs = lock_directories(path, &target);
  for (size_t i = 0; i < dirs.size(); ++i) {
    bool made = false;
    platform::Fd fd = open_lock_file(dirs[i], i == 0 ? path : target, &made);
    if (!fd) continue;
    const Outcome outcome = lock_one(fd.get(), own_counts, &why.holder);
    if (outcome == Outcome::kHeld) return false;
    if (outcome == Outcome::kTaken) {
      if (made) {
        const std::lock_guard<std::mutex> guard(g_held_mutex);
        g_unsynced.emplace_back(fd.get(), dirs[i]);
      }
      taken.push_back(std::move(fd));
    }
  }
  return true;
}

}  // namespace

std::optional<InstanceLock> InstanceLock::take(const std::string& schedule_path, Refusal* why,
                                               const std::string& holder_name) {
  Refusal refusal;
  std::vector<platform::Fd> taken;
  if (!lock_all(schedule_path, false, taken, refusal)) {
    if (why) *why = std::move(refusal);
    return std::nullopt;
  }
  InstanceLock lock;
  for (size_t i = 0; i < taken.size() && i < 2; ++i) {
    write_holder(taken[i].get(), holder_name);
    note_held(taken[i].get());
    lock.fds_[i] = std::move(taken[i]);
  }
  return lock;
}

bool InstanceLock::claim(const std::string& path, Refusal* why) {
  Refusal refusal;
  std::vector<platform::Fd> taken;
  if (!lock_all(path, true, taken, refusal)) {
    if (why) *why = std::move(refusal);
    return false;
  }
  const std::lock_guard<std::mutex> guard(g_held_mutex);
  for (platform::Fd& fd : taken) {
    write_holder(fd.get(), "reelcmd");
    g_held.push_back(fd.get());
    g_claimed.push_back(std::move(fd));
  }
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

InstanceLock::InstanceLock(InstanceLock&& other) noexcept {
  for (size_t i = 0; i < 2; ++i) fds_[i] = std::move(other.fds_[i]);
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    release();
    for (size_t i = 0; i < 2; ++i) fds_[i] = std::move(other.fds_[i]);
  }
  return *this;
}

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release() {
  for (platform::Fd& fd : fds_) {
    if (!fd) continue;
    forget_held(fd.get());
    {
      const std::lock_guard<std::mutex> guard(g_held_mutex);
      std::erase_if(g_unsynced, [&](const auto& u) { return u.first == fd.get(); });
    }
    fd.reset();
  }
}

int held_lock_file(const std::string& dir) {
  struct stat want {};
  const std::string path = lock_file_path(dir);
  if (::stat(path.c_str(), &want) != 0) return -1;
  return own_lock_file(want);
}

int make_lock_file_durable(int fd) {
  std::string dir;
  {
    const std::lock_guard<std::mutex> guard(g_held_mutex);
    for (auto it = g_unsynced.begin(); it != g_unsynced.end(); ++it) {
      if (it->first == fd) {
        dir = it->second;
        g_unsynced.erase(it);
        break;
      }
    }
  }
  if (dir.empty()) return 0;
  platform::Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A directory that may not be read cannot be synced by anyone.
  if (!d) return errno == EACCES ? 0 : errno;
  return ::fsync(d.get()) == 0 ? 0 : errno;
}

std::string refusal_text(const InstanceLock::Refusal& why) {
  return "in use by " + holder_text(why.holder);
}

}  // namespace store

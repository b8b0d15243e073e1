#include "store/instance_lock.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

#include "platform/link_target.h"
#include "platform/paths.h"

namespace store {

namespace {

enum class Outcome { kTaken, kHeld, kNoLocks };

// The process holding an exclusive flock on the file (device and inode), as
// the kernel lists it in /proc/locks; 0 when it is not listed.
pid_t flock_holder(const struct stat& st) {
  FILE* f = std::fopen("/proc/locks", "re");
  if (!f) return 0;
  pid_t found = 0;
  char kind[16], mode[16], access[16];
  long pid = 0;
  unsigned maj = 0, min = 0;
  unsigned long long ino = 0;
  char line[256];
  while (found == 0 && std::fgets(line, sizeof line, f)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; waiters carry "->".
    if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &pid, &maj,
                    &min, &ino) != 7)
      continue;
    if (std::string_view(kind) == "FLOCK" && std::string_view(access) == "WRITE" &&
        maj == major(st.st_dev) && min == minor(st.st_dev) && ino == st.st_ino) {
      found = static_cast<pid_t>(pid);
    }
  }
  std::fclose(f);
  return found;
}

// Locks one directory; the descriptor goes into *fd when taken.
Outcome lock_directory(const std::string& dir, platform::Fd* fd, pid_t* holder) {
  platform::Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A directory that cannot be opened holds no schedule this program can
  // use either: the operation on the file itself reports that.
  if (!d) return Outcome::kNoLocks;
  // The holder may end between the refusal and the look-up; then the lock is
  // free and the next attempt takes it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::flock(d.get(), LOCK_EX | LOCK_NB) == 0) {
      *fd = std::move(d);
      return Outcome::kTaken;
    }
    const int err = errno;
    if (err == EINTR) continue;
    if (err != EWOULDBLOCK) return Outcome::kNoLocks;
    struct stat st {};
    pid_t pid = ::fstat(d.get(), &st) == 0 ? flock_holder(st) : 0;
    if (pid != 0 || attempt == 99) {
      if (holder) *holder = pid;
      return Outcome::kHeld;
    }
  }
  return Outcome::kNoLocks;
}

}  // namespace

std::optional<InstanceLock> InstanceLock::take(const std::string& schedule_path, pid_t* holder) {
  InstanceLock lock;
  const std::string here = platform::directory_of(schedule_path);
  const std::string target = platform::link_target(schedule_path);
  const std::string there = platform::directory_of(target);
  std::string dirs[2] = {here, there};
  // A link to a device or a FIFO leads to no schedule (every use of it is
  // refused), and locking /dev would make unrelated runs refuse each other.
  struct stat st {};
  const bool leads_to_schedule = ::stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode);
  const int count = (!leads_to_schedule || platform::same_file(here, there)) ? 1 : 2;
  for (int i = 0; i < count; ++i) {
    if (lock_directory(dirs[i], &lock.fds_[i], holder) == Outcome::kHeld) return std::nullopt;
  }
  return lock;
}

}  // namespace store

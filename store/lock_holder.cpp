#include "store/lock_holder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string_view>
#include <sys/sysmacros.h>

#include "charset/ascii.h"

namespace store {

namespace {

// Whether a line of /proc/locks, or the part after "lock:" of a line of
// /proc/PID/fdinfo/N, is an exclusive flock on the file; *pid gets the
// process the kernel names in it.
bool is_flock_on(const char* line, const struct stat& locked, long* pid) {
  // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; waiters carry "->".
  char kind[16], mode[16], access[16];
  unsigned maj = 0, min = 0;
  unsigned long long ino = 0;
  if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, pid, &maj, &min,
                  &ino) != 7)
    return false;
  return std::string_view(kind) == "FLOCK" && std::string_view(access) == "WRITE" &&
         maj == major(locked.st_dev) && min == minor(locked.st_dev) && ino == locked.st_ino;
}

// The process the kernel lists as having taken the lock; 0 when none.
pid_t listed_taker(const struct stat& locked) {
  FILE* f = std::fopen("/proc/locks", "re");
  if (!f) return 0;
  long found = 0;
  char line[256];
  while (found == 0 && std::fgets(line, sizeof line, f)) {
    long pid = 0;
    if (is_flock_on(line, locked, &pid)) found = pid;
  }
  std::fclose(f);
  return static_cast<pid_t>(found);
}

bool all_digits(const char* text) {
  if (!*text) return false;
  for (; *text; ++text) {
    if (!ascii::is_digit(*text)) return false;
  }
  return true;
}

// Whether one of the process's open files holds the lock.
bool has_lock_open(pid_t pid, const struct stat& locked) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/fdinfo", static_cast<long>(pid));
  DIR* d = ::opendir(path);
  if (!d) return false;
  bool found = false;
  while (!found) {
    const struct dirent* e = ::readdir(d);
    if (!e) break;
    if (!all_digits(e->d_name)) continue;
    char info[sizeof path + sizeof e->d_name + 1];
    std::snprintf(info, sizeof info, "%s/%s", path, e->d_name);
    FILE* f = std::fopen(info, "re");
    if (!f) continue;
    char line[256];
    while (!found && std::fgets(line, sizeof line, f)) {
      long taker = 0;
      if (std::strncmp(line, "lock:", 5) == 0 && is_flock_on(line + 5, locked, &taker))
        found = true;
    }
    std::fclose(f);
  }
  ::closedir(d);
  return found;
}

bool running(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

std::string command_of(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/comm", static_cast<long>(pid));
  FILE* f = std::fopen(path, "re");
  if (!f) return {};
  char name[64] = {};
  const bool got = std::fgets(name, sizeof name, f) != nullptr;
  std::fclose(f);
  if (!got) return {};
  std::string text(name);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

LockHolder flock_holder(const struct stat& locked) {
  const pid_t taker = listed_taker(locked);
  if (taker > 0 && has_lock_open(taker, locked)) return {taker, command_of(taker)};
  // The taker has ended (or its number now belongs to another process): a
  // process it started holds the lock it was handed.
  if (DIR* proc = ::opendir("/proc")) {
    pid_t found = 0;
    while (found == 0) {
      const struct dirent* e = ::readdir(proc);
      if (!e) break;
      if (!all_digits(e->d_name)) continue;
      const auto pid = static_cast<pid_t>(std::atol(e->d_name));
      if (pid != taker && has_lock_open(pid, locked)) found = pid;
    }
    ::closedir(proc);
    if (found > 0) return {found, command_of(found)};
  }
  // Another user's processes cannot be looked into.
  if (running(taker)) return {taker, command_of(taker)};
  return {};
}

bool is_reel_register(const LockHolder& holder) { return holder.command == "reelregs"; }

std::string holder_text(const LockHolder& holder) {
  if (holder.pid <= 0) return "another program";
  const std::string pid = std::to_string(holder.pid);
  if (is_reel_register(holder)) return "Reel Register (process " + pid + ")";
  if (holder.command.empty()) return "process " + pid;
  return "process " + pid + " (" + holder.command + ")";
}

}  // namespace store

#include "store/lock_holder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <span>
#include <string_view>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "charset/ascii.h"
#include "platform/syscalls.h"

namespace store {

namespace {

// The holder's line at the lock file's start, "PID NAME\n", in a block of
// its own (the roll-back record lies behind it, store/rollback.cpp).
constexpr size_t kHolderBlock = 256;

// Whether the part after "lock:" of a line of /proc/PID/fdinfo/N is a write
// lock of an open file description on the file.
bool is_lock_on(const char* line, const struct stat& locked) {
  // "1: OFDLCK ADVISORY  WRITE -1 fe:00:5678 0 EOF"; waiters carry "->".
  char kind[16], mode[16], access[16];
  long pid = 0;
  unsigned maj = 0, min = 0;
  unsigned long long ino = 0;
  if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &pid, &maj, &min,
                  &ino) != 7)
    return false;
  return std::string_view(kind) == "OFDLCK" && std::string_view(access) == "WRITE" &&
         maj == major(locked.st_dev) && min == minor(locked.st_dev) && ino == locked.st_ino;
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
      if (std::strncmp(line, "lock:", 5) == 0 && is_lock_on(line + 5, locked)) found = true;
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

// The holder's own line: its process and what it is.
LockHolder written_holder(int fd) {
  char block[kHolderBlock] = {};
  size_t got = 0;
  if (platform::pread_all(fd, std::span<char>(block, sizeof block - 1), 0, got) != 0) return {};
  const std::string_view text(block, ::strnlen(block, got));
  const auto blank = text.find(' ');
  const auto end = text.find('\n');
  if (blank == std::string_view::npos || end == std::string_view::npos || blank > end) return {};
  const std::string digits(text.substr(0, blank));
  if (!all_digits(digits.c_str()) || digits.size() > 9) return {};
  return {static_cast<pid_t>(std::atol(digits.c_str())),
          std::string(text.substr(blank + 1, end - blank - 1)),
          {}};
}

}  // namespace

LockHolder lock_holder(int fd, const struct stat& locked) {
  LockHolder written = written_holder(fd);
  if (running(written.pid) && has_lock_open(written.pid, locked)) return written;
  // The writer has ended (or its number now belongs to another process): a
  // process it started holds the lock it was handed.
  if (DIR* proc = ::opendir("/proc")) {
    pid_t found = 0;
    while (found == 0) {
      const struct dirent* e = ::readdir(proc);
      if (!e) break;
      if (!all_digits(e->d_name)) continue;
      const auto pid = static_cast<pid_t>(std::atol(e->d_name));
      if (has_lock_open(pid, locked)) found = pid;
    }
    ::closedir(proc);
    if (found == written.pid) return written;
    if (found > 0) return {found, {}, command_of(found)};
  }
  // Processes of another user cannot be looked into: the holder's word.
  if (running(written.pid)) return written;
  return {};
}

void write_holder(int fd, std::string_view name) {
  std::string line = std::to_string(::getpid()) + " ";
  line.append(name.substr(0, kHolderBlock - 16));
  line += '\n';
  line.resize(kHolderBlock, '\0');
  (void)platform::pwrite_all(fd, std::span<const char>(line.data(), line.size()), 0);
}

bool is_reel_register(const LockHolder& holder) { return holder.name == "Reel Register"; }

std::string holder_text(const LockHolder& holder) {
  if (holder.pid <= 0) return "another program";
  const std::string pid = std::to_string(holder.pid);
  if (!holder.name.empty()) return holder.name + " (process " + pid + ")";
  if (holder.command.empty()) return "process " + pid;
  return "process " + pid + " (" + holder.command + ")";
}

}  // namespace store

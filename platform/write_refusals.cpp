#include "platform/write_refusals.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

#include "platform/fd.h"
#include "platform/paths.h"

namespace platform {
namespace {

// Whether the kernel refuses such links itself: fs.protected_symlinks is
// set and not 0. Unreadable (no /proc), the rule is applied here as well,
// which refuses nothing the kernel's would let by.
bool kernel_protects_links() {
  Fd setting(::open("/proc/sys/fs/protected_symlinks", O_RDONLY | O_CLOEXEC));
  if (!setting) return false;
  char value = '0';
  return ::read(setting.get(), &value, 1) == 1 && value != '0';
}

}  // namespace

int read_only_refusal(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EACCES : 0;
}

int unprotected_link_refusal(const std::string& path) {
  if (kernel_protects_links()) return 0;
  std::string name = path;
  // As many links as the system follows in one name (a longer chain fails
  // with ELOOP when it is opened).
  for (int hop = 0; hop < 40; ++hop) {
    struct stat link {};
    if (::lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return 0;
    const std::string dir = directory_of(name);
    struct stat holder {};
    if (::stat(dir.c_str(), &holder) != 0) return 0;
    const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
    if (shared && link.st_uid != holder.st_uid && link.st_uid != ::geteuid()) return EACCES;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(name.c_str(), target, sizeof target - 1);
    if (n <= 0) return 0;
    const std::string to(target, static_cast<size_t>(n));
    name = to.front() == '/' ? to : dir + "/" + to;
  }
  return 0;
}

}  // namespace platform

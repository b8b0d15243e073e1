/*
 * Answers questions about names with stat and changes directory entries with rename, link and
 * unlink. The two path splitters work on the text alone and serve the identity check and the
 * directory sync. No rename or removal here syncs anything, so a caller that needs it durable
 * calls sync_directory_of afterwards.
 */
#include "platform/paths.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/syscalls.h"

namespace platform {

std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/f" the cut below would give an empty string.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string temporary_name(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  // Two calls in a row with the same clock reading still differ through the counter.
  unsigned long mix = static_cast<unsigned long>(ts.tv_nsec) ^
                      (static_cast<unsigned long>(::getpid()) << 20) ^
                      (static_cast<unsigned long>(counter.fetch_add(1)) << 40);
  // The suffix takes 17 characters and a terminator, 18 of these 24 bytes.
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%012lx.new", mix & 0xFFFFFFFFFFFFul);
  // The target's name with a suffix stays in the target's directory.
  return target + suffix;
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool file_missing(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  // stat follows links, so a link and its target count as one file.
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool names_same_file(const std::string& a, const std::string& b) {
  if (file_exists(b)) return same_file(a, b);
  // With "x/f" and a not yet created "./x/f", the last names match and both directories share an
  // inode, giving true.
  if (base_name_of(a) != base_name_of(b)) return false;
  return same_file(directory_of(a), directory_of(b));
}

void rename_file(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) raise_for_path(errno, from);
}

int rename_no_replace(const std::string& from, const std::string& to) noexcept {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  // Only these errors lead to the fallback; others, such as EEXIST, are the answer.
  if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) return err;
  // A file system without the refusing rename: a second name, which the
  // system never lets replace a file, then the first name goes.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  // Both names exist at this point; if the old one cannot go, the new one is withdrawn.
  if (::unlink(from.c_str()) != 0) {
    // Saved because the undoing unlink may overwrite errno.
    err = errno;
    ::unlink(to.c_str());
    return err;
  }
  return 0;
}

void delete_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0) raise_for_path(errno, path);
}

void remove_if_there(const std::string& path) noexcept { ::unlink(path.c_str()); }

void sync_directory_of(const std::string& path) {
  Fd dir(::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) raise_for_path(errno, path);
  if (int err = sync_fd(dir.get())) raise_for_path(err, path);
}

}  // namespace platform

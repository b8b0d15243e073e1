#include "store/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"

namespace store {

namespace {

void judge(const struct stat& st, const std::string& path) {
  if (S_ISREG(st.st_mode)) return;
  if (S_ISDIR(st.st_mode)) platform::raise_errno(EISDIR, path);
  platform::raise(platform::Failure::kNotRegularFile, path);
}

}  // namespace

void refuse_unless_regular(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    judge(st, path);
  } else if (errno == ELOOP) {
    // A loop of links leads to no file at all: a path error, before anything
    // is run or written.
    platform::raise_errno(ELOOP, path);
  }
}

void refuse_unless_writable(const std::string& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return;
  const int err = errno;
  if (err == ENOENT) return;
  platform::raise_for_path(err, path);
}

void refuse_unless_single_name(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1)
    platform::raise_errno(EMLINK, path);
}

struct stat refuse_unless_regular_fd(int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) platform::raise_errno(errno, path);
  judge(st, path);
  return st;
}

}  // namespace store

#include "store/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/write_refusals.h"

namespace store {

namespace {

void judge(const struct stat& st, const std::string& path) {
  if (S_ISREG(st.st_mode)) return;
  if (S_ISDIR(st.st_mode)) platform::raise_errno(EISDIR, path);
  platform::raise(platform::Failure::kNotRegularFile, path);
}

// The file's status when it can be looked at (links followed), after
// refuse_unless_regular's test of it.
bool regular_status(const std::string& path, struct stat& st) {
  if (::stat(path.c_str(), &st) == 0) {
    judge(st, path);
    return true;
  }
  // A loop of links leads to no file at all: a path error, before anything
  // is run or written.
  if (errno == ELOOP) platform::raise_errno(ELOOP, path);
  return false;
}

}  // namespace

void refuse_unless_regular(const std::string& path) {
  struct stat st {};
  (void)regular_status(path, st);
}

void refuse_unless_rewritable(const std::string& path) {
  struct stat st {};
  const bool found = regular_status(path, st);
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
    platform::raise_for_path(errno, path);
  if (int err = platform::unprotected_link_refusal(path)) platform::raise_for_path(err, path);
  if (int err = found ? platform::read_only_refusal(st) : 0) platform::raise_for_path(err, path);
  if (found && st.st_nlink > 1) platform::raise_errno(EMLINK, path);
}

struct stat refuse_unless_regular_fd(int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) platform::raise_errno(errno, path);
  judge(st, path);
  return st;
}

}  // namespace store

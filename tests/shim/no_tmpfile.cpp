// A preloaded library for the tests of file systems without unnamed files:
// every open with O_TMPFILE fails with EOPNOTSUPP, as on such a file system,
// and the first refusal creates the file named in REEL_NO_TMPFILE_MARK (when
// set), so a test can tell that the refusal happened. Every other open passes
// straight to the C library. With REEL_NEW_FILE_PAUSE_MS set, an open that
// creates a name ending in ".new" returns only that many milliseconds after
// the file is there, so a test can send a signal while a new file has its
// name and its writer has not yet noted it.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <typename Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);

bool refused(int flags) {
  if ((flags & O_TMPFILE) != O_TMPFILE) return false;
  static bool marked = false;
  if (!marked) {
    marked = true;
    if (const char* mark = std::getenv("REEL_NO_TMPFILE_MARK")) {
      static auto real = next<OpenFn>("open");
      const int fd = real(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      if (fd >= 0) ::close(fd);
    }
  }
  errno = EOPNOTSUPP;
  return true;
}

void paused(const char* path, int flags, int fd) {
  const char* ms = std::getenv("REEL_NEW_FILE_PAUSE_MS");
  const size_t length = std::strlen(path);
  if (fd >= 0 && ms != nullptr && (flags & O_CREAT) != 0 && length > 4 &&
      std::strcmp(path + length - 4, ".new") == 0) {
    const long pause_ms = std::atol(ms);
    timespec pause{pause_ms / 1000, (pause_ms % 1000) * 1000000};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }
}

mode_t mode_of(int flags, va_list args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
             ? static_cast<mode_t>(va_arg(args, int))
             : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  static auto real = next<OpenFn>("open");
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  if (refused(flags)) return -1;
  const int fd = real(path, flags, mode);
  const int err = errno;
  paused(path, flags, fd);
  errno = err;
  return fd;
}

int open64(const char* path, int flags, ...) {
  static auto real = next<OpenFn>("open64");
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  if (refused(flags)) return -1;
  const int fd = real(path, flags, mode);
  const int err = errno;
  paused(path, flags, fd);
  errno = err;
  return fd;
}

int openat(int dir, const char* path, int flags, ...) {
  static auto real = next<OpenAtFn>("openat");
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  if (refused(flags)) return -1;
  const int fd = real(dir, path, flags, mode);
  const int err = errno;
  paused(path, flags, fd);
  errno = err;
  return fd;
}

}  // extern "C"

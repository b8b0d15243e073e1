// A preloaded library for the fault tests: the first fsync (or fdatasync) or
// close of a file with the name given in REEL_FAIL_FILE fails once with the
// error given in REEL_FAIL_ERRNO (a number). REEL_FAIL_CALL says which:
// "fsync" or "close". A failed close still closes, as the system's does.
// Everything else passes straight to the C library.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

bool g_failed = false;

bool should_fail(const char* call, int fd) {
  if (g_failed) return false;
  const char* want = std::getenv("REEL_FAIL_CALL");
  const char* name = std::getenv("REEL_FAIL_FILE");
  if (!want || !name || std::strcmp(want, call) != 0) return false;
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  if (std::strcmp(base, name) != 0) return false;
  g_failed = true;
  return true;
}

int failure() {
  const char* e = std::getenv("REEL_FAIL_ERRNO");
  errno = e ? std::atoi(e) : EIO;
  return -1;
}

template <typename Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fsync(int fd) {
  static auto real = next<int (*)(int)>("fsync");
  if (should_fail("fsync", fd)) return failure();
  return real(fd);
}

int fdatasync(int fd) {
  static auto real = next<int (*)(int)>("fdatasync");
  if (should_fail("fsync", fd)) return failure();
  return real(fd);
}

int close(int fd) {
  static auto real = next<int (*)(int)>("close");
  if (should_fail("close", fd)) {
    real(fd);
    return failure();
  }
  return real(fd);
}

}  // extern "C"

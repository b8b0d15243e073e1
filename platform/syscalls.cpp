/*
 * Moves data with raw calls in loops that resume where the last call stopped. The write loops
 * shrink the span by what was taken, and pread_all() grows `got` instead. Nothing is shared
 * between calls.
 */
#include "platform/syscalls.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace platform {

int write_all(int fd, std::span<const char> data) noexcept {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n > 0) {
      data = data.subspan(static_cast<size_t>(n));
      continue;
    }
    // No progress on a non-empty request: trying again could loop forever.
    if (n == 0) return EIO;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Waits without a time limit. The result can be ignored, since the next write reports any
      // error.
      pollfd p{fd, POLLOUT, 0};
      (void)::poll(&p, 1, -1);
      continue;
    }
    return errno;
  }
  return 0;
}

int pwrite_all(int fd, std::span<const char> data, off_t at) noexcept {
  while (!data.empty()) {
    const ssize_t n = ::pwrite(fd, data.data(), data.size(), at);
    if (n > 0) {
      data = data.subspan(static_cast<size_t>(n));
      // The offset moves with the span: 10 bytes at 100, 4 taken, leaves 6 at 104.
      at += n;
      continue;
    }
    if (n == 0) return EIO;
    if (errno == EINTR) continue;
    return errno;
  }
  return 0;
}

int pread_all(int fd, std::span<char> data, off_t at, size_t& got) noexcept {
  got = 0;
  while (got < data.size()) {
    const ssize_t n =
        ::pread(fd, data.data() + got, data.size() - got, at + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // The end of the file still returns 0, so only `got` shows a short read.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return 0;
}

int read_some(int fd, std::span<char> data, size_t& got) noexcept {
  got = 0;
  for (;;) {
    const ssize_t n = ::read(fd, data.data(), data.size());
    if (n >= 0) {
      got = static_cast<size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int sync_fd(int fd) noexcept {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS) return 0;
    return errno;
  }
  return 0;
}

}  // namespace platform

// The system calls every part of the program goes through, each retried
// after EINTR and looped over short transfers. Error style of this layer:
// each returns 0 or the errno of the failure and raises nothing; the layers
// above turn a failure into platform::Error (files, printer, commands)
// or into their own answer (the terminal, reelcmd). All of them are
// async-signal-safe, so the signal handlers use them too.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// Writes all of data at the current position. Output that would block (a
// non-blocking terminal) is waited for. A write that takes nothing is EIO.
[[nodiscard]] int write_all(int fd, std::span<const char> data) noexcept;
[[nodiscard]] inline int write_all(int fd, std::string_view data) noexcept {
  return write_all(fd, std::span<const char>(data.data(), data.size()));
}
[[nodiscard]] inline int write_all(int fd, const std::string& data) noexcept {
  return write_all(fd, std::span<const char>(data.data(), data.size()));
}

// Writes all of data at offset `at`, leaving the file position alone.
[[nodiscard]] int pwrite_all(int fd, std::span<const char> data, off_t at) noexcept;

// Reads data.size() bytes at offset `at`, fewer only at the end of the file;
// `got` is the count read.
[[nodiscard]] int pread_all(int fd, std::span<char> data, off_t at, size_t& got) noexcept;

// One read of at most data.size() bytes, retried after EINTR; `got` is 0 at
// the end of the input.
[[nodiscard]] int read_some(int fd, std::span<char> data, size_t& got) noexcept;

// fsync where the file system offers it: a device or pipe cannot be synced
// and needs not be (EINVAL and EROFS count as done).
[[nodiscard]] int sync_fd(int fd) noexcept;

}  // namespace platform

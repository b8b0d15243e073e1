/*
 * Fills the caller's buffer with the next bytes of a descriptor or of a view in memory. Both
 * descriptor sources go through one helper, which turns an error number into a raised error.
 */
#include "interchange/byte_source.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include "platform/errors.h"
#include "platform/syscalls.h"

namespace interchange {

namespace {

size_t read_descriptor(int fd, std::span<char> buffer, const std::string& path) {
  size_t got = 0;
  if (const int err = platform::read_some(fd, buffer, got)) platform::raise_errno(err, path);
  return got;
}

}  // namespace

// An error raised here carries an empty path.
size_t DescriptorSource::read(std::span<char> buffer) { return read_descriptor(fd_, buffer, {}); }

FileSource::FileSource(const std::string& path)
    : file_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), path_(path) {
  if (!file_) platform::raise_errno(errno, path);
}

size_t FileSource::read(std::span<char> buffer) {
  return read_descriptor(file_.get(), buffer, path_);
}

size_t MemorySource::read(std::span<char> buffer) {
  const size_t n = std::min(buffer.size(), rest_.size());
  // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
  if (n != 0) std::memcpy(buffer.data(), rest_.data(), n);
  rest_.remove_prefix(n);
  return n;
}

}  // namespace interchange

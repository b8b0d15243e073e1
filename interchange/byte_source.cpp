#include "interchange/byte_source.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/syscalls.h"

namespace interchange {

namespace {

size_t read_descriptor(int fd, std::span<char> buffer) {
  size_t got = 0;
  if (const int err = platform::read_some(fd, buffer, got))
    throw std::system_error(err, std::generic_category());
  return got;
}

}  // namespace

size_t DescriptorSource::read(std::span<char> buffer) { return read_descriptor(fd_, buffer); }

FileSource::FileSource(const std::string& path) : file_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (!file_) throw std::system_error(errno, std::generic_category());
}

size_t FileSource::read(std::span<char> buffer) { return read_descriptor(file_.get(), buffer); }

size_t MemorySource::read(std::span<char> buffer) {
  const size_t n = std::min(buffer.size(), rest_.size());
  if (n != 0) std::memcpy(buffer.data(), rest_.data(), n);
  rest_.remove_prefix(n);
  return n;
}

}  // namespace interchange

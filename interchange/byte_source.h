// Where a reader of the interchange formats takes its bytes from, block by
// block: a file, a descriptor already open (standard input for "-"), or
// bytes in memory (the tests and the fuzzer).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/fd.h"

namespace interchange {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to buffer.size() bytes into `buffer`; their count, 0 at the end.
  // Raises platform::Error when the bytes cannot be read.
  virtual size_t read(std::span<char> buffer) = 0;
};

// The bytes of a descriptor the caller keeps open (a file, a pipe, a terminal).
class DescriptorSource : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  size_t read(std::span<char> buffer) override;

 private:
  int fd_;
};

// The bytes of the file at `path`; opening it raises platform::Error.
class FileSource : public ByteSource {
 public:
  explicit FileSource(const std::string& path);
  size_t read(std::span<char> buffer) override;

 private:
  platform::Fd file_;
  std::string path_;
};

// Bytes in memory, which must outlive the source.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : rest_(bytes) {}
  size_t read(std::span<char> buffer) override;

 private:
  std::string_view rest_;
};

}  // namespace interchange

#include "cli/output.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "charset/cp437.h"
#include "platform/syscalls.h"

namespace cli {

namespace {
constexpr size_t kFlushAt = 1 << 16;
}

void throw_file_error(const std::string& name, int err) {
  throw FileError{name, std::strerror(err)};
}

Output::Output(int fd) : fd_(fd), terminal_(::isatty(fd) == 1) { buffer_.reserve(kFlushAt * 2); }

Output::~Output() = default;

void Output::write(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= kFlushAt) flush();
}

void Output::write_shown(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    const char* run = p;
    while (p < end && static_cast<unsigned char>(*p - 32) < 95) ++p;  // 32-126
    buffer_.append(run, static_cast<size_t>(p - run));
    if (p < end) buffer_.append(cp437::to_utf8(static_cast<unsigned char>(*p++)));
  }
  if (buffer_.size() >= kFlushAt) flush();
}

void Output::flush() {
  if (buffer_.empty()) return;
  const int err = platform::write_all(fd_, buffer_);
  buffer_.clear();
  if (err != 0) throw_file_error("standard output", err);
}

void message(std::string_view text) {
  std::string line = "reelregs: ";
  line.append(text);
  line += '\n';
  (void)platform::write_all(STDERR_FILENO, line);
}

}  // namespace cli

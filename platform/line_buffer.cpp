/*
 * Gathers short lines into one block so that many of them cost one system write; errors return as
 * errno values, for the caller to raise.
 */
#include "platform/line_buffer.h"

#include <cstring>
#include <span>

#include "platform/syscalls.h"

namespace platform {

int LineBuffer::flush(int fd) {
  const int err = used_ ? write_all(fd, std::span<const char>(data_.get(), used_)) : 0;
  used_ = 0;
  return err;
}

int LineBuffer::add(int fd, std::string_view line) {
  const size_t need = line.size() + 2;
  if (used_ + need > kWriteBuffer) {
    if (int err = flush(fd)) return err;
    // A line of 65,535 bytes needs 65,537, one over the buffer.
    if (need > kWriteBuffer) {
      if (int err = write_all(fd, line)) return err;
      return write_all(fd, std::string_view("\r\n"));
    }
  }
  std::memcpy(data_.get() + used_, line.data(), line.size());
  data_[used_ + line.size()] = '\r';
  data_[used_ + line.size() + 1] = '\n';
  used_ += need;
  return 0;
}

}  // namespace platform

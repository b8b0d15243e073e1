/*
 * Counts bytes as offsets from 0, so the file must be written in order from its start.
 */
#include "platform/write_back.h"

#include <fcntl.h>

namespace platform {

namespace {

constexpr off_t kWriteBackStep = 4 << 20;

}  // namespace

void WriteBack::wrote(int fd, size_t bytes) {
  written_ += static_cast<off_t>(bytes);
  // Writes of 3 MiB and 2 MiB start one range of 5.
  if (written_ - started_ >= kWriteBackStep) {
    (void)::sync_file_range(fd, started_, written_ - started_, SYNC_FILE_RANGE_WRITE);
    started_ = written_;
  }
}

}  // namespace platform

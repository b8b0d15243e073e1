/*
 * Gathers lines in a buffer and writes them out in blocks; raw bytes skip the buffer. A failed
 * write gives up the descriptor, so later writes raise EBADF and finish() does nothing. Only
 * finish() brings the buffered tail to the file.
 */
#include "platform/line_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/syscalls.h"
#include "platform/write_refusals.h"

namespace platform {

LineWriter::LineWriter(const std::string& path) : path_(path) {
  if (int err = unprotected_link_refusal(path)) raise_for_path(err, path);
  // Emptied only once it is known to be a file that may be written.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (!fd) raise_for_path(errno, path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) raise_errno(errno, path);
  if (int err = read_only_refusal(st)) raise_for_path(err, path);
  regular_ = S_ISREG(st.st_mode);
  if (regular_ && st.st_size > 0 && ::ftruncate(fd.get(), 0) != 0) raise_for_path(errno, path);
  fd_ = std::move(fd);
}

void LineWriter::flush() {
  // Taken first, since the flush empties the buffer.
  const size_t used = buffer_.used();
  if (int err = buffer_.flush(fd_.get())) {
    fd_.reset();
    raise_for_path(err, path_);
  }
  if (regular_) write_back_.wrote(fd_.get(), used);
}

void LineWriter::write(std::string_view bytes) {
  if (!fd_) raise_errno(EBADF, path_);
  // Lines buffered earlier must reach the file before these bytes.
  if (buffer_.used() != 0) flush();
  if (int err = write_all(fd_.get(), bytes)) {
    fd_.reset();
    raise_for_path(err, path_);
  }
  if (regular_) write_back_.wrote(fd_.get(), bytes.size());
}

void LineWriter::write_line(std::string_view line) {
  if (!fd_) raise_errno(EBADF, path_);
  // Flushing here rather than inside add() lets write-back count the bytes: with 65530 used, a
  // 5-byte line would need 65537 of 65536.
  if (!buffer_.fits(line)) flush();
  if (int err = buffer_.add(fd_.get(), line)) {
    fd_.reset();
    raise_for_path(err, path_);
  }
}

void LineWriter::finish() {
  if (!fd_) return;
  flush();
  int err = regular_ ? sync_fd(fd_.get()) : 0;
  // Closes even after a failed sync, whose error then takes precedence.
  const int close_err = fd_.close();
  if (err == 0) err = close_err;
  if (err) raise_for_path(err, path_);
}

}  // namespace platform

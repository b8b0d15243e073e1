/*
 * Sends lines and raw bytes to one descriptor, chosen at construction: the target itself when it
 * is a device or FIFO, else the new file of a ReplaceFile. Lines gather in a buffer that is
 * emptied when the next one does not fit, before raw bytes, and in finish(), which must be called
 * for a replacement to take effect.
 */
#include "platform/replace_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/syscalls.h"

namespace platform {

bool ReplaceWriter::open_in_place(const std::string& target) {
  if (int err = open_in_place_unless_regular(target, in_place_)) raise_for_path(err, target);
  return static_cast<bool>(in_place_);
}

ReplaceWriter::ReplaceWriter(const std::string& target, int mode) : target_(target) {
  if (open_in_place(target)) return;
  if (int err = file_.open(target, mode)) raise_for_path(err, target);
}

ReplaceWriter::ReplaceWriter(const std::string& target, const std::string& like) : target_(target) {
  if (open_in_place(target)) return;
  if (int err = file_.open(target)) raise_for_path(err, target);
  struct stat st {};
  // When `like` cannot be examined, the new file keeps the attributes open() gave it.
  if (::stat(like.c_str(), &st) == 0) file_.keep_attributes_of(st);
}

void ReplaceWriter::flush() {
  // Read before the flush, because write_back_ needs the number of bytes that were waiting.
  const size_t used = buffer_.used();
  const int err = buffer_.flush(fd());
  if (err) raise_for_path(err, target_);
  if (!in_place_) write_back_.wrote(fd(), used);
}

void ReplaceWriter::write_line(std::string_view line) {
  if (fd() < 0) raise_errno(EBADF, target_);
  if (!buffer_.fits(line)) flush();
  if (int err = buffer_.add(fd(), line)) raise_for_path(err, target_);
}

void ReplaceWriter::write(std::string_view bytes) {
  if (fd() < 0) raise_errno(EBADF, target_);
  // Lines still buffered go first, so the output keeps the order of the calls.
  flush();
  if (int err = write_all(fd(), bytes)) raise_for_path(err, target_);
  if (!in_place_) write_back_.wrote(fd(), bytes.size());
}

void ReplaceWriter::finish() {
  if (fd() < 0) raise_errno(EBADF, target_);
  flush();
  if (in_place_) {
    if (int err = in_place_.close()) raise_for_path(err, target_);
    return;
  }
  if (int err = file_.commit()) raise_for_path(err, target_);
}

}  // namespace platform

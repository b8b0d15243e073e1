#include "platform/replace_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/syscalls.h"

namespace platform {

namespace {

constexpr off_t kWriteBackStep = 4 << 20;

}  // namespace

ReplaceWriter::ReplaceWriter(const std::string& target, int mode) : target_(target) {
  if (int err = file_.open(target, mode)) raise_for_path(err, target);
}

ReplaceWriter::ReplaceWriter(const std::string& target, const std::string& like) : target_(target) {
  if (int err = file_.open(target)) raise_for_path(err, target);
  struct stat st {};
  if (::stat(like.c_str(), &st) == 0) file_.keep_attributes_of(st);
}

void ReplaceWriter::flush() {
  const size_t used = buffer_.used();
  const int err = buffer_.flush(file_.fd());
  written_ += static_cast<off_t>(used);
  if (err) raise_for_path(err, target_);
  // Starts writing back what has piled up while the rest is still being
  // produced, so that the sync at the end has less to wait for. Only a hint:
  // the sync decides.
  if (written_ - written_back_ >= kWriteBackStep) {
    (void)::sync_file_range(file_.fd(), written_back_, written_ - written_back_, SYNC_FILE_RANGE_WRITE);
    written_back_ = written_;
  }
}

void ReplaceWriter::write_line(std::string_view line) {
  if (file_.fd() < 0) raise_errno(EBADF);
  if (!buffer_.fits(line)) flush();
  if (int err = buffer_.add(file_.fd(), line)) raise_for_path(err, target_);
}

void ReplaceWriter::write_bytes(std::string_view bytes) {
  if (file_.fd() < 0) raise_errno(EBADF);
  flush();
  if (int err = write_all(file_.fd(), bytes)) raise_for_path(err, target_);
  written_ += static_cast<off_t>(bytes.size());
}

void ReplaceWriter::commit() {
  if (file_.fd() < 0) raise_errno(EBADF);
  flush();
  if (int err = file_.commit()) raise_for_path(err, target_);
}

}  // namespace platform

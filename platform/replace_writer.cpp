#include "platform/replace_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/syscalls.h"

namespace platform {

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
  if (err) raise_for_path(err, target_);
  write_back_.wrote(file_.fd(), used);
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
  write_back_.wrote(file_.fd(), bytes.size());
}

void ReplaceWriter::commit() {
  if (file_.fd() < 0) raise_errno(EBADF);
  flush();
  if (int err = file_.commit()) raise_for_path(err, target_);
}

}  // namespace platform

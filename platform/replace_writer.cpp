#include "platform/replace_writer.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/syscalls.h"

namespace platform {

namespace {

constexpr off_t kWriteBackStep = 4 << 20;

}  // namespace

ReplaceWriter::ReplaceWriter(const std::string& target, int mode)
    : target_(target), directory_(directory_of(target)) {
  // An unnamed file in the target's directory: a crash while it is written
  // leaves nothing behind. It gets a name only when complete.
  Fd fd(::open(directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
  if (!fd && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // The file system has no unnamed files: a named one, removed again when
    // the rewrite does not complete.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = temporary_name(target);
      fd.reset(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (fd) {
        temp_path_ = name;
        break;
      }
      if (errno != EEXIST) break;
    }
  }
  if (!fd) raise_for_path(errno, target);
  if (mode >= 0) (void)::fchmod(fd.get(), static_cast<mode_t>(mode) & 07777);
  fd_ = std::move(fd);
}

ReplaceWriter::~ReplaceWriter() {
  fd_.reset();
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
}

void ReplaceWriter::flush() {
  const size_t used = buffer_.used();
  const int err = buffer_.flush(fd_.get());
  written_ += static_cast<off_t>(used);
  if (err) raise_for_path(err, target_);
  // Starts writing back what has piled up while the rest is still being
  // produced, so that the sync at the end has less to wait for. Only a hint:
  // the sync decides.
  if (written_ - written_back_ >= kWriteBackStep) {
    (void)::sync_file_range(fd_.get(), written_back_, written_ - written_back_, SYNC_FILE_RANGE_WRITE);
    written_back_ = written_;
  }
}

void ReplaceWriter::write_line(std::string_view line) {
  if (!fd_) raise_errno(EBADF);
  if (!buffer_.fits(line)) flush();
  if (int err = buffer_.add(fd_.get(), line)) raise_for_path(err, target_);
}

// Links the complete unnamed file under a temporary name beside the target.
void ReplaceWriter::give_name() {
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd_.get());
  int err = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporary_name(target_);
    if (::linkat(AT_FDCWD, proc_path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        ::linkat(fd_.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
      temp_path_ = name;
      return;
    }
    err = errno;
    if (err != EEXIST) break;
  }
  if (err != ENOENT && err != EPERM && err != EACCES) raise_for_path(err, target_);

  // Without /proc the unnamed file cannot be linked: copy it into a named one.
  std::string name;
  Fd fd;
  for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
    name = temporary_name(target_);
    fd.reset(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd && errno != EEXIST) break;
  }
  if (!fd) raise_for_path(errno, target_);
  temp_path_ = name;
  struct stat st {};
  if (::fstat(fd_.get(), &st) == 0) (void)::fchmod(fd.get(), st.st_mode & 07777);
  std::unique_ptr<char[]> chunk = std::make_unique<char[]>(kReadBuffer);
  off_t at = 0;
  for (;;) {
    size_t n = 0;
    if (int rerr = pread_all(fd_.get(), std::span<char>(chunk.get(), kReadBuffer), at, n)) raise_errno(rerr);
    if (n == 0) break;
    if (int werr = write_all(fd.get(), std::span<const char>(chunk.get(), n))) raise_for_path(werr, target_);
    at += static_cast<off_t>(n);
  }
  if (int serr = sync_fd(fd.get())) raise_for_path(serr, target_);
  fd_ = std::move(fd);
}

void ReplaceWriter::commit() {
  if (!fd_) raise_errno(EBADF);
  flush();
  if (int err = sync_fd(fd_.get())) raise_for_path(err, target_);
  if (temp_path_.empty()) give_name();
  if (int err = fd_.close()) raise_for_path(err, target_);
  if (::rename(temp_path_.c_str(), target_.c_str()) != 0) raise_for_path(errno, target_);
  temp_path_.clear();
  sync_directory_of(target_);
}

}  // namespace platform

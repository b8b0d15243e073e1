#include "platform/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/errors.h"
#include "platform/file_work.h"

namespace platform {

namespace {

constexpr size_t kReadBuffer = 1 << 17;
constexpr size_t kWriteBuffer = 1 << 16;
constexpr off_t kWriteBackStep = 4 << 20;
constexpr char kEndOfFile = 26;
// How far back from the end of a file an append looks for a byte 26.

// Closes a descriptor when the scope ends, unless released.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Writes all of data at the current position; 0 or the errno of the failure.
int write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int pwrite_all(int fd, const char* data, size_t size, off_t at) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<size_t>(n);
    at += n;
  }
  return 0;
}

// Reads exactly size bytes at `at`, fewer only at the end of the file;
// returns the count, or raises.
size_t pread_all(int fd, char* data, size_t size, off_t at) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::pread(fd, data + got, size - got, at + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      raise_errno(errno);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

// fsync, where the file system offers it: a device or pipe cannot be synced
// and needs not be.
int sync_fd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS) return 0;
    return errno;
  }
  return 0;
}

// Closes and reports a failure the close revealed (a late write error).
int close_fd(int fd) {
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A name nobody is likely to hold, for the new file of a rewrite.
std::string temporary_name(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  unsigned long mix = static_cast<unsigned long>(ts.tv_nsec) ^
                      (static_cast<unsigned long>(::getpid()) << 20) ^
                      (static_cast<unsigned long>(counter.fetch_add(1)) << 40);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%012lx.new", mix & 0xFFFFFFFFFFFFul);
  // The target's name with a suffix stays in the target's directory.
  return target + suffix;
}

// Adds the line and CR LF to a write buffer of kWriteBuffer bytes, writing the
// buffer out first when they do not fit; 0 or the errno of a failed write.
int buffer_line(int fd, char* buffer, size_t& used, std::string_view line) {
  const size_t need = line.size() + 2;
  if (used + need > kWriteBuffer) {
    int err = write_all(fd, buffer, used);
    used = 0;
    if (err) return err;
    if (need > kWriteBuffer) {
      if ((err = write_all(fd, line.data(), line.size()))) return err;
      return write_all(fd, "\r\n", 2);
    }
  }
  std::memcpy(buffer + used, line.data(), line.size());
  buffer[used + line.size()] = '\r';
  buffer[used + line.size() + 1] = '\n';
  used += need;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- reading

LineReader::LineReader(const std::string& path) : path_(path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) raise_for_path(errno, path);
  FdGuard guard(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) raise_errno(errno);
  if (S_ISDIR(st.st_mode)) raise_errno(EISDIR);
  mode_ = st.st_mode & 07777;
  buffer_ = std::make_unique<char[]>(kReadBuffer);
  fd_ = guard.release();
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

void LineReader::close() {
  if (fd_ < 0) return;
  int fd = std::exchange(fd_, -1);
  at_end_ = true;
  begin_ = end_ = 0;
  ::close(fd);  // nothing was written: a failing close loses nothing
}

bool LineReader::fill() {
  if (at_end_ || fd_ < 0) return false;
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.get(), kReadBuffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      raise_errno(errno);
    }
    if (n == 0) {
      at_end_ = true;
      return false;
    }
    begin_ = 0;
    end_ = static_cast<size_t>(n);
    if (const void* mark = std::memchr(buffer_.get(), kEndOfFile, end_)) {
      end_ = static_cast<size_t>(static_cast<const char*>(mark) - buffer_.get());
      at_end_ = true;
      return end_ > 0;
    }
    return true;
  }
}

bool LineReader::next_view(std::string_view& line) {
  carry_.clear();
  bool carried = false;  // the line began in an earlier buffer
  for (;;) {
    if (begin_ == end_ && !fill()) {
      if (!carried) return false;
      line = carry_;  // a last line without a line end
      return true;
    }
    const char* start = buffer_.get() + begin_;
    size_t available = end_ - begin_;
    if (const void* lf = std::memchr(start, '\n', available)) {
      size_t length = static_cast<size_t>(static_cast<const char*>(lf) - start);
      begin_ += length + 1;
      if (carried) {
        carry_.append(start, length);
        line = carry_;
      } else {
        line = std::string_view(start, length);
      }
      // The CR may have come at the end of the previous buffer.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      return true;
    }
    carry_.append(start, available);
    begin_ = end_;
    carried = true;
  }
}

bool LineReader::next(std::string& line) {
  std::string_view view;
  if (!next_view(view)) {
    line.clear();
    return false;
  }
  line.assign(view);
  return true;
}

// ---------------------------------------------------------------- appending

void append_line(const std::string& path, std::string_view line) {
  const FileWork work;
  bool created = false;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  for (int attempt = 0; fd < 0 && errno == ENOENT && attempt < 3; ++attempt) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      created = true;
    } else if (errno == EEXIST) {
      fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    }
  }
  if (fd < 0) raise_for_path(errno, path);
  FdGuard guard(fd);

  struct stat st {};
  if (::fstat(fd, &st) != 0) raise_errno(errno);
  if (S_ISDIR(st.st_mode)) raise_errno(EISDIR);

  std::string data;
  data.reserve(line.size() + 4);
  if (!S_ISREG(st.st_mode)) {
    // A device or pipe: nothing to look back at.
    data.append(line);
    data += "\r\n";
    if (int err = write_all(fd, data.data(), data.size())) raise_errno(err);
    if (int err = close_fd(guard.release())) raise_errno(err);
    return;
  }

  // Writing starts at the first byte 26 of the file, where the content every
  // reader sees ends, or else at the end. (The old rule looked for the mark in
  // the last 128 bytes only: a record written behind an earlier mark would
  // never be read, and the next purge would drop it.) The byte before the
  // writing position decides the mend.
  const off_t size = st.st_size;
  off_t position = 0;
  char before = '\n';
  {
    std::unique_ptr<char[]> chunk(new char[kReadBuffer]);
    for (;;) {
      const size_t want = static_cast<size_t>(std::min<off_t>(size - position, kReadBuffer));
      const size_t got = want ? pread_all(fd, chunk.get(), want, position) : 0;
      if (got == 0) break;
      if (const void* mark = std::memchr(chunk.get(), kEndOfFile, got)) {
        const size_t at = static_cast<size_t>(static_cast<const char*>(mark) - chunk.get());
        if (at > 0) before = chunk[at - 1];
        position += static_cast<off_t>(at);
        break;
      }
      before = chunk[got - 1];
      position += static_cast<off_t>(got);
    }
  }
  if (position > 0 && before != '\n') data += "\r\n";
  data.append(line);
  data += "\r\n";

  if (position < size && ::ftruncate(fd, position) != 0) raise_for_path(errno, path);
  if (int err = pwrite_all(fd, data.data(), data.size(), position)) {
    // No half record stays behind: the content is as before the call, and
    // a file this call created is gone again.
    if (created) {
      ::unlink(path.c_str());
    } else {
      (void)!::ftruncate(fd, position);
      (void)sync_fd(fd);
    }
    raise_for_path(err, path);
  }
  if (int err = sync_fd(fd)) raise_for_path(err, path);
  if (int err = close_fd(guard.release())) raise_for_path(err, path);
  if (created) sync_directory_of(path);
}

// ---------------------------------------------------------------- writing

LineWriter::LineWriter(const std::string& path) : path_(path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) raise_for_path(errno, path);
  FdGuard guard(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) raise_errno(errno);
  regular_ = S_ISREG(st.st_mode);
  buffer_ = std::make_unique<char[]>(kWriteBuffer);
  fd_ = guard.release();
}

LineWriter::~LineWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void LineWriter::flush() {
  int err = used_ ? write_all(fd_, buffer_.get(), used_) : 0;
  used_ = 0;
  if (err) {
    ::close(std::exchange(fd_, -1));
    raise_for_path(err, path_);
  }
}

void LineWriter::write_line(std::string_view line) {
  if (fd_ < 0) raise_errno(EBADF);
  if (int err = buffer_line(fd_, buffer_.get(), used_, line)) {
    ::close(std::exchange(fd_, -1));
    raise_for_path(err, path_);
  }
}

void LineWriter::close() {
  if (fd_ < 0) return;
  flush();
  int fd = std::exchange(fd_, -1);
  int err = regular_ ? sync_fd(fd) : 0;
  int close_err = close_fd(fd);
  if (err == 0) err = close_err;
  if (err) raise_for_path(err, path_);
}

// ---------------------------------------------------------------- rewriting

ReplaceWriter::ReplaceWriter(const std::string& target, int mode)
    : target_(target), directory_(directory_of(target)) {
  // An unnamed file in the target's directory: a crash while it is written
  // leaves nothing behind. It gets a name only when complete.
  int fd = ::open(directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // The file system has no unnamed files: a named one, removed again when
    // the rewrite does not complete.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = temporary_name(target);
      fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        temp_path_ = name;
        break;
      }
      if (errno != EEXIST) break;
    }
  }
  if (fd < 0) raise_for_path(errno, target);
  if (mode >= 0) (void)::fchmod(fd, static_cast<mode_t>(mode) & 07777);
  buffer_ = std::make_unique<char[]>(kWriteBuffer);
  fd_ = fd;
}

ReplaceWriter::~ReplaceWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
}

void ReplaceWriter::flush() {
  int err = used_ ? write_all(fd_, buffer_.get(), used_) : 0;
  written_ += static_cast<off_t>(used_);
  used_ = 0;
  if (err) raise_for_path(err, target_);
  // Starts writing back what has piled up while the rest is still being
  // produced, so that the sync at the end has less to wait for. Only a hint:
  // the sync decides.
  if (written_ - written_back_ >= kWriteBackStep) {
    (void)::sync_file_range(fd_, written_back_, written_ - written_back_, SYNC_FILE_RANGE_WRITE);
    written_back_ = written_;
  }
}

void ReplaceWriter::write_line(std::string_view line) {
  if (fd_ < 0) raise_errno(EBADF);
  if (used_ + line.size() + 2 > kWriteBuffer) flush();
  if (int err = buffer_line(fd_, buffer_.get(), used_, line)) raise_for_path(err, target_);
}

// Links the complete unnamed file under a temporary name beside the target.
void ReplaceWriter::give_name() {
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd_);
  int err = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporary_name(target_);
    if (::linkat(AT_FDCWD, proc_path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
      temp_path_ = name;
      return;
    }
    err = errno;
    if (err != EEXIST) break;
  }
  if (err != ENOENT && err != EPERM && err != EACCES) raise_for_path(err, target_);

  // Without /proc the unnamed file cannot be linked: copy it into a named one.
  std::string name;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    name = temporary_name(target_);
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) raise_for_path(errno, target_);
  temp_path_ = name;
  struct stat st {};
  if (::fstat(fd_, &st) == 0) (void)::fchmod(fd, st.st_mode & 07777);
  std::unique_ptr<char[]> chunk = std::make_unique<char[]>(kReadBuffer);
  off_t at = 0;
  for (;;) {
    size_t n = pread_all(fd_, chunk.get(), kReadBuffer, at);
    if (n == 0) break;
    if (int werr = write_all(fd, chunk.get(), n)) {
      ::close(fd);
      raise_for_path(werr, target_);
    }
    at += static_cast<off_t>(n);
  }
  if (int serr = sync_fd(fd)) {
    ::close(fd);
    raise_for_path(serr, target_);
  }
  ::close(std::exchange(fd_, fd));
}

void ReplaceWriter::commit() {
  if (fd_ < 0) raise_errno(EBADF);
  flush();
  if (int err = sync_fd(fd_)) raise_for_path(err, target_);
  if (temp_path_.empty()) give_name();
  if (int err = close_fd(std::exchange(fd_, -1))) raise_for_path(err, target_);
  if (::rename(temp_path_.c_str(), target_.c_str()) != 0) raise_for_path(errno, target_);
  temp_path_.clear();
  sync_directory_of(target_);
}

// ---------------------------------------------------------------- names

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void rename_file(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) raise_for_path(errno, from);
}

int rename_no_replace(const std::string& from, const std::string& to) noexcept {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) return err;
  // A file system without the refusing rename: a second name, which the
  // system never lets replace a file, then the first name goes.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) != 0) {
    err = errno;
    ::unlink(to.c_str());
    return err;
  }
  return 0;
}

void delete_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0) raise_for_path(errno, path);
}

void sync_directory_of(const std::string& path) {
  std::string dir = directory_of(path);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) raise_for_path(errno, path);
  int err = sync_fd(fd);
  ::close(fd);
  if (err) raise_for_path(err, path);
}

}  // namespace platform

#include "store/line_reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/line_buffer.h"
#include "platform/syscalls.h"
#include "store/end_of_file.h"
#include "store/regular_file.h"
#include "store/schedule_file.h"

namespace store {

LineReader::LineReader(const std::string& path) : path_(path) {
  // A FIFO or a device is refused before it is opened (opening one may act
  // on it); one that takes the file's place meanwhile is opened without
  // waiting and refused below instead of hanging until some writer comes.
  refuse_unless_regular(path);
  platform::Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) platform::raise_for_path(errno, path);
  take(std::move(fd));
}

LineReader::LineReader(const ScheduleFile& file) : path_(file.path()) {
  // A descriptor of its own; every read says where (pread), so readers of one
  // open file never move each other.
  platform::Fd fd(::fcntl(file.fd(), F_DUPFD_CLOEXEC, 0));
  if (!fd) platform::raise_errno(errno, path_);
  take(std::move(fd));
}

void LineReader::take(platform::Fd fd) {
  const struct stat st = refuse_unless_regular_fd(fd.get(), path_);
  (void)::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  mode_ = st.st_mode & 07777;
  size_at_open_ = st.st_size;
  buffer_ = std::make_unique<char[]>(platform::kReadBuffer);
  fd_ = std::move(fd);
}

void LineReader::close() {
  if (!fd_) return;
  at_end_ = true;
  begin_ = end_ = 0;
  (void)fd_.close();  // nothing was written: a failing close loses nothing
}

bool LineReader::fill() {
  if (at_end_ || !fd_) return false;
  size_t n = 0;
  if (int err = platform::pread_all(
          fd_.get(), std::span<char>(buffer_.get(), platform::kReadBuffer), read_so_far_, n))
    platform::raise_errno(err, path_);
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  begin_ = 0;
  end_ = n;
  read_so_far_ += static_cast<off_t>(n);
  if (const void* mark = std::memchr(buffer_.get(), kEndOfFile, end_)) {
    end_ = static_cast<size_t>(static_cast<const char*>(mark) - buffer_.get());
    end_mark_offset_ = read_so_far_ - static_cast<off_t>(n) + static_cast<off_t>(end_);
    tail_at_ = end_mark_offset_;
    at_end_ = true;
    return end_ > 0;
  }
  return true;
}

bool LineReader::next_view_across(std::string_view& line) {
  carry_.clear();
  bool carried = false;  // the line began in an earlier buffer
  for (;;) {
    if (begin_ == end_ && !fill()) {
      if (!carried) return false;
      // A last line without a line end; a CR that ends the content ends the
      // line as CR LF would (the sort reads it so too).
      if (carry_.back() == '\r') carry_.pop_back();
      line = carry_;
      line_ended_ = false;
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
      line_ended_ = true;
      return true;
    }
    carry_.append(start, available);
    begin_ = end_;
    carried = true;
  }
}

bool LineReader::next_lines(std::string_view& lines) {
  carry_.clear();
  for (;;) {
    if (begin_ == end_ && !fill()) {
      if (carry_.empty()) return false;
      lines = carry_;  // a last line without a line end
      return true;
    }
    const char* start = buffer_.get() + begin_;
    const size_t available = end_ - begin_;
    const void* lf =
        carry_.empty() ? ::memrchr(start, '\n', available) : std::memchr(start, '\n', available);
    if (lf != nullptr) {
      const size_t length = static_cast<size_t>(static_cast<const char*>(lf) - start) + 1;
      begin_ += length;
      if (carry_.empty()) {
        lines = std::string_view(start, length);
      } else {
        carry_.append(start, length);
        lines = carry_;
      }
      return true;
    }
    // A line that runs over the end of the buffer.
    carry_.append(start, available);
    begin_ = end_;
  }
}

bool LineReader::next_tail(std::string_view& chunk) {
  if (tail_at_ < 0 || !fd_) return false;
  begin_ = end_ = 0;  // the lines are all given: the buffer is free
  size_t got = 0;
  if (int err = platform::pread_all(
          fd_.get(), std::span<char>(buffer_.get(), platform::kReadBuffer), tail_at_, got))
    platform::raise_errno(err, path_);
  if (got == 0) {
    tail_at_ = -1;
    return false;
  }
  tail_at_ += static_cast<off_t>(got);
  chunk = std::string_view(buffer_.get(), got);
  return true;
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

}  // namespace store

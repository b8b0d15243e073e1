// Reading a text file line by line. Failures raise platform::Error with the
// file's path.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/fd.h"

namespace store {

class ScheduleFile;

// A text file opened for reading line by line. A line ends at LF; a CR right
// before the LF is not part of the line, nor is one that ends the content (a
// last line "...\r" before a byte 26 or the end of the file is read as if it
// had its LF); a byte 26 ends the content; a last line without a line end
// still counts. Every other byte passes through.
class LineReader {
 public:
  // Raises "File not found" (and the other open failures).
  explicit LineReader(const std::string& path);
  // Reads the schedule file opened once, from its start.
  explicit LineReader(const ScheduleFile& file);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its line end; false at the end of the content.
  bool next(std::string& line);
  // As next, without a copy: the view holds until the next call. In line
  // where the line lies whole in what was read, as it mostly does.
  bool next_view(std::string_view& line) {
    if (begin_ < end_) {
      const char* start = buffer_.get() + begin_;
      if (const void* lf = std::memchr(start, '\n', end_ - begin_)) {
        const auto length = static_cast<size_t>(static_cast<const char*>(lf) - start);
        begin_ += length + 1;
        line = std::string_view(start, length);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line_ended_ = true;
        return true;
      }
    }
    return next_view_across(line);
  }
  // Many lines at once, for a reader that walks them itself: the next whole
  // lines of the content with their line ends as they are in the file (CR LF
  // or LF), as many as one read brought; a line longer than that comes alone.
  // Only the last line of the content may lack its LF (a CR that ends the
  // content then ends it, as next_view reads it). False at the end of the
  // content. The view holds until the next call; line_ended() is not set.
  bool next_lines(std::string_view& lines);
  // What lies behind the end of the content: once next() has returned
  // false, the bytes from the first byte 26 to the end of the file, unchanged,
  // one chunk per call (the view holds until the next call); false when they
  // are all given, or when the file has no byte 26.
  bool next_tail(std::string_view& chunk);
  void close();
  // The permission bits of the open file (for a rewrite that keeps them).
  mode_t mode() const { return mode_; }
  // Whether an LF ended the line last returned (false for a last line
  // without a line end, or one cut short by a byte 26).
  bool line_ended() const { return line_ended_; }
  // Once the end of the content is reached: the file offset of the byte 26
  // that ended it, or -1 when the file itself ended.
  off_t end_mark_offset() const { return end_mark_offset_; }
  // The size of the file when it was opened.
  off_t size_at_open() const { return size_at_open_; }

 private:
  void take(platform::Fd fd);
  bool fill();
  // next_view for a line that runs over the end of what was read (or the
  // end of the content).
  bool next_view_across(std::string_view& line);

  platform::Fd fd_;
  std::string path_;
  mode_t mode_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::string carry_;    // a line that runs over the end of the buffer
  size_t begin_ = 0;     // first unread byte in buffer_
  size_t end_ = 0;       // one past the last valid byte
  bool at_end_ = false;  // nothing more will come from the file
  bool line_ended_ = false;
  off_t read_so_far_ = 0;  // file offset just after the buffer's bytes
  off_t end_mark_offset_ = -1;
  off_t size_at_open_ = 0;
  off_t tail_at_ = -1;  // where the next chunk behind the end mark starts
};

}  // namespace store

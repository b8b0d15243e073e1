// Reading a text file line by line. Failures raise platform::RuntimeError
// with the message of the fatal error report.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/fd.h"

namespace platform {

// A text file opened for reading line by line. A line ends at LF; a CR right
// before the LF is not part of the line; a byte 26 ends the content; a last
// line without a line end still counts. Every other byte passes through.
class LineReader {
 public:
  // Raises "File not found" (and the other open failures).
  explicit LineReader(const std::string& path);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its line end; false at the end of the content.
  bool next(std::string& line);
  // As next, without a copy: the view holds until the next call.
  bool next_view(std::string_view& line);
  void close();
  // The permission bits of the open file (for a rewrite that keeps them).
  mode_t mode() const { return mode_; }

 private:
  bool fill();

  Fd fd_;
  std::string path_;
  mode_t mode_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::string carry_;  // a line that runs over the end of the buffer
  size_t begin_ = 0;  // first unread byte in buffer_
  size_t end_ = 0;    // one past the last valid byte
  bool at_end_ = false;  // nothing more will come from the file
};

}  // namespace platform

// Writing a text file from the start, line by line.
#pragma once

#include <string>
#include <string_view>

#include "platform/fd.h"
#include "platform/line_buffer.h"

namespace platform {

// A file opened for writing: created, or emptied when it exists. Failures
// raise platform::RuntimeError.
class LineWriter {
 public:
  explicit LineWriter(const std::string& path);
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // The line followed by CR LF (buffered).
  void write_line(std::string_view line);
  // Writes what is buffered, syncs a regular file to disk and closes;
  // raises on any failure. A writer destroyed without close() drops what is
  // still buffered.
  void close();

 private:
  void flush();

  Fd fd_;
  bool regular_ = false;
  std::string path_;
  LineBuffer buffer_;
};

}  // namespace platform

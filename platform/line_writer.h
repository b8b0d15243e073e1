// Writing a text file from the start, line by line.
#pragma once

#include <string>
#include <string_view>

#include "platform/fd.h"
#include "platform/line_buffer.h"
#include "platform/write_back.h"

namespace platform {

// A file opened for writing: created, or emptied when it exists. A regular
// file's write-back starts every few megabytes as it is written, and close()
// syncs it. Failures raise platform::Error.
class LineWriter {
 public:
  explicit LineWriter(const std::string& path);
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // The line followed by CR LF (buffered).
  void write_line(std::string_view line);
  // Bytes as they are, no line end added, written at once.
  void write_bytes(std::string_view bytes);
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
  WriteBack write_back_;  // for a regular file
};

}  // namespace platform

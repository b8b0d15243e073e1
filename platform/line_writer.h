// Writing a text file from the start, line by line.
#pragma once

#include <string>
#include <string_view>

#include "platform/fd.h"
#include "platform/line_buffer.h"
#include "platform/sink.h"
#include "platform/write_back.h"

namespace platform {

// A file opened for writing: created, or emptied when it exists. A regular
// file's write-back starts every few megabytes as it is written, and
// finish() syncs it. Failures raise platform::Error.
class LineWriter final : public Sink {
 public:
  explicit LineWriter(const std::string& path);
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // The line followed by CR LF (buffered).
  void write_line(std::string_view line) override;
  // Bytes as they are, no line end added, written at once.
  void write(std::string_view bytes) override;
  // Writes what is buffered, syncs a regular file to disk and closes;
  // raises on any failure; a second call does nothing. A writer destroyed
  // without finish() drops what is still buffered.
  void finish() override;

 private:
  void flush();

  Fd fd_;
  bool regular_ = false;
  std::string path_;
  LineBuffer buffer_;
  WriteBack write_back_;  // for a regular file
};

}  // namespace platform

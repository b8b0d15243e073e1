// The crash-safe rewrite of a file, used by every rewrite of both programs.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/line_buffer.h"
#include "platform/replace_file.h"
#include "platform/sink.h"
#include "platform/write_back.h"

namespace platform {

// A crash-safe rewrite of a file, line by line, through a ReplaceFile: the
// lines go to a new file in the same directory, and finish() syncs it and
// puts it in place of the target in one rename, then syncs the directory.
// Until finish() the target is untouched; a writer destroyed without
// finish() leaves nothing behind. Failures raise platform::Error.
//
// A target that is a device or a FIFO (/dev/null, a pipe a reader waits on)
// is no file to replace: the lines are written into it as they come, and it
// stays what it is. A directory fails with "Path/File access error".
class ReplaceWriter final : public Sink {
 public:
  // The new file gets the permission bits `mode`; with a negative mode, those
  // a newly created file gets (0666 less the umask).
  // Through a symbolic link, the file it leads to is replaced and the link
  // stays; the new file keeps the owner, group and bits of the file it
  // replaces (ReplaceFile).
  explicit ReplaceWriter(const std::string& target, int mode = -1);
  // The new file takes the owner, group and permission bits of the file
  // `like` instead (the purge's OLD.DAT, which holds the schedule while the
  // target is missing).
  ReplaceWriter(const std::string& target, const std::string& like);
  ReplaceWriter(const ReplaceWriter&) = delete;
  ReplaceWriter& operator=(const ReplaceWriter&) = delete;

  // The line followed by CR LF (buffered).
  void write_line(std::string_view line) override;
  // Bytes as they are, no line end added, written at once.
  void write(std::string_view bytes) override;
  void finish() override;

 private:
  void flush();
  // Opens the target for writing in place when it is a device or a FIFO.
  bool open_in_place(const std::string& target);
  int fd() const { return in_place_ ? in_place_.get() : file_.fd(); }

  ReplaceFile file_;
  Fd in_place_;  // the device or FIFO written in place
  std::string target_;
  LineBuffer buffer_;
  WriteBack write_back_;
};

}  // namespace platform

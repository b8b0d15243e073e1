// The schedule as the programs that only read it find it: the report, the
// export, check, clashes and next take no lock, so a purge may run meanwhile.
#pragma once

#include <string>

#include "platform/fd.h"

namespace store {

// The purge's old file, "OLD.DAT", beside the schedule file.
std::string old_file_beside(const std::string& schedule_file);

// The schedule file opened once for reading. While a purge runs between its
// two renames the schedule file is missing and the old file beside it holds
// the whole schedule as it was before the purge: that one is opened then. A
// store::LineReader made from it reads that same open file from its start,
// so a reader that goes through the schedule twice reads one schedule.
class ScheduleFile {
 public:
  // A write of the schedule that a kill cut off is carried back first when
  // no program writes it (settle_for_reading). Raises as store::LineReader
  // does: "File not found" when neither file is
  // there, "Path/File access error" for a FIFO, a device or a socket.
  explicit ScheduleFile(const std::string& schedule_path);
  ScheduleFile(ScheduleFile&&) = default;
  ScheduleFile& operator=(ScheduleFile&&) = default;

  // The schedule file's name (for messages, also when the old file is read).
  const std::string& path() const { return path_; }
  int fd() const { return fd_.get(); }

 private:
  std::string path_;
  platform::Fd fd_;
};

}  // namespace store

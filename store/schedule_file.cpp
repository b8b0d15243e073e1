#include "store/schedule_file.h"

#include <cerrno>
#include <fcntl.h>

#include "platform/errors.h"
#include "platform/paths.h"
#include "store/regular_file.h"
#include "store/rollback.h"

namespace store {

std::string old_file_beside(const std::string& schedule_file) {
  const auto slash = schedule_file.rfind('/');
  return slash == std::string::npos ? "OLD.DAT" : schedule_file.substr(0, slash + 1) + "OLD.DAT";
}

namespace {

// Opens a file for reading that is a regular one; -1 with errno set when it
// cannot be opened. A FIFO or a device is refused before it is opened.
int open_regular(const std::string& path) {
  refuse_unless_regular(path);
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

ScheduleFile::ScheduleFile(const std::string& schedule_path) : path_(schedule_path) {
  // An append a kill cut off is put back first when nobody writes.
  settle_for_reading(schedule_path);
  const std::string old = old_file_beside(schedule_path);
  // A purge may finish between the two tries (its new file in place, the
  // old one gone): then the schedule file is there at the next round.
  for (int round = 0; round < 10; ++round) {
    fd_.reset(open_regular(path_));
    if (fd_) return;
    if (errno != ENOENT) platform::raise_for_path(errno, path_);
    fd_.reset(open_regular(old));
    if (fd_) return;
    if (!platform::file_exists(path_) && !platform::file_exists(old)) break;
  }
  platform::raise_for_path(ENOENT, path_);
}

}  // namespace store

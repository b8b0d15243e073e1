// Write-back started as a file is written: every few megabytes the system is
// asked to start writing what has piled up, so that the sync at the end has
// little left to wait for and the disk works while the rest is produced.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace platform {

class WriteBack {
 public:
  // bytes more were handed to the system for fd (a regular file). Only a
  // hint: the sync at the end decides, and a failure here is not one.
  void wrote(int fd, size_t bytes);

 private:
  off_t written_ = 0;  // bytes handed to the system
  off_t started_ = 0;  // of those, bytes whose write-back has been started
};

}  // namespace platform

// `-f -`: the schedule read from standard input (`git show HEAD:SCHEDULE.DAT
// | reelregs check -f -`). The subcommands read the schedule as a file (the
// export reads it twice, check looks behind its end mark), so the bytes are
// first copied into an unnamed file in memory, which every reader then opens
// by a name of its own.
#pragma once

#include <string>

#include "platform/fd.h"

namespace cli {

// What messages call the schedule read from standard input.
inline constexpr const char* kStandardInputName = "standard input";

class SpooledInput {
 public:
  // Copies standard input to its end; a failure throws a FileError on
  // "standard input".
  SpooledInput();
  // The name that opens the copy while this object lives.
  const std::string& path() const { return path_; }

 private:
  platform::Fd copy_;
  std::string path_;
};

}  // namespace cli

// A pseudo-terminal for one command: this program keeps the master side and
// reads what the command writes from it; the command gets the slave side,
// named by its path, as its own terminal. This program holds the slave open
// too, until it lets go of it: keys the command has not read can be taken
// back from it.
#pragma once

#include <string>
#include <termios.h>

#include "platform/fd.h"

namespace platform {

class PseudoTerminal {
 public:
  // Opens a new pair whose window is rows x cols, in `modes` (nullptr: the
  // system's defaults) less the echo; the master is non-blocking and closed
  // on exec. 0 or the errno of the failure.
  [[nodiscard]] int open(int rows, int cols, const termios* modes);

  const std::string& slave_path() const { return slave_path_; }
  // Hands the two sides over; the pair lasts as long as the master.
  Fd take_master() { return std::move(master_); }
  Fd take_slave() { return std::move(slave_); }

 private:
  Fd master_;
  Fd slave_;
  std::string slave_path_;
};

// Sets the window size of a pseudo-terminal through either side; when it
// changes, the system signals SIGWINCH to the terminal's foreground process
// group. 0 or the errno of the failure.
[[nodiscard]] int set_window_size(int fd, int rows, int cols);

}  // namespace platform

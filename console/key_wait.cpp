#include "console/key_wait.h"

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "console/signals.h"
#include "platform/terminal_modes.h"

namespace console {

void wait_for_any_key(int in_fd) {
  // Keys typed before the question are not its answer.
  ::tcflush(in_fd, TCIFLUSH);
  platform::TerminalModes modes(in_fd);
  if (modes.saved()) {
    signals::restore_modes_on_ending(in_fd, modes.original());
    // Any key answers: no line editing, no echo, no signals, no flow control.
    modes.set(platform::single_key_modes(modes.original(), IXON));
  }
  pollfd p{in_fd, POLLIN, 0};
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
  char key[16];
  (void)!::read(in_fd, key, sizeof key);
  modes.end();
}

}  // namespace console

#include "platform/pseudo_terminal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

int set_window_size(int fd, int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  return ::ioctl(fd, TIOCSWINSZ, &ws) == 0 ? 0 : errno;
}

int PseudoTerminal::open(int rows, int cols, const termios* modes) {
  Fd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master) return errno;
  if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) return errno;
  char name[128];
  if (int err = ::ptsname_r(master.get(), name, sizeof name); err != 0) return err;
  // The window size and modes are set through the slave before the command
  // starts, so that its first look at them sees the right ones; it is not
  // the controlling terminal of this program (O_NOCTTY).
  Fd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave) return errno;
  if (int err = set_window_size(slave.get(), rows, cols); err != 0) return err;
  termios set{};
  if (modes != nullptr) {
    set = *modes;
  } else if (::tcgetattr(slave.get(), &set) != 0) {
    return errno;
  }
  // Keys typed while the command does not read them wait unseen; a command
  // that wants them echoed turns the echo on itself.
  set.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  if (::tcsetattr(slave.get(), TCSANOW, &set) != 0) return errno;
  const int flags = ::fcntl(master.get(), F_GETFL);
  if (flags < 0 || ::fcntl(master.get(), F_SETFL, flags | O_NONBLOCK) != 0) return errno;
  master_ = std::move(master);
  slave_ = std::move(slave);
  slave_path_ = name;
  return 0;
}

}  // namespace platform

/*
 * Derives key-at-a-time modes from a copy, and holds a terminal's saved modes, where fd_ at -1
 * means none are saved.
 */
#include "platform/terminal_modes.h"

namespace platform {

termios single_key_modes(const termios& cooked, tcflag_t input_off, tcflag_t local_off) {
  termios modes = cooked;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | local_off);
  modes.c_iflag &= ~input_off;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

bool TerminalModes::save(int fd) {
  fd_ = -1;
  if (::tcgetattr(fd, &original_) != 0) {
    original_ = termios{};
    return false;
  }
  fd_ = fd;
  return true;
}

void TerminalModes::set(const termios& modes) const {
  if (fd_ >= 0) ::tcsetattr(fd_, TCSANOW, &modes);
}

void TerminalModes::end() {
  // Must come before fd_ is cleared, as set() does nothing at -1.
  restore();
  fd_ = -1;
}

}  // namespace platform

// A terminal's modes, saved and put back: the one termios recipe of the tree.
#pragma once

#include <termios.h>

namespace platform {

// Keys one at a time from `cooked`: no line editing, no echo and no
// keyboard signals (ICANON, ECHO, ISIG off), each read returns as soon as one
// byte is there (VMIN 1, VTIME 0); the input flags `input_off` and the local
// flags `local_off` go off as well.
termios single_key_modes(const termios& cooked, tcflag_t input_off, tcflag_t local_off = 0);

// Saves the modes of a terminal and puts them back when it goes (or at
// end()). On a descriptor that is no terminal it saves nothing and every
// call does nothing.
class TerminalModes {
 public:
  TerminalModes() = default;
  explicit TerminalModes(int fd) { save(fd); }
  ~TerminalModes() { end(); }
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  // Saves fd's modes; false when fd is no terminal.
  bool save(int fd);
  bool saved() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The modes found when saving.
  const termios& original() const { return original_; }
  // Sets other modes (made from original()) until the next set or restore.
  void set(const termios& modes) const;
  // Puts the saved modes back; they stay saved.
  void restore() const { set(original_); }
  // Puts them back and forgets them: nothing more is restored.
  void end();

 private:
  int fd_ = -1;
  termios original_{};
};

}  // namespace platform

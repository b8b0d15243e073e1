// What the real terminal's backend keeps: shared by its key wait
// (terminal.cpp) and the commands it hosts (command_host.cpp), nothing else.
#pragma once

#include <string>
#include <string_view>
#include <termios.h>

#include "console/key_decoder.h"
#include "console/presenter.h"
#include "console/terminal.h"
#include "platform/terminal_modes.h"

namespace console {

// The monotonic clock in milliseconds, which times the key decoder.
long long monotonic_ms();

struct TerminalBackend::Impl {
  int in_fd;
  int out_fd;
  bool in_tty;
  bool out_tty;
  platform::TerminalModes modes;  // the terminal's own, put back on every way out
  termios raw{};
  bool active = false;  // started and not yet restored
  bool input_ended = false;
  // Whether the program may stop: job control, and a shell that can bring
  // it back (it does not lead its own session).
  bool can_stop = false;
  int suspend_key = -1;  // the terminal's suspend character, when it stops us
  long long written = 0;
  Presenter presenter;
  KeyDecoder decoder{escape_delay_from_env()};
  Screen* screen = nullptr;  // the model last presented, for repaints

  Impl(int in, int out);

  // The whole of data; false when the output is gone.
  bool write_all(std::string_view data);
  // Rows and columns of the output terminal; 0 when unknown.
  bool size(int& rows, int& cols) const;
  // Sends what changed in the screen; throws InputEnded when the output is
  // gone.
  void present(Screen& s);
  // Resizes and continuing after a stop, noted by the handlers: the screen
  // drawn again whole. True when the program has just continued.
  bool handle_signals();
  void end_input();
};

}  // namespace console

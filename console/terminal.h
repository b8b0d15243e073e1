// The real terminal: raw mode, the presenter that sends the cell model as a
// diff, key reading through the decoder, the commands hosted on the console
// (command_host.cpp), and the restore on every way out.
#pragma once

#include <memory>

#include "console/console.h"

namespace console {

class TerminalBackend : public Backend {
 public:
  // in_fd and out_fd are usually 0 and 1. Either may be redirected.
  TerminalBackend(int in_fd, int out_fd);
  ~TerminalBackend() override;

  // Checks the size (when output is a terminal), enters raw mode and the
  // alternate screen, and installs the signal handlers. Returns false, having
  // written a one-line message, when the terminal is smaller than 80x24.
  bool start();
  // The fixed restore: modes, cursor, colours, autowrap, alternate screen left.
  // Safe to call more than once.
  void restore();

  void present(Screen& screen) override;
  void beep() override;
  std::optional<std::string> read_key(int timeout_ms) override;
  int host(Screen& screen, const CommandStart& start) override;

  // Bytes written to the output so far (for benchmarks).
  long long bytes_written() const;

  bool input_is_terminal() const;
  bool output_is_terminal() const;

  // What it keeps (console/terminal_state.h).
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace console

// The console: the one seam between the screens and the terminal. Screens draw
// into the cell model and read keys through here; a backend makes a real
// terminal (or a test's memory) show the model and deliver keys.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "platform/run_command.h"

namespace console {

// The input has ended (a closed terminal or the end of redirected input):
// the program ends as on a hang-up.
struct InputEnded {};

// Starts a command on a pseudo-terminal of the console's size given and
// hands back its master side.
using CommandStart = std::function<platform::StartedCommand(const platform::CommandConsole&)>;

class Backend {
 public:
  virtual ~Backend() = default;
  // Make the output show the model, sending only what changed, and any bells
  // queued since the last present; then mark the model presented.
  virtual void present(Screen& screen) = 0;
  // Queue one bell; it goes out with the next present.
  virtual void beep() = 0;
  // Wait for the next key: one CP437 character, or for an extended key code 0
  // followed by the PC scan code. timeout_ms < 0 waits without end; nullopt
  // when the time ran out. Throws InputEnded when the input ends.
  virtual std::optional<std::string> read_key(int timeout_ms) = 0;
  // Runs a command on a console of its own that is part of the screen: what
  // it writes becomes cells of the screen, the keys typed go to it, and the
  // screen is shown while it runs. It starts where the screen leaves room
  // (see command_place). Returns its exit status.
  virtual int host(Screen& screen, const CommandStart& start) = 0;
};

class Console {
 public:
  explicit Console(Backend& backend) : backend_(backend) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Backend& backend() { return backend_; }

  void clear() { screen_.clear(); }
  void set_colour(int fg, int bg) { screen_.set_colour(fg, bg); }
  void cursor_to(int row, int col, CursorVisibility vis = CursorVisibility::Keep) {
    screen_.cursor_to(row, col, vis);
  }
  void write(std::string_view text) { screen_.write(text); }
  void write_line(std::string_view text) { screen_.write_line(text); }
  void beep() { backend_.beep(); }

  // Send what is drawn so far (before file work that follows a notice).
  void flush() { backend_.present(screen_); }
  // Present, then wait for a key without end.
  std::string wait_key();
  // Present, then wait for a key at most timeout_ms.
  std::optional<std::string> wait_key_for(int timeout_ms);

  // Runs a command on the console (Backend::host); returns its exit status.
  int host(const CommandStart& start) { return backend_.host(screen_, start); }

 private:
  Backend& backend_;
  Screen screen_;
};

}  // namespace console

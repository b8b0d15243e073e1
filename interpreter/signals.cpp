/*
 * When an ending signal arrives, cleans up, then raises it again under its default action, so the
 * process still dies of that signal. The remember and forget calls leave the handler its terminal
 * and child in globals.
 */
#include "interpreter/signals.h"

#include <csignal>
#include <cstring>
#include <termios.h>

#include "platform/ending_signals.h"
#include "platform/replace_file.h"

namespace interpreter {
namespace {

// What the signal handlers need, kept in plain storage.
int g_tty_fd = -1;
struct termios g_tty_modes;
volatile sig_atomic_t g_have_tty = 0;
volatile sig_atomic_t g_child = 0;

void on_ending_signal(int sig) {
  platform::remove_pending_temporaries();
  if (g_have_tty) ::tcsetattr(g_tty_fd, TCSANOW, &g_tty_modes);
  // The test for 0 matters: kill with pid 0 would signal the interpreter's own process group.
  if (g_child > 0 && (sig == SIGTERM || sig == SIGHUP)) ::kill(static_cast<pid_t>(g_child), sig);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void install_signal_handlers() {
  platform::handle_ending_signals(on_ending_signal);
  ::signal(SIGPIPE, SIG_IGN);
}

void remember_terminal(int fd, const void* saved_modes) {
  // Held off on this thread, the handler cannot find the modes half copied.
  const platform::EndingSignalsBlocked blocked;
  g_tty_fd = fd;
  std::memcpy(&g_tty_modes, saved_modes, sizeof g_tty_modes);
  g_have_tty = 1;
}

void remember_child(int pid) { g_child = pid; }

void forget_child() { g_child = 0; }

void forget_terminal() {
  const platform::EndingSignalsBlocked blocked;
  g_have_tty = 0;
  g_tty_fd = -1;
}

}  // namespace interpreter

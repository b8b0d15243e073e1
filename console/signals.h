// The signal handlers of the terminal: every way out puts the terminal back.
// Ending signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT) are passed on to a running
// command, the terminal is restored and the program ends by the same signal.
// Crash signals restore and then take their previous action. SIGTSTP stops a
// running command's process group, restores and stops; SIGCONT, SIGWINCH and
// SIGCHLD are noted for the key wait and the command's host, which wake
// through a pipe. Everything a handler uses is prepared before it can run.
#pragma once

#include <sys/types.h>
#include <termios.h>

namespace console::signals {

// What the handlers ask of the program around them; programs/reelregs_main.cpp wires these
// to the platform. Both are called inside a signal handler and must be
// async-signal-safe. A hook left empty does nothing.
struct Hooks {
  // An ending signal arrived: true when the program defers it (work on the
  // files is under way, which delivers it again once the files are whole).
  bool (*defer_ending)(int sig) = nullptr;
  // The command running on the console, which gets an ending signal first
  // and stops with the program; 0 when none runs. It leads its own process
  // group.
  pid_t (*running_command)() = nullptr;
};
void set_hooks(const Hooks& hooks);

// Installs the handlers. out_fd receives the restore sequence; tty_fd (or -1
// when input is no terminal) gets the saved modes back.
void install(int out_fd, int tty_fd, const termios& saved);
// Puts the previous handlers back and closes the wake pipe.
void uninstall();

// Whether the program runs under job control: SIGTSTP was not ignored when
// the handlers were installed.
bool job_control();
// Stops the program as SIGTSTP does (the terminal given back, a running
// command stopped with it; on SIGCONT take_continue is true). Does nothing
// without job control.
void suspend();

// The read end of the pipe a handler writes to; -1 when not installed.
int wake_fd();
// Empties the wake pipe.
void drain();
// Whether the terminal was resized, or the program continued after a stop,
// since the last call.
bool take_resize();
bool take_continue();
// Whether a child has ended or stopped since the last call.
bool take_child();

// For a wait on a terminal in modes of its own after install() is undone
// (the fatal error report's key): SIGTERM, SIGHUP and SIGQUIT put the saved
// modes of tty_fd back and end the program by the same signal.
void restore_modes_on_ending(int tty_fd, const termios& saved);

}  // namespace console::signals

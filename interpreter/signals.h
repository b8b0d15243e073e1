// The signal dispositions of the interpreter: an ending signal removes an
// unfinished new file, puts a terminal back in its modes and is passed on to
// a program the interpreter waits for.
#pragma once

namespace interpreter {

void install_signal_handlers();

// A program the interpreter waits for (the editor): an ending signal is
// passed on to it.
void remember_child(int pid);
void forget_child();

// The terminal a pager has switched to raw mode, for the signal handlers.
void remember_terminal(int fd, const void* saved_modes);
void forget_terminal();

}  // namespace interpreter

// Starting the command interpreter: COMSPEC when it is set, otherwise reelcmd
// beside the running program, with the arguments "/C" and the command line,
// on a pseudo-terminal of its own that this program hosts.
#pragma once

#include <string>
#include <sys/types.h>
#include <termios.h>

#include "platform/fd.h"

namespace platform {

// The console a command gets: the size of its terminal, and the terminal's
// modes (nullptr: the system's defaults), less the echo.
struct CommandConsole {
  int rows = 25;
  int cols = 80;
  const termios* modes = nullptr;
};

// A command running on its own pseudo-terminal, whose master side this
// program holds (non-blocking): what the command writes comes out of it, and
// what is written to it reaches the command as typed keys. The program holds
// the slave side as well (see PseudoTerminal); the master reports the end of
// the command's output (EIO) only once it is closed.
struct StartedCommand {
  pid_t pid = 0;
  Fd master;
  Fd slave;
};

// Starts one command line on a new pseudo-terminal of the console's size. The
// command leads a session of its own on it, with TERM naming the terminal the
// host emulates and LINES and COLUMNS the console's size. Raises "Illegal
// function call" for a line over 124 characters, a terminal that cannot be
// opened or an interpreter that cannot be started ("Out of memory" when
// memory is short). running_child() names it until command_ended().
StartedCommand start_command(const std::string& line, const CommandConsole& console);
void command_ended();

// The status a command's wait status stands for: its exit status, or 128
// plus the number of the signal that ended it.
int command_status(int wait_status);

// The interpreter started by start_command while it runs, else 0 (read by the
// signal handlers, which pass an ending signal on to it). It leads its own
// process group.
pid_t running_child();

}  // namespace platform

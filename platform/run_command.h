// Starting the command interpreter: COMSPEC when it is set, otherwise reelcmd
// beside the running program, with the arguments "/C" and the command line.
#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

// Runs one command line and waits until it has ended; returns its exit
// status, or 128 plus the number of the signal that ended it. Raises "Illegal
// function call" for a line over 124 characters or an interpreter that cannot
// be started ("Out of memory" when memory is short).
int run_command(const std::string& line);

// The interpreter started by run_command while it runs, else 0 (read by the
// signal handlers, which pass an ending signal on to it).
pid_t running_child();

}  // namespace platform

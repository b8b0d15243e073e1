// reelregs-interchange: `reelregs export` and `reelregs import`, run by
// reelregs in its own place once it has read their command line.
#include <sys/prctl.h>

#include "cli/cli.h"
#include "cli/interchange_commands.h"

int main(int argc, char** argv) {
  // The process is still `reelregs export` to the user, and to whoever looks
  // at it: to ps, and to a program refused the schedule's lock, which names
  // the holder by it.
  (void)::prctl(PR_SET_NAME, "reelregs", 0, 0, 0);
  return cli::run_program(cli::interchange_program(), argc, argv);
}

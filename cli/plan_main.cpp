// reelregs-plan: `reelregs plan`, run by reelregs in its own place once it
// has read the command line.
#include <sys/prctl.h>

#include "cli/cli.h"
#include "cli/plan_commands.h"

int main(int argc, char** argv) {
  // The process is still `reelregs plan` to the user, and to whoever looks
  // at it: to ps, and to a program refused the schedule's lock (--apply
  // holds it), which names the holder by it.
  (void)::prctl(PR_SET_NAME, "reelregs", 0, 0, 0);
  return cli::run_program(cli::plan_program(), argc, argv);
}

// reelregs-plan: `reelregs plan`, run by reelregs in its own place once it
// has read the command line (plan --apply holds the schedule's lock under
// the name reelregs, cli/helper_program.h).
#include "cli/helper_program.h"
#include "plan_program/plan_program.h"

int main(int argc, char** argv) { return cli::helper_main(cli::plan_program(), argc, argv); }

// reelregs-interchange: `reelregs export` and `reelregs import`, run by
// reelregs in its own place once it has read their command line.
#include "cli/helper_program.h"
#include "interchange_program/interchange_program.h"

int main(int argc, char** argv) { return cli::helper_main(cli::interchange_program(), argc, argv); }

// The program reelregs-interchange: the work of `reelregs export` and
// `reelregs import`, which alone need libical (and the ICU it brings) and
// expat. reelregs parses and checks their command lines and answers their
// help, then runs this program in its own place with the same arguments
// (cli/helper_program.h), so that every other start of reelregs (the
// full-screen program, report, check, clashes) loads none of them.
#pragma once

#include "cli/helper_program.h"
#include "cli/option_table.h"

namespace cli {

// The subcommands with their work: the same names, options and help as
// reelregs' own.
extern const CommandInfo export_work;
extern const CommandInfo import_work;

// export and import, under the name reelregs (its messages and help read as
// reelregs' own).
const Program& interchange_program();

}  // namespace cli

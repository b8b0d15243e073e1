// The command line of reelcmd, the command interpreter, as an option table
// (cli/option_table.h): `reelcmd /C COMMAND-LINE`, `reelcmd --help`. reelcmd
// reads its two forms itself (programs/reelcmd_main.cpp) and links nothing
// of cli; the table makes its shell completions, as reelregs' tables make
// reelregs'.
#pragma once

#include "cli/option_table.h"

namespace cli {

const Program& reelcmd_program();

}  // namespace cli

// The command-line tools: `reelregs SUBCOMMAND [OPTIONS]`, `reelregs --help`,
// `reelregs --version`. Entered from the program's main() when it is given
// arguments, before anything touches the terminal.
#pragma once

namespace cli {

struct Program;

// Parses the arguments, runs the subcommand and returns the exit status:
// 0 done (check: clean; clashes: none), 1 problems or clashes found,
// 2 a usage error or a file error.
int run(int argc, char** argv);

// The same for any program made of subcommands (cli/option_table.h).
int run_program(const Program& program, int argc, char** argv);

}  // namespace cli

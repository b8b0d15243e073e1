// reelcmd: the command interpreter the program hands its command lines to,
// started as `reelcmd /C <command line>`.
#include <cstdio>
#include <string>
#include <string_view>

#include "interpreter/io.h"
#include "interpreter/run_line.h"
#include "version.h"

namespace {

// `reelcmd --help`, on standard output; docs/reelcmd.1 says the same at length.
constexpr const char kHelp[] =
    "Usage: reelcmd /C COMMAND-LINE\n"
    "       reelcmd --help\n"
    "       reelcmd --version\n"
    "\n"
    "Runs one command line of Reel Register's command interpreter and ends with its\n"
    "status: 0 when the command worked. The commands, in any letter case:\n"
    "  TYPE FILE        the file on standard output, up to a byte 26\n"
    "  MORE             standard input one screenful at a time (Space a page,\n"
    "                   Enter a line, Q the end)\n"
    "  SORT [/R] [/+N]  the lines of standard input in order (/R reversed, /+N\n"
    "                   compared from column N)\n"
    "  ED FILE          the file in $VISUAL, else $EDITOR (with neither set,\n"
    "                   editor, else vi)\n"
    "joined by | (each stage's output the next one's input), with <FILE, >FILE\n"
    "(a new file that replaces FILE only when the command worked) and >>FILE.\n"
    "Messages go to standard error.\n";

}  // namespace

// The return value becomes the process's exit status, which command_status() reads on the side
// that started it. The options count only when they stand alone: `reelcmd --help x` has argc 3 and
// ends in the usage message with status 1.
int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    // fputs may only fill stdio's buffer, so the flush is what brings out a failed write, such as
    // a full disk, in time for the status.
    const bool written = std::fputs(kHelp, stdout) >= 0 && std::fflush(stdout) == 0;
    return written ? 0 : 1;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    const std::string version = std::string("reelcmd ") + reel::kVersion + "\n";
    const bool written = std::fputs(version.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    return written ? 0 : 1;
  }
  // The count is tested first, so argv[1] is not read when it is missing. An empty command line
  // still passes, as argv[2] is then an empty string.
  if (argc < 3 || (std::string_view(argv[1]) != "/C" && std::string_view(argv[1]) != "/c")) {
    interpreter::report("Usage: reelcmd /C command-line (reelcmd --help for more)");
    return 1;
  }
  // The line is normally one argument; words given separately are joined.
  std::string line = argv[2];
  // start_command() passes the line whole, so argc is 3 and nothing is added; `/C SORT /R` typed
  // in a shell gives "SORT /R".
  for (int i = 3; i < argc; ++i) {
    line += ' ';
    line += argv[i];
  }
  interpreter::install_signal_handlers();
  return interpreter::run_line(line);
}

// reelcmd: the command interpreter the program hands its command lines to,
// started as `reelcmd /C <command line>`.
#include <string>
#include <string_view>

#include "interpreter/io.h"
#include "interpreter/run_line.h"

int main(int argc, char** argv) {
  if (argc < 3 || (std::string_view(argv[1]) != "/C" && std::string_view(argv[1]) != "/c")) {
    interpreter::report("Usage: reelcmd /C command-line");
    return 1;
  }
  // The line is normally one argument; words given separately are joined.
  std::string line = argv[2];
  for (int i = 3; i < argc; ++i) {
    line += ' ';
    line += argv[i];
  }
  interpreter::install_signal_handlers();
  return interpreter::run_line(line);
}

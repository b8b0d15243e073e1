#include "cli/help.h"

#include "cli/command.h"

namespace cli {

std::string help_text() {
  std::string text = "Usage: reelregs\n";
  for (const CommandInfo& info : commands()) {
    text += "       reelregs ";
    text += info.name;
    text += ' ';
    text += info.usage;
    text += '\n';
  }
  text +=
      "       reelregs --help\n"
      "       reelregs --version\n"
      "\n"
      "With no arguments, the full-screen program. With a subcommand, a tool on the\n"
      "schedule file; only import changes it, and only by adding lines at its end:\n";
  for (const CommandInfo& info : commands()) {
    std::string name = info.name;
    name.resize(10, ' ');
    text += "  " + name + info.summary + "\n";
  }
  text +=
      "\n"
      "Options:\n"
      "  -f, --file FILE    the schedule file (default SCHEDULE.DAT in the current directory)\n";
  for (const CommandInfo& info : commands()) text += info.options_help;
  text +=
      "  -h, --help         this text\n"
      "  --version          the program name and version\n"
      "\n"
      "Exit status: 0 done (check: no problem, clashes: no clash); 1 check found\n"
      "problems or clashes found clashes; 2 a usage error or a file error.\n";
  return text;
}

}  // namespace cli

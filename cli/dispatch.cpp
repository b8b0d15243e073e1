// The dispatcher: parses the command line with CLI11, answers --help and
// --version, and runs the subcommand named (the table is in commands.cpp,
// which says how to add one). A usage error is one line and a hint to --help
// on stderr with status 2; a file error is "reelregs: FILE: message", status 2.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/cli.h"
#include "cli/command.h"
#include "cli/help.h"
#include "cli/output.h"
#include "platform/clock.h"
#include "version.h"

namespace cli {

namespace {

int usage_error(std::string text) {
  // The parser's messages begin with a capital; the line reads on from "reelregs: ".
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  message(text);
  message("try 'reelregs --help' for more information");
  return kFailed;
}

int print(const std::string& text) {
  Output out(STDOUT_FILENO);
  out.write(text);
  out.flush();
  return kDone;
}

bool known_command(std::string_view name) {
  for (const CommandInfo& info : commands()) {
    if (name == info.name) return true;
  }
  return false;
}

int dispatch(int argc, char** argv) {
  // A first word that is neither an option nor a subcommand: said plainly,
  // rather than as an argument the parser did not expect.
  if (argc > 1 && argv[1][0] != '-' && !known_command(argv[1])) {
    return usage_error("unknown subcommand '" + std::string(argv[1]) + "'");
  }
  // Only --help and --version come before a subcommand.
  if (argc > 1 && argv[1][0] == '-') {
    const std::string_view first = argv[1];
    if (first != "-h" && first != "--help" && first != "--version") {
      return usage_error("unknown option '" + std::string(first) +
                         "' (the options follow the subcommand)");
    }
  }

  CLI::App app("", "reelregs");
  app.set_help_flag();  // --help prints our own text
  bool help = false;
  bool version = false;
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  app.require_subcommand(0, 1);

  Invocation invocation;
  std::vector<std::unique_ptr<Command>> made;
  std::vector<CLI::App*> subcommands;
  for (const CommandInfo& info : commands()) {
    CLI::App* sub = app.add_subcommand(info.name, info.summary);
    sub->set_help_flag();
    sub->add_flag("-h,--help", help);
    sub->add_option("-f,--file", invocation.file)
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    made.push_back(info.make());
    made.back()->add_options(*sub);
    subcommands.push_back(sub);
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return usage_error(e.what());
  }
  if (help) return print(help_text());
  if (version) return print(std::string(reel::kProgramName) + " " + reel::kVersion + "\n");

  for (size_t i = 0; i < subcommands.size(); ++i) {
    if (!subcommands[i]->parsed()) continue;
    invocation.date_text = platform::system_date();
    invocation.today = model::civil_date_of(invocation.date_text);
    return made[i]->run(invocation);
  }
  std::string names;
  for (const CommandInfo& info : commands()) names += std::string(names.empty() ? "" : ", ") + info.name;
  return usage_error("a subcommand is needed: " + names);
}

}  // namespace

int run(int argc, char** argv) {
  // With TZ unset the C library looks at /etc/localtime again on every
  // conversion; naming that same file reads it once. A TZ that is set is
  // taken as it is.
  if (std::getenv("TZ") == nullptr) ::setenv("TZ", ":/etc/localtime", 0);
  try {
    return dispatch(argc, argv);
  } catch (const FileError& e) {
    message(e.name + ": " + e.text);
  } catch (const std::bad_alloc&) {
    message("out of memory");
  }
  return kFailed;
}

}  // namespace cli

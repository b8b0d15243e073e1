/*
 * Builds the option table of a program without subcommands from compile-time constants and hands
 * it out by reference; the constants have static storage, so the reference and the spans inside
 * stay valid for the whole run.
 */
#include "cli/reelcmd_table.h"

#include "cli/common_options.h"

namespace cli {

namespace {

// The commands of the interpreter (interpreter/builtins.cpp), in the order
// of its help.
constexpr std::string_view kCommandWords[] = {"TYPE", "MORE", "SORT", "ED"};

// With only a short name this is still no operand: is_operand() needs both names empty.
constexpr Option kCommandLine{.short_name = "/C",
                              .value_name = "COMMAND-LINE",
                              .kind = Kind::value,
                              .value = Value::choice,
                              .choices = kCommandWords,
                              .help = "run one command line (TYPE, MORE, SORT, ED; | < > >>)"};

constexpr const Option* kOptions[] = {&kCommandLine, &kHelpOption, &kVersionOption};

constexpr Program kReelcmd{.name = "reelcmd",
                           .commands = {},
                           .options = kOptions,
                           .bare_form = false,
                           .about = "The command interpreter of Reel Register."};

}  // namespace

const Program& reelcmd_program() { return kReelcmd; }

}  // namespace cli

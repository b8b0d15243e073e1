/*
 * Builds one constant program at compile time from the addresses of the export and import
 * commands, and returns it by reference.
 */
#include "interchange_program/interchange_program.h"

#include "cli/helper_program.h"

namespace cli {

namespace {

constexpr const CommandInfo* kCommands[] = {&export_work, &import_work};

constexpr Program kInterchange =
    helper_program(kCommands, "The export and import of reelregs; run by reelregs itself:");

}  // namespace

const Program& interchange_program() { return kInterchange; }

}  // namespace cli

#include "interchange_program/interchange_program.h"

#include "cli/common_options.h"

namespace cli {

namespace {

constexpr const CommandInfo* kCommands[] = {&export_work, &import_work};

constexpr Program kInterchange{
    .name = "reelregs",
    .commands = kCommands,
    .options = kTopOptions,
    .about = "The export and import of reelregs; run by reelregs itself:",
};

}  // namespace

const Program& interchange_program() { return kInterchange; }

}  // namespace cli

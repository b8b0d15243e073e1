#include "plan_program/plan_program.h"

#include "cli/common_options.h"

namespace cli {

namespace {

constexpr const CommandInfo* kCommands[] = {&plan_work};

constexpr Program kPlan{
    .name = "reelregs",
    .commands = kCommands,
    .options = kTopOptions,
    .about = "The recording plan of reelregs; run by reelregs itself:",
};

}  // namespace

const Program& plan_program() { return kPlan; }

}  // namespace cli

#include "plan_program/plan_program.h"

namespace cli {

namespace {

constexpr const CommandInfo* kCommands[] = {&plan_work};

constexpr Program kPlan{
    .name = "reelregs",
    .commands = kCommands,
    .about = "The recording plan of reelregs; run by reelregs itself:",
};

}  // namespace

const Program& plan_program() { return kPlan; }

}  // namespace cli

// The earliest of the plans with the most titles (plan/plan.h states the
// rule): the showings decided one after the other in time order, each one
// taken when a plan with that many titles takes it together with every
// showing taken so far, which the MIP library proves or refutes.
#pragma once

#include "plan/deadline.h"
#include "plan/part_view.h"

namespace plan {

// `best` is a plan of the part with the most titles (proven so). Returns the
// earliest such plan; *settled is false when the deadline came first, and
// the plan returned is then one with as many titles that agrees with every
// showing decided by then.
Choice earliest_plan(const PartView& view, const Choice& best, const Deadline& deadline,
                     bool* settled);

}  // namespace plan

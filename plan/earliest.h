// The earliest of the plans with the most titles (plan/plan.h states the
// rule): the showings decided one after the other in time order, each one
// taken when a plan with that many titles takes it together with every
// showing taken so far, which the MIP library proves or refutes.
#pragma once

#include <vector>

#include "plan/binary_model.h"
#include "plan/deadline.h"
#include "plan/part_view.h"

namespace plan {

// How a showing was decided: no room left by those taken before it; taken
// as the plan in hand has it; passed over by the flow's bound; taken by a
// repair of the plan in hand (one exchange, or a search from the plan in
// hand that changes what it must); decided by the relaxation; by a search
// that proves it (from the plan in hand, in time order, the library's).
enum class Decision { no_room, from_plan, by_bound, by_repair, by_lp, by_search };

// Which ways the walk may go: the plan takes them all; the tests reach
// the later ways by leaving out the search from the plan in hand, or leave
// every showing to the search in time order, without a limit.
enum class Ways { all, no_search_from_plan, search_in_time_order };

// `best` is a plan of the part with the most titles (proven so); `model`
// holds the part's rows with every weight 1 (add_plan_rows), and is
// changed. Returns the earliest such plan; *settled is false when the
// deadline came first, and the plan returned is then one with as many
// titles that agrees with every showing decided by then. `how`, when
// given, gets how each showing was decided.
Choice earliest_plan(const PartView& view, BinaryModel& model, const Choice& best,
                     const Deadline& deadline, bool* settled, std::vector<Decision>* how = nullptr,
                     Ways ways = Ways::all);

// The earliest plan of the part with `titles` titles, by the search in time
// order alone, for about two passes over the part; empty when the search
// gives up. When `titles` is the relaxation's bound rounded down, no plan
// keeps more, so a plan found is the earliest of those with the most.
Choice earliest_reaching(const PartView& view, BinaryModel& model, int titles,
                         const Deadline& deadline);

}  // namespace plan

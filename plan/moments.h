// The moments that limit a plan: where showings start and more than N run
// at once. Of the sets of showings running at some moment, only the largest
// ones matter (every other set lies inside one of them): those at a start
// after which a showing ends before the next one starts. In a plan, at most
// N of each set are taken, and no other moment can hold more.
#pragma once

#include <vector>

#include "plan/plan.h"

namespace plan {

// The showings running at each such moment where more than `recorders` run,
// as indices in increasing order, the moments in time order. `showings` is
// in order of start.
std::vector<std::vector<int>> crowded_moments(const std::vector<Showing>& showings, int recorders);

}  // namespace plan

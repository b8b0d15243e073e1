// The parts of a plan's problem that do not touch: showings are in one part
// when they run at one crowded moment (plan/moments.h) or are of one title,
// or are linked through a chain of such. Each part is planned on its own;
// together the parts' plans are the plan.
#pragma once

#include <vector>

#include "plan/plan.h"

namespace plan {

struct Part {
  std::vector<int> showings;              // indices into the problem's, in time order
  std::vector<std::vector<int>> moments;  // its crowded moments (problem indices)
};

// The parts in order of their first showing.
std::vector<Part> parts_of(const std::vector<Showing>& showings,
                           std::vector<std::vector<int>> moments);

}  // namespace plan

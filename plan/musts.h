// The titles that must be in the plan (--must): whether they fit together,
// and when they do not, a smallest set of them that does not (drop any one
// of its titles and the others fit), for the message that names the clash.
#pragma once

#include <vector>

#include "plan/deadline.h"
#include "plan/plan.h"

namespace plan {

struct MustCheck {
  // The showings (indices into the problem's) of one way to take every
  // title that must be in; empty when there is none or no title must be.
  std::vector<int> taken;
  std::vector<int> conflict;  // not empty: they do not fit
  bool cut_short = false;     // the deadline ended the cutting down of `conflict`
};

MustCheck check_musts(const Problem& problem, const Deadline& deadline);

}  // namespace plan

// The recording plan: of the showings of a schedule, at most one of each
// title and never more than N at once (N recorders), keeping as many titles
// as any plan can; of the plans that keep that many, the earliest.
//
// The earliest plan: the showings are in time order (the caller's order,
// by start and then by their place in the file). Walking through them in
// that order, each showing is taken when some plan with the most titles
// also takes it and every showing taken before it, and passed over
// otherwise. Put another way: of two plans with the most titles, compared
// showing by showing in time order, the first showing that only one of
// them takes decides, and the plan that takes it is the earlier one. So
// each title is recorded as early as it can be without costing another
// title, the earlier showings deciding first, and one schedule always
// gives one plan.
//
// The work: the showings fall into parts that do not touch (no moment where
// more than N run links them, and no title); each part is solved on its
// own. A part whose titles can all be taken at their first showings is
// taken so at once. Otherwise the MIP library (plan/binary_model.h) finds
// the most titles (one 0-1 variable per showing, one row per title, one row
// per moment where showings start and more than N run), and then decides
// the showings in time order as above, each by a proof from the library.
#pragma once

#include <cstdint>
#include <vector>

namespace plan {

struct Showing {
  int64_t start = 0;  // seconds since the epoch
  int64_t end = 0;    // after start; touching showings do not overlap
  int title = 0;      // 0 to titles - 1
};

struct Problem {
  // In time order: by start, ties in the order the caller means (the file's).
  std::vector<Showing> showings;
  int titles = 0;
  int recorders = 1;
  std::vector<int> must;     // titles that must be in the plan
  double time_limit = 10.0;  // seconds for the whole search
};

struct Plan {
  std::vector<int> chosen;  // indices into Problem::showings, in time order
  // No plan keeps more titles (else: the best found when the time ran out).
  bool proven = false;
  // Of the plans with as many titles, this is the earliest (the time limit
  // may end the choice among them first).
  bool earliest = false;
  // No plan keeps more titles than this (equal to the count when proven).
  int most_possible = 0;
  // Not empty when the titles that must be in cannot all be: a smallest set
  // of them that cannot (every one of them is needed for the conflict).
  // `chosen` is empty then.
  std::vector<int> conflict;
  // Whether the time limit ended the search for the conflict before it was
  // cut down to a smallest set (the titles still cannot all be in).
  bool conflict_cut_short = false;
};

Plan make_plan(const Problem& problem);

}  // namespace plan

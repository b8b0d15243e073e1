// One part of the plan's problem (plan/parts.h) in its own numbering: its
// showings 0 to n-1 in time order, its titles, its crowded moments, and the
// exact checks and the greedy fill that every stage of its planning uses.
#pragma once

#include <vector>

#include "plan/binary_model.h"
#include "plan/parts.h"
#include "plan/plan.h"

namespace plan {

// Which of a part's showings a plan takes: x[j] is 1 for a taken showing.
using Choice = std::vector<char>;

struct PartView {
  int recorders = 1;
  std::vector<int> showing;                  // part's showing j -> the problem's index
  std::vector<int> title_of;                 // part's showing j -> part's title
  std::vector<int> title;                    // part's title -> the problem's title
  std::vector<char> must;                    // part's title -> must be in
  std::vector<std::vector<int>> of_title;    // part's title -> its showings, in time order
  std::vector<std::vector<int>> moments;     // crowded moments, the part's showings
  std::vector<std::vector<int>> moments_of;  // part's showing j -> the moments it runs at
  std::vector<int64_t> start;                // part's showing j -> its start
  std::vector<int64_t> end;                  // part's showing j -> its end

  int size() const { return static_cast<int>(showing.size()); }
  int titles() const { return static_cast<int>(title.size()); }
};

PartView view_of(const Problem& problem, const Part& part, const std::vector<char>& must_title);

// Adds the plan's rows: one per title (at most one showing; exactly one for
// a title that must be in) and one per crowded moment (at most N).
void add_plan_rows(BinaryModel& model, const PartView& view);

// Whether a choice meets every row exactly (titles, musts, moments).
bool fits(const PartView& view, const Choice& x);

int count(const Choice& x);

// The choice with every showing added that still fits, taken in order of
// their ends (the earliest end first, as a recorder that takes what ends
// soonest is left the most room), then of their starts; or, `by_start`, in
// time order (as a DVR scheduler takes them).
Choice filled(const PartView& view, Choice x, bool by_start = false);

}  // namespace plan

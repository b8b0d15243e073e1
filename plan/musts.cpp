#include "plan/musts.h"

#include <algorithm>

#include "plan/moments.h"
#include "plan/part_view.h"
#include "plan/parts.h"

namespace plan {

namespace {

enum class Fit { yes, no, unknown };

// Whether the titles `titles` can all be in at once, their showings alone
// counted (the others only make room tighter, never looser); on yes, adds
// the showings of one way to *taken.
Fit all_fit(const Problem& problem, const std::vector<int>& titles, const Deadline& deadline,
            std::vector<int>* taken) {
  std::vector<char> wanted(problem.titles, 0);
  for (const int t : titles) wanted[t] = 1;
  Problem sub;
  sub.titles = problem.titles;
  sub.recorders = problem.recorders;
  std::vector<int> original;
  for (size_t i = 0; i < problem.showings.size(); ++i) {
    if (!wanted[problem.showings[i].title]) continue;
    sub.showings.push_back(problem.showings[i]);
    original.push_back(static_cast<int>(i));
  }
  Fit result = Fit::yes;
  for (const Part& part : parts_of(sub.showings, crowded_moments(sub.showings, sub.recorders))) {
    const PartView view = view_of(sub, part, wanted);
    BinaryModel model(view.size());
    add_plan_rows(model, view);
    const BinaryModel::Solution found = model.any(deadline.left(), 0);
    if (!found.x.empty() && fits(view, found.x)) {
      if (taken != nullptr) {
        for (int j = 0; j < view.size(); ++j) {
          if (found.x[j]) taken->push_back(original[view.showing[j]]);
        }
      }
      continue;
    }
    if (found.infeasible) return Fit::no;
    result = Fit::unknown;
  }
  return result;
}

}  // namespace

MustCheck check_musts(const Problem& problem, const Deadline& deadline) {
  MustCheck check;
  std::vector<int> titles = problem.must;
  std::sort(titles.begin(), titles.end());
  titles.erase(std::unique(titles.begin(), titles.end()), titles.end());
  if (titles.empty()) return check;
  if (all_fit(problem, titles, deadline, &check.taken) != Fit::no) {
    std::sort(check.taken.begin(), check.taken.end());
    return check;
  }
  check.taken.clear();
  // Each title in turn is left out; when the others still do not fit, it
  // is not needed for the conflict and stays out.
  std::vector<int> conflict = titles;
  for (const int t : titles) {
    if (conflict.size() <= 1) break;
    if (deadline.passed()) {
      check.cut_short = true;
      break;
    }
    std::vector<int> without;
    for (const int u : conflict) {
      if (u != t) without.push_back(u);
    }
    if (all_fit(problem, without, deadline, nullptr) == Fit::no) conflict = std::move(without);
  }
  check.conflict = std::move(conflict);
  return check;
}

}  // namespace plan

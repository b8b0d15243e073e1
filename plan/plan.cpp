#include "plan/plan.h"

#include <algorithm>
#include <cmath>

#include "plan/binary_model.h"
#include "plan/deadline.h"
#include "plan/earliest.h"
#include "plan/moments.h"
#include "plan/musts.h"
#include "plan/part_view.h"
#include "plan/parts.h"

namespace plan {

namespace {

struct PartPlan {
  Choice x;
  bool proven = false;
  bool earliest = false;
  int most = 0;
};

// Every title at its first showing, when that fits: no plan keeps more
// titles, and none is earlier (any other plan takes some title later, and
// passes over that title's first showing, which this one takes before).
bool first_showings_fit(const PartView& view, Choice* x) {
  x->assign(view.size(), 0);
  for (const std::vector<int>& showings : view.of_title) (*x)[showings.front()] = 1;
  return fits(view, *x);
}

// The search in time order for a plan with as many titles as the
// relaxation's bound, rounded down, allows; empty when it gives up.
Choice reach_bound(const PartView& view, BinaryModel& model, const BinaryModel::Relaxed& root,
                   const Deadline& deadline) {
  if (root.outcome != BinaryModel::Relaxed::fractional) return {};
  Choice x = earliest_reaching(
      view, model, static_cast<int>(std::floor(root.value + kWholeTolerance)), deadline);
  if (!x.empty() && !fits(view, x)) x.clear();
  return x;
}

PartPlan plan_part(const PartView& view, const Choice& must_taken, const Deadline& deadline) {
  PartPlan p;
  if (first_showings_fit(view, &p.x)) {
    p.proven = p.earliest = true;
    p.most = count(p.x);
    return p;
  }
  // A plan to start from: the showings that take the titles that must be
  // in, and as many others as fit around them, the more of two greedy
  // choices (a DVR's never keeps more).
  Choice start = filled(view, must_taken);
  if (Choice in_time = filled(view, must_taken, true); count(in_time) > count(start)) {
    start = std::move(in_time);
  }
  const bool start_fits = fits(view, start);

  BinaryModel model(view.size());
  add_plan_rows(model, view);
  for (int j = 0; j < view.size(); ++j) model.set_weight(j, 1);
  // The relaxation first: a 0-1 point of it, or a start that reaches its
  // bound, has the most titles without a search.
  const BinaryModel::Relaxed root = model.relax(deadline.left());
  if (root.outcome == BinaryModel::Relaxed::integral && fits(view, root.x)) {
    p.x = root.x;
  } else if (start_fits && root.outcome == BinaryModel::Relaxed::fractional &&
             std::floor(root.value + kWholeTolerance) <= count(start)) {
    p.x = start;
  } else if (Choice earliest = reach_bound(view, model, root, deadline); !earliest.empty()) {
    // A plan that reaches the relaxation's bound, found in time order: the
    // most titles, and the earliest plan of those.
    p.x = std::move(earliest);
    p.proven = p.earliest = true;
    p.most = count(p.x);
    return p;
  } else {
    const BinaryModel::Solution found = model.best(deadline.left(), start_fits ? &start : nullptr);
    const bool found_fits = !found.x.empty() && fits(view, found.x);
    if (found_fits && (!start_fits || count(found.x) >= count(start))) {
      p.x = found.x;
    } else if (start_fits) {
      p.x = start;
    } else {
      p.x.assign(view.size(), 0);
    }
    p.proven = found.proven && found_fits && count(found.x) == count(p.x);
    if (!p.proven) {
      if (start_fits || found_fits) p.x = filled(view, p.x);
      p.most = std::max(static_cast<int>(found.bound), count(p.x));
      if (found.infeasible) p.most = 0;
      return p;
    }
  }
  p.proven = true;
  p.most = count(p.x);
  p.x = earliest_plan(view, model, p.x, deadline, &p.earliest);
  return p;
}

}  // namespace

Plan make_plan(const Problem& problem) {
  const Deadline deadline(problem.time_limit);
  Plan plan;
  const MustCheck musts = check_musts(problem, deadline);
  if (!musts.conflict.empty()) {
    plan.conflict = musts.conflict;
    plan.conflict_cut_short = musts.cut_short;
    return plan;
  }
  std::vector<char> must_title(problem.titles, 0);
  for (const int t : problem.must) must_title[t] = 1;
  std::vector<char> must_taken(problem.showings.size(), 0);
  for (const int i : musts.taken) must_taken[i] = 1;

  plan.proven = plan.earliest = true;
  for (const Part& part :
       parts_of(problem.showings, crowded_moments(problem.showings, problem.recorders))) {
    const PartView view = view_of(problem, part, must_title);
    Choice taken(view.size(), 0);
    for (int j = 0; j < view.size(); ++j) taken[j] = must_taken[view.showing[j]];
    const PartPlan p = plan_part(view, taken, deadline);
    for (int j = 0; j < view.size(); ++j) {
      if (p.x[j]) plan.chosen.push_back(view.showing[j]);
    }
    plan.most_possible += p.most;
    plan.proven = plan.proven && p.proven;
    plan.earliest = plan.earliest && p.proven && p.earliest;
  }
  std::sort(plan.chosen.begin(), plan.chosen.end());
  return plan;
}

}  // namespace plan

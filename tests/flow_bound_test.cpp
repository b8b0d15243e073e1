#include "plan/flow_bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "plan/binary_model.h"
#include "plan/moments.h"
#include "plan/part_view.h"
#include "plan/parts.h"

namespace plan {
namespace {

// Schedules like the plan's own: starts on a five-minute grid over a day,
// an hour to two and a half each, titles of one to four showings.
Problem random_problem(std::mt19937& rng) {
  Problem p;
  const int n = std::uniform_int_distribution<int>(2, 40)(rng);
  p.recorders = std::uniform_int_distribution<int>(1, 4)(rng);
  for (int i = 0; i < n;) {
    const int count = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int k = 0; k < count && i < n; ++k, ++i) {
      Showing s;
      s.start = std::uniform_int_distribution<int>(0, 24 * 12)(rng) * 300;
      s.end = s.start + std::uniform_int_distribution<int>(12, 30)(rng) * 300;
      s.title = p.titles;
      p.showings.push_back(s);
    }
    ++p.titles;
  }
  std::stable_sort(p.showings.begin(), p.showings.end(),
                   [](const Showing& a, const Showing& b) { return a.start < b.start; });
  return p;
}

// The bound with a showing forced in is never below what the relaxation
// itself says with that showing fixed at 1 (nor, so, below any plan that
// takes it): prices and flow together lose nothing the relaxation keeps.
TEST(FlowBound, NeverBelowTheRelaxationWithTheShowingForced) {
  std::mt19937 rng(3131);
  int compared = 0;
  for (int round = 0; round < 150; ++round) {
    const Problem p = random_problem(rng);
    const std::vector<char> no_must(p.titles, 0);
    for (const Part& part : parts_of(p.showings, crowded_moments(p.showings, p.recorders))) {
      const PartView view = view_of(p, part, no_must);
      BinaryModel model(view.size());
      add_plan_rows(model, view);
      for (int j = 0; j < view.size(); ++j) model.set_weight(j, 1);
      const BinaryModel::Relaxed root = model.relax(60);
      ASSERT_NE(root.outcome, BinaryModel::Relaxed::unknown);
      FlowBound bound(view, &model);
      // At the duals, the flow's bound is the relaxation's value.
      ASSERT_NEAR(bound.value(), root.value, 1e-6) << round;
      std::vector<double> with(view.size());
      for (int j = 0; j < view.size(); ++j) with[j] = bound.with(j);
      for (int j = 0; j < view.size(); ++j) {
        model.set_bounds(j, 1, 1);
        const BinaryModel::Relaxed forced = model.relax(60);
        model.set_bounds(j, 0, 1);
        ASSERT_NE(forced.outcome, BinaryModel::Relaxed::unknown);
        if (forced.outcome == BinaryModel::Relaxed::infeasible) continue;
        ASSERT_GE(with[j], forced.value - 1e-6) << "round " << round << " showing " << j;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace plan

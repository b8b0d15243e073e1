#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "plan/binary_model.h"
#include "plan/deadline.h"
#include "plan/earliest.h"
#include "plan/moments.h"
#include "plan/part_view.h"
#include "plan/parts.h"
#include "plan/plan.h"

namespace plan {
namespace {

struct WalkCase {
  std::string name;
  int recorders;
  // Start and end in half hours, and the title, in time order.
  std::vector<std::vector<int>> showings;
  int showing;  // the one whose decision the case is about
  Decision how;
  std::vector<int> plan;  // the earliest plan with the most titles
  // The later ways are reached without the search from the plan in hand,
  // which would decide first.
  Ways ways = Ways::all;
  // The plan with the most titles the walk starts from (the library's
  // when empty).
  std::vector<int> start = {};
};

class Walk : public testing::TestWithParam<WalkCase> {};

// Each way the walk decides a showing, on a schedule where it does; the
// plan is the earliest with the most titles whichever way it went.
TEST_P(Walk, DecidesTheShowingThatWayAndEndsAtTheEarliestPlan) {
  const WalkCase& c = GetParam();
  Problem p;
  p.recorders = c.recorders;
  for (const std::vector<int>& s : c.showings) {
    p.showings.push_back({s[0] * 1800, s[1] * 1800, s[2]});
    p.titles = std::max(p.titles, s[2] + 1);
  }
  const std::vector<Part> parts = parts_of(p.showings, crowded_moments(p.showings, p.recorders));
  ASSERT_EQ(parts.size(), 1u);
  const PartView view = view_of(p, parts[0], std::vector<char>(p.titles, 0));
  BinaryModel model(view.size());
  add_plan_rows(model, view);
  for (int j = 0; j < view.size(); ++j) model.set_weight(j, 1);
  const BinaryModel::Solution best = model.best(60);
  ASSERT_TRUE(best.proven);
  ASSERT_NE(model.relax(60).outcome, BinaryModel::Relaxed::unknown);
  std::vector<Decision> how;
  bool settled = false;
  Choice start = best.x;
  if (!c.start.empty()) {
    start.assign(view.size(), 0);
    for (const int j : c.start) start[j] = 1;
    ASSERT_TRUE(fits(view, start));
    ASSERT_EQ(count(start), count(best.x));
  }
  const Choice x = earliest_plan(view, model, start, Deadline(60), &settled, &how, c.ways);
  ASSERT_TRUE(settled);
  EXPECT_EQ(how[c.showing], c.how);
  std::vector<int> chosen;
  for (int j = 0; j < view.size(); ++j) {
    if (x[j]) chosen.push_back(j);
  }
  EXPECT_EQ(chosen, c.plan);
  EXPECT_EQ(make_plan(p).chosen, c.plan);
}

INSTANTIATE_TEST_SUITE_P(
    Plan, Walk,
    testing::Values(WalkCase{"NoRoomBesideThoseTaken",
                             1,
                             {{1, 5, 0}, {2, 6, 1}, {2, 4, 2}, {4, 6, 2}, {8, 9, 0}},
                             2,
                             Decision::no_room,
                             {1, 4}},
                    WalkCase{"RuledOutByTheFlowBound",
                             1,
                             {{1, 5, 0}, {2, 6, 1}, {2, 4, 2}, {4, 6, 2}, {8, 9, 0}},
                             0,
                             Decision::by_bound,
                             {1, 4}},
                    WalkCase{"TakenFromThePlanInHand",
                             1,
                             {{1, 5, 0}, {2, 6, 1}, {2, 4, 2}, {4, 6, 2}, {8, 9, 0}},
                             4,
                             Decision::from_plan,
                             {1, 4}},
                    WalkCase{"TakenByTheRelaxation",
                             1,
                             {{1, 5, 0}, {2, 6, 1}, {2, 4, 2}, {4, 6, 2}, {8, 9, 0}},
                             1,
                             Decision::by_lp,
                             {1, 4},
                             Ways::no_search_from_plan,
                             {2, 4}},
                    WalkCase{"TakenByASearchFromThePlanInHand",
                             1,
                             {{1, 5, 0}, {2, 6, 1}, {2, 4, 2}, {4, 6, 2}, {8, 9, 0}},
                             1,
                             Decision::by_repair,
                             {1, 4},
                             Ways::all,
                             {2, 4}},
                    WalkCase{"TakenByARepairOfThePlan",
                             1,
                             {{0, 4, 0}, {1, 3, 1}, {3, 6, 0}, {4, 5, 0}, {8, 10, 1}},
                             0,
                             Decision::by_repair,
                             {0, 4}},
                    WalkCase{"RuledOutByTheRelaxation",
                             2,
                             {{0, 4, 0}, {1, 4, 1}, {1, 4, 2}, {2, 4, 1}, {8, 10, 1}},
                             1,
                             Decision::by_lp,
                             {0, 2, 4},
                             Ways::no_search_from_plan},
                    WalkCase{"RuledOutByASearchFromThePlanInHand",
                             2,
                             {{0, 4, 0}, {1, 4, 1}, {1, 4, 2}, {2, 4, 1}, {8, 10, 1}},
                             1,
                             Decision::by_search,
                             {0, 2, 4}},
                    WalkCase{"RuledOutByTheSearch",
                             1,
                             {{1, 5, 0},
                              {1, 3, 1},
                              {2, 4, 2},
                              {4, 5, 1},
                              {5, 9, 3},
                              {6, 7, 2},
                              {7, 8, 0},
                              {8, 10, 0}},
                             4,
                             Decision::by_search,
                             {1, 5, 6}},
                    WalkCase{"TakenByTheSearch",
                             1,
                             {{1, 4, 0}, {2, 6, 1}, {6, 8, 1}, {6, 9, 2}, {8, 9, 1}},
                             0,
                             Decision::by_search,
                             {0, 2},
                             Ways::no_search_from_plan,
                             {1, 3}}),
    [](const testing::TestParamInfo<WalkCase>& param) { return param.param.name; });

// A random schedule of `n` showings over `hours` hours, titles of one to
// three showings, in time order.
Problem random_schedule(std::mt19937& rng, int n, int hours) {
  Problem p;
  p.recorders = std::uniform_int_distribution<int>(1, 3)(rng);
  for (int i = 0; i < n;) {
    const int count = std::uniform_int_distribution<int>(1, 3)(rng);
    for (int k = 0; k < count && i < n; ++k, ++i) {
      const int start = std::uniform_int_distribution<int>(0, 2 * hours)(rng);
      p.showings.push_back(
          {start * 1800, (start + std::uniform_int_distribution<int>(1, 5)(rng)) * 1800, p.titles});
    }
    ++p.titles;
  }
  std::stable_sort(p.showings.begin(), p.showings.end(),
                   [](const Showing& a, const Showing& b) { return a.start < b.start; });
  return p;
}

// Walks every part of the schedule each of the ways given, and expects
// them to end at one plan.
void expect_one_plan(const Problem& p, const std::vector<char>& must, const std::vector<Ways>& ways,
                     int round) {
  for (const Part& part : parts_of(p.showings, crowded_moments(p.showings, p.recorders))) {
    const PartView view = view_of(p, part, must);
    std::vector<Choice> ends;
    for (const Ways way : ways) {
      BinaryModel model(view.size());
      add_plan_rows(model, view);
      for (int j = 0; j < view.size(); ++j) model.set_weight(j, 1);
      const BinaryModel::Solution best = model.best(60);
      if (best.x.empty()) return;  // the must title does not fit in this part
      bool settled = false;
      ends.push_back(earliest_plan(view, model, best.x, Deadline(60), &settled, nullptr, way));
      ASSERT_TRUE(settled) << round;
    }
    for (const Choice& end : ends) ASSERT_EQ(end, ends.front()) << "round " << round;
  }
}

// The search in time order alone, from the first showing, ends where the
// whole walk does (which the exhaustive tests judge), must titles too.
TEST(PlanWalk, TheSearchAloneEndsAtTheWalksPlan) {
  std::mt19937 rng(3101);
  for (int round = 0; round < 300; ++round) {
    const Problem p = random_schedule(rng, std::uniform_int_distribution<int>(2, 16)(rng), 8);
    std::vector<char> must(p.titles, 0);
    if (round % 3 == 0) must[std::uniform_int_distribution<int>(0, p.titles - 1)(rng)] = 1;
    expect_one_plan(p, must, {Ways::all, Ways::search_in_time_order}, round);
  }
}

// On schedules too large for the exhaustive tests, where the search from
// the plan in hand goes back and forth before it decides, the walk ends
// at the same plan with it as without it.
TEST(PlanWalk, TheSearchFromThePlanInHandChangesNoDecision) {
  std::mt19937 rng(3102);
  for (int round = 0; round < 40; ++round) {
    const Problem p = random_schedule(rng, std::uniform_int_distribution<int>(40, 90)(rng), 12);
    std::vector<char> must(p.titles, 0);
    if (round % 4 == 0) must[std::uniform_int_distribution<int>(0, p.titles - 1)(rng)] = 1;
    expect_one_plan(p, must, {Ways::all, Ways::no_search_from_plan}, round);
  }
}

}  // namespace
}  // namespace plan

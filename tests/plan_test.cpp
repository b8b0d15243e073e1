#include "plan/plan.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace plan {
namespace {

// What a search through every subset of the showings says: the most titles
// a plan can keep, and the earliest plan that keeps that many.
struct Exhaustive {
  bool any = false;  // some plan takes every must title
  int most = -1;
  std::vector<int> earliest;
};

bool allowed(const Problem& p, unsigned subset) {
  const int n = static_cast<int>(p.showings.size());
  std::vector<int> taken_of_title(p.titles, 0);
  for (int i = 0; i < n; ++i) {
    if (!(subset >> i & 1u)) continue;
    if (++taken_of_title[p.showings[i].title] > 1) return false;
    // At the start of each showing taken, count those running then.
    int running = 0;
    for (int j = 0; j < n; ++j) {
      if ((subset >> j & 1u) && p.showings[j].start <= p.showings[i].start &&
          p.showings[i].start < p.showings[j].end)
        ++running;
    }
    if (running > p.recorders) return false;
  }
  for (const int t : p.must) {
    if (taken_of_title[t] != 1) return false;
  }
  return true;
}

std::vector<int> members(unsigned subset, int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) {
    if (subset >> i & 1u) v.push_back(i);
  }
  return v;
}

Exhaustive search(const Problem& p) {
  Exhaustive e;
  const int n = static_cast<int>(p.showings.size());
  unsigned best = 0;
  for (unsigned subset = 0; subset < (1u << n); ++subset) {
    if (!allowed(p, subset)) continue;
    const int size = __builtin_popcount(subset);
    e.any = true;
    // The earlier of two plans: the first showing in time order that only
    // one of them takes is in it.
    const auto earlier = [](unsigned a, unsigned b) {
      const unsigned differ = a ^ b;
      return (a & (differ & -differ)) != 0;
    };
    if (size > e.most || (size == e.most && earlier(subset, best))) {
      e.most = size;
      best = subset;
    }
  }
  if (e.any) e.earliest = members(best, n);
  return e;
}

// A small schedule with crowding: starts on a quarter-hour grid over a few
// hours (equal and touching times come often), one to three recorders.
Problem random_problem(std::mt19937& rng, int max_showings) {
  Problem p;
  const int n = std::uniform_int_distribution<int>(1, max_showings)(rng);
  p.titles = std::uniform_int_distribution<int>(1, std::max(1, n * 2 / 3))(rng);
  p.recorders = std::uniform_int_distribution<int>(1, 3)(rng);
  for (int i = 0; i < n; ++i) {
    Showing s;
    s.start = std::uniform_int_distribution<int>(0, 24)(rng) * 15 * 60;
    s.end = s.start + std::uniform_int_distribution<int>(2, 12)(rng) * 15 * 60;
    s.title = std::uniform_int_distribution<int>(0, p.titles - 1)(rng);
    p.showings.push_back(s);
  }
  std::stable_sort(p.showings.begin(), p.showings.end(),
                   [](const Showing& a, const Showing& b) { return a.start < b.start; });
  // Titles without a showing are not titles of the schedule: number them
  // afresh, in order of their first showing.
  std::vector<int> renumbered(p.titles, -1);
  int titles = 0;
  for (Showing& s : p.showings) {
    if (renumbered[s.title] < 0) renumbered[s.title] = titles++;
    s.title = renumbered[s.title];
  }
  p.titles = titles;
  return p;
}

std::string describe(const Problem& p) {
  std::string text = std::to_string(p.recorders) + " recorders:";
  for (const Showing& s : p.showings) {
    text += " [" + std::to_string(s.start / 60) + "-" + std::to_string(s.end / 60) + " t" +
            std::to_string(s.title) + "]";
  }
  text += " must:";
  for (const int t : p.must) text += " t" + std::to_string(t);
  return text;
}

TEST(Plan, KeepsTheMostTitlesAndTheEarliestPlanOfThoseAsAFullSearchDoes) {
  std::mt19937 rng(20261224);
  for (int round = 0; round < 400; ++round) {
    const Problem p = random_problem(rng, 14);
    const Exhaustive e = search(p);
    const Plan plan = make_plan(p);
    ASSERT_TRUE(plan.proven) << describe(p);
    ASSERT_TRUE(plan.earliest) << describe(p);
    ASSERT_EQ(static_cast<int>(plan.chosen.size()), e.most) << describe(p);
    ASSERT_EQ(plan.most_possible, e.most) << describe(p);
    ASSERT_EQ(plan.chosen, e.earliest) << describe(p);
  }
}

// Titles of two showings each, one recorder, showings that overlap in
// chains: the relaxation takes half of each, and the library's search has
// to decide.
TEST(Plan, TitlesShownTwiceInChainsOfClashesToo) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    Problem p;
    p.titles = 7;
    for (int i = 0; i < 14; ++i) {
      Showing s;
      s.start = std::uniform_int_distribution<int>(0, 20)(rng) * 15 * 60;
      s.end = s.start + std::uniform_int_distribution<int>(2, 4)(rng) * 15 * 60;
      s.title = i / 2;
      p.showings.push_back(s);
    }
    std::stable_sort(p.showings.begin(), p.showings.end(),
                     [](const Showing& a, const Showing& b) { return a.start < b.start; });
    const Exhaustive e = search(p);
    const Plan plan = make_plan(p);
    ASSERT_TRUE(plan.proven && plan.earliest) << describe(p);
    ASSERT_EQ(plan.chosen, e.earliest) << describe(p);
  }
}

TEST(Plan, MustTitlesAreInOrTheirClashIsASmallestOne) {
  std::mt19937 rng(1231);
  int conflicts = 0;
  for (int round = 0; round < 300; ++round) {
    Problem p = random_problem(rng, 12);
    // One recorder and many titles that must be in: often more than fit.
    if (round % 2 == 1) p.recorders = 1;
    const int musts = std::uniform_int_distribution<int>(1, std::min(p.titles, 6))(rng);
    for (int k = 0; k < musts; ++k)
      p.must.push_back(std::uniform_int_distribution<int>(0, p.titles - 1)(rng));
    const Exhaustive e = search(p);
    const Plan plan = make_plan(p);
    if (e.any) {
      ASSERT_TRUE(plan.conflict.empty()) << describe(p);
      ASSERT_EQ(plan.chosen, e.earliest) << describe(p);
      continue;
    }
    ++conflicts;
    ASSERT_FALSE(plan.conflict.empty()) << describe(p);
    ASSERT_TRUE(plan.chosen.empty());
    ASSERT_FALSE(plan.conflict_cut_short);
    // The titles named cannot all be in; without any one of them, the
    // others can.
    Problem named = p;
    named.must = plan.conflict;
    ASSERT_FALSE(search(named).any) << describe(p);
    for (size_t k = 0; k < plan.conflict.size(); ++k) {
      Problem fewer = p;
      fewer.must = plan.conflict;
      fewer.must.erase(fewer.must.begin() + static_cast<long>(k));
      ASSERT_TRUE(search(fewer).any) << describe(p);
    }
  }
  EXPECT_GT(conflicts, 10);  // the rounds above met the case often
}

TEST(Plan, TouchingShowingsShareARecorder) {
  Problem p;
  p.titles = 3;
  p.showings = {{0, 3600, 0}, {3600, 7200, 1}, {7200, 9000, 2}};
  const Plan plan = make_plan(p);
  EXPECT_EQ(plan.chosen, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(plan.proven && plan.earliest);
}

TEST(Plan, AnEmptyScheduleHasAnEmptyPlan) {
  const Plan plan = make_plan(Problem{});
  EXPECT_TRUE(plan.chosen.empty());
  EXPECT_TRUE(plan.proven && plan.earliest);
  EXPECT_EQ(plan.most_possible, 0);
}

}  // namespace
}  // namespace plan

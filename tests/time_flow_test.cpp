#include "plan/time_flow.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace plan {
namespace {

struct Intervals {
  std::vector<int64_t> start, end;
  std::vector<double> weight;
  int units = 1;
};

std::string describe(const Intervals& s) {
  std::string text = std::to_string(s.units) + " units:";
  for (size_t j = 0; j < s.start.size(); ++j) {
    text += " [" + std::to_string(s.start[j]) + "-" + std::to_string(s.end[j]) + " w" +
            std::to_string(s.weight[j]) + "]";
  }
  return text;
}

// The most weight of a set of intervals with at most `units` at any point
// that holds every interval of `in` and none of `out`, by trying every set;
// TimeFlow::kNone when there is none.
double most(const Intervals& s, unsigned in, unsigned out) {
  const int n = static_cast<int>(s.start.size());
  double best = TimeFlow::kNone;
  for (unsigned set = 0; set < (1u << n); ++set) {
    if ((set & in) != in || (set & out) != 0) continue;
    bool fits = true;
    double w = 0;
    for (int i = 0; i < n && fits; ++i) {
      if (!(set >> i & 1u)) continue;
      w += s.weight[i];
      int running = 0;
      for (int k = 0; k < n; ++k) {
        if ((set >> k & 1u) && s.start[k] <= s.start[i] && s.start[i] < s.end[k]) ++running;
      }
      fits = running <= s.units;
    }
    if (fits) best = std::max(best, w);
  }
  return best;
}

// The flow's answer for every interval, with it in too, agrees with trying
// every set holding `in` and it, and none of `out`.
void expect_with_as_trying_every_set(TimeFlow& flow, const Intervals& s, unsigned in,
                                     unsigned out) {
  for (int j = 0; j < flow.size(); ++j) {
    const double expected = most(s, in | 1u << j, out);
    const double got = flow.with(j);
    if (expected == TimeFlow::kNone) {
      ASSERT_EQ(got, TimeFlow::kNone) << describe(s) << " with " << j;
    } else {
      ASSERT_NEAR(got, expected, 1e-9) << describe(s) << " with " << j;
    }
  }
}

// From `fewest` to 11 intervals on a coarse grid (shared and touching ends
// come often), 1 to 3 units, weights of either sign.
Intervals random_intervals(std::mt19937& rng, int fewest) {
  Intervals s;
  const int n = std::uniform_int_distribution<int>(fewest, 11)(rng);
  s.units = std::uniform_int_distribution<int>(1, 3)(rng);
  for (int j = 0; j < n; ++j) {
    s.start.push_back(std::uniform_int_distribution<int>(0, 10)(rng));
    s.end.push_back(s.start.back() + std::uniform_int_distribution<int>(1, 5)(rng));
    s.weight.push_back(std::uniform_int_distribution<int>(-2, 8)(rng) / 4.0);
  }
  return s;
}

// Random intervals on a coarse grid (shared and touching ends come often),
// weights of either sign; then showings fixed in or taken away one at a
// time, as a plan's walk does. After each step the flow's value and its
// answer for every interval agree with trying every set.
TEST(TimeFlow, TheMostWeightWithAnyIntervalInAgreesWithTryingEverySet) {
  std::mt19937 rng(4431);
  for (int round = 0; round < 300; ++round) {
    const Intervals s = random_intervals(rng, 1);
    const int n = static_cast<int>(s.start.size());
    TimeFlow flow(s.start, s.end, s.weight, s.units);
    unsigned in = 0, out = 0;
    for (int step = 0; step <= n; ++step) {
      ASSERT_NEAR(flow.value(), most(s, in, out), 1e-9) << describe(s) << " step " << step;
      ASSERT_NO_FATAL_FAILURE(expect_with_as_trying_every_set(flow, s, in, out));
      if (step == n) break;
      const int j = std::uniform_int_distribution<int>(0, n - 1)(rng);
      if ((in | out) >> j & 1u) continue;
      if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
        const bool fits = most(s, in | 1u << j, out) != TimeFlow::kNone;
        ASSERT_EQ(flow.fix(j), fits) << describe(s) << " fix " << j;
        if (fits) in |= 1u << j;
      } else {
        flow.take_away(j);
        out |= 1u << j;
      }
    }
  }
}

// A search goes back: every change after a mark is undone, and the flow
// answers again as it did at the mark.
TEST(TimeFlow, UndoingToAMarkAnswersAsAtTheMark) {
  std::mt19937 rng(5150);
  for (int round = 0; round < 300; ++round) {
    const Intervals s = random_intervals(rng, 2);
    const int n = static_cast<int>(s.start.size());
    TimeFlow flow(s.start, s.end, s.weight, s.units);
    struct Saved {
      size_t mark;
      unsigned in, out;
    };
    std::vector<Saved> marks;
    unsigned in = 0, out = 0;
    for (int step = 0; step < 3 * n; ++step) {
      const int what = std::uniform_int_distribution<int>(0, 3)(rng);
      if (what == 0) {
        marks.push_back({flow.mark(), in, out});
      } else if (what == 1 && !marks.empty()) {
        const size_t back = std::uniform_int_distribution<size_t>(0, marks.size() - 1)(rng);
        flow.undo(marks[back].mark);
        in = marks[back].in;
        out = marks[back].out;
        marks.resize(back);
      } else {
        const int j = std::uniform_int_distribution<int>(0, n - 1)(rng);
        if ((in | out) >> j & 1u) continue;
        if (what == 2) {
          if (flow.fix(j)) in |= 1u << j;
        } else {
          flow.take_away(j);
          out |= 1u << j;
        }
      }
      ASSERT_NEAR(flow.value(), most(s, in, out), 1e-9) << describe(s) << " step " << step;
      ASSERT_NO_FATAL_FAILURE(expect_with_as_trying_every_set(flow, s, in, out));
    }
  }
}

}  // namespace
}  // namespace plan

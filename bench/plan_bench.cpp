// The recording plan on a generated schedule, or CBC alone on it:
//   plan_bench SHOWINGS RECORDERS SEED plan|cbc [TIME_LIMIT]
// prints one line: the titles kept, whether the plan is proven the most and
// the earliest, the bound, the seconds taken (the schedule's making not
// counted), and the titles the greedy choice of a DVR scheduler keeps.
//
// `cbc` is the yardstick: the most titles only (no earliest plan), one
// model of the whole schedule (a 0-1 variable per showing, a row per title
// of two showings or more and per crowded moment), solved by CBC with its
// own default settings within the time limit.
//
// The schedule: 60 channels over 14 days, each a run of movies of 60 to 140
// minutes with gaps of 0 to 30 minutes between them, from which SHOWINGS
// are drawn at random; titles get one to five of them each.
//
// The greedy scheduler takes the showings in time order, each one whose
// title it has not taken yet when a recorder is free for the whole of it:
// a title's first showing when it fits, else a later one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "plan/binary_model.h"
#include "plan/moments.h"
#include "plan/part_view.h"
#include "plan/parts.h"
#include "plan/plan.h"

namespace {

plan::Problem generate(int showings, int recorders, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<plan::Showing> slots;
  for (int channel = 0; channel < 60; ++channel) {
    int64_t minute = std::uniform_int_distribution<int>(0, 23)(rng) * 5;
    while (minute < 14 * 24 * 60) {
      const int length = std::uniform_int_distribution<int>(12, 28)(rng) * 5;
      slots.push_back({minute * 60, (minute + length) * 60, 0});
      minute += length + std::uniform_int_distribution<int>(0, 6)(rng) * 5;
    }
  }
  std::shuffle(slots.begin(), slots.end(), rng);
  if (static_cast<int>(slots.size()) > showings) slots.resize(static_cast<size_t>(showings));
  plan::Problem p;
  p.recorders = recorders;
  for (size_t i = 0; i < slots.size();) {
    const int count = std::uniform_int_distribution<int>(1, 5)(rng);
    for (int k = 0; k < count && i < slots.size(); ++k) slots[i++].title = p.titles;
    ++p.titles;
  }
  std::stable_sort(slots.begin(), slots.end(), [](const plan::Showing& a, const plan::Showing& b) {
    return a.start < b.start;
  });
  p.showings = std::move(slots);
  return p;
}

// Time order; a showing is taken when its title is not in yet and fewer
// than N of those taken run at any moment of it.
int greedy(const plan::Problem& p) {
  std::vector<char> title_in(static_cast<size_t>(p.titles), 0);
  std::vector<int64_t> ends;  // of the showings taken that may still run
  int kept = 0;
  for (const plan::Showing& s : p.showings) {
    if (title_in[static_cast<size_t>(s.title)]) continue;
    // Those taken started no later than s: at s's start the most run.
    ends.erase(std::remove_if(ends.begin(), ends.end(), [&s](int64_t e) { return e <= s.start; }),
               ends.end());
    if (static_cast<int>(ends.size()) >= p.recorders) continue;
    ends.push_back(s.end);
    title_in[static_cast<size_t>(s.title)] = 1;
    ++kept;
  }
  return kept;
}

// CBC alone: the whole schedule as one model, its default settings.
plan::BinaryModel::Solution cbc_alone(const plan::Problem& p) {
  plan::Part all;
  for (size_t i = 0; i < p.showings.size(); ++i) all.showings.push_back(static_cast<int>(i));
  all.moments = plan::crowded_moments(p.showings, p.recorders);
  const plan::PartView view = plan::view_of(p, all, std::vector<char>(p.titles, 0));
  plan::BinaryModel model(view.size());
  plan::add_plan_rows(model, view);
  for (int j = 0; j < view.size(); ++j) model.set_weight(j, 1);
  return model.best(p.time_limit, nullptr, true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: plan_bench SHOWINGS RECORDERS SEED plan|cbc [TIME_LIMIT]\n");
    return 2;
  }
  plan::Problem p =
      generate(std::atoi(argv[1]), std::atoi(argv[2]), static_cast<unsigned>(std::atoi(argv[3])));
  const std::string what = argv[4];
  p.time_limit = argc > 5 ? std::atof(argv[5]) : 10.0;
  const auto start = std::chrono::steady_clock::now();
  int kept = 0;
  bool proven = false, earliest = false;
  int most = 0;
  if (what == "plan") {
    const plan::Plan plan = plan::make_plan(p);
    kept = static_cast<int>(plan.chosen.size());
    proven = plan.proven;
    earliest = plan.earliest;
    most = plan.most_possible;
  } else if (what == "cbc") {
    const plan::BinaryModel::Solution found = cbc_alone(p);
    kept = static_cast<int>(found.value);
    proven = found.proven;
    most = static_cast<int>(found.bound);
  } else {
    std::fprintf(stderr, "plan_bench: %s: not plan or cbc\n", what.c_str());
    return 2;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf(
      "showings=%zu titles=%d recorders=%d kept=%d proven=%d earliest=%d most=%d seconds=%.4f "
      "greedy=%d\n",
      p.showings.size(), p.titles, p.recorders, kept, proven, earliest, most, took.count(),
      greedy(p));
  return 0;
}

/*
 * Sweeps the showings once in order of start, with those still running in a heap, and records a
 * crowded set just before it first loses a showing.
 */
#include "plan/moments.h"

#include <algorithm>
#include <limits>

namespace plan {

std::vector<std::vector<int>> crowded_moments(const std::vector<Showing>& showings, int recorders) {
  std::vector<std::vector<int>> moments;
  std::vector<int> running;  // a heap with the earliest end on top
  const auto later_end = [&showings](int a, int b) { return showings[a].end > showings[b].end; };
  const size_t n = showings.size();
  size_t next = 0;
  while (next < n) {
    const int64_t now = showings[next].start;
    // Touching showings do not overlap: one that ends now has gone.
    while (!running.empty() && showings[running.front()].end <= now) {
      std::pop_heap(running.begin(), running.end(), later_end);
      running.pop_back();
    }
    while (next < n && showings[next].start == now) {
      running.push_back(static_cast<int>(next++));
      std::push_heap(running.begin(), running.end(), later_end);
    }
    const int64_t next_start =
        next < n ? showings[next].start : std::numeric_limits<int64_t>::max();
    // With one recorder and showings 0-10, 5-15 and 10-20, the start at 0 is passed over because
    // 10 > 5; then {0, 1} and {1, 2} are recorded. After the last start the maximum stands in, so
    // that set always counts as largest.
    const bool largest = showings[running.front()].end <= next_start;
    if (largest && static_cast<int>(running.size()) > recorders) {
      std::vector<int> moment(running);
      std::sort(moment.begin(), moment.end());
      moments.push_back(std::move(moment));
    }
  }
  return moments;
}

}  // namespace plan

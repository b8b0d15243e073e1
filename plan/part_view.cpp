/*
 * Gives one part dense numbers of its own, so that titles, showings and moments index plain
 * vectors, and states the plan's limits on that view twice: as rows for the model and as an exact
 * integer check of a choice. The two must change together, or a solution of the model could fail
 * the check. The greedy fill applies the same limits with running loads, so it need not check the
 * whole choice again for each showing.
 */
#include "plan/part_view.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace plan {

// `must_title` is indexed by the problem's title. Each title's list is filled by rising j, so its
// front() is the earliest showing, which first_showings_fit() relies on.
PartView view_of(const Problem& problem, const Part& part, const std::vector<char>& must_title) {
  PartView v;
  v.recorders = problem.recorders;
  v.showing = part.showings;
  const int n = v.size();
  std::unordered_map<int, int> local_title;
  std::unordered_map<int, int> local_showing;
  v.title_of.resize(n);
  v.start.resize(n);
  v.end.resize(n);
  for (int j = 0; j < n; ++j) {
    const Showing& s = problem.showings[v.showing[j]];
    local_showing.emplace(v.showing[j], j);
    // v.titles() is the next free number and is stored only for a new title: titles 7, 3, 7 become
    // 0, 1, 0.
    const auto [at, added] = local_title.emplace(s.title, v.titles());
    if (added) {
      v.title.push_back(s.title);
      v.must.push_back(must_title[s.title]);
      v.of_title.emplace_back();
    }
    v.title_of[j] = at->second;
    v.of_title[at->second].push_back(j);
    v.start[j] = s.start;
    v.end[j] = s.end;
  }
  v.moments_of.resize(n);
  for (const std::vector<int>& moment : part.moments) {
    std::vector<int> local;
    local.reserve(moment.size());
    for (const int i : moment) {
      const int j = local_showing.at(i);
      local.push_back(j);
      // The moment itself is appended after this loop, so the current size is already its index.
      v.moments_of[j].push_back(static_cast<int>(v.moments.size()));
    }
    v.moments.push_back(std::move(local));
  }
  return v;
}

void add_plan_rows(BinaryModel& model, const PartView& view) {
  for (int t = 0; t < view.titles(); ++t) {
    const std::vector<int>& showings = view.of_title[t];
    const bool must = view.must[t];
    // A lone showing of an optional title needs no row, as a 0-1 variable is at most 1 anyway.
    if (showings.size() > 1 || must) model.add_row(showings, must ? 1 : 0, 1);
  }
  for (const std::vector<int>& moment : view.moments) model.add_row(moment, 0, view.recorders);
}

bool fits(const PartView& view, const Choice& x) {
  if (static_cast<int>(x.size()) != view.size()) return false;
  for (int t = 0; t < view.titles(); ++t) {
    int taken = 0;
    for (const int j : view.of_title[t]) taken += x[j];
    if (taken > 1 || (view.must[t] && taken != 1)) return false;
  }
  for (const std::vector<int>& moment : view.moments) {
    int taken = 0;
    for (const int j : moment) taken += x[j];
    if (taken > view.recorders) return false;
  }
  return true;
}

int count(const Choice& x) { return static_cast<int>(std::count(x.begin(), x.end(), 1)); }

// What `x` already takes stays in. With one recorder and three titles at 0 to 100, 10 to 20 and 30
// to 40, the order of ends takes the two short ones, while the order of starts takes the long one
// and has no room left.
Choice filled(const PartView& view, Choice x, bool by_start) {
  const int n = view.size();
  std::vector<int> by_end(n);
  std::iota(by_end.begin(), by_end.end(), 0);
  if (!by_start) {
    std::stable_sort(by_end.begin(), by_end.end(),
                     [&view](int a, int b) { return view.end[a] < view.end[b]; });
  }
  std::vector<char> title_in(view.titles(), 0);
  std::vector<int> load(view.moments.size(), 0);
  for (int j = 0; j < n; ++j) {
    if (!x[j]) continue;
    title_in[view.title_of[j]] = 1;
    for (const int m : view.moments_of[j]) ++load[m];
  }
  for (const int j : by_end) {
    if (x[j] || title_in[view.title_of[j]]) continue;
    bool room = true;
    for (const int m : view.moments_of[j]) {
      if (load[m] >= view.recorders) room = false;
    }
    if (!room) continue;
    x[j] = 1;
    title_in[view.title_of[j]] = 1;
    for (const int m : view.moments_of[j]) ++load[m];
  }
  return x;
}

}  // namespace plan

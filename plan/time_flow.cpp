/*
 * Costs are negated weights, so the cheapest flow earns the most. The constructor builds the
 * network and sends the units one at a time; a later change runs shortest() and then augment(),
 * which reads the path, distances and origin the search left behind, so no other search may come
 * between the two. with() only searches and leaves the flow as it was. After the setup, flows,
 * potentials and states change through setters that log the old value, which is what undo() plays
 * back.
 */
#include "plan/time_flow.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

namespace plan {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// How shortest() reached a node.
enum Via : int { idle_forward, idle_backward, arc_forward, arc_backward };

}  // namespace

TimeFlow::TimeFlow(const std::vector<int64_t>& start, const std::vector<int64_t>& end,
                   const std::vector<double>& weight, int units)
    : units_(units), weight_(weight), arc_flow_(weight.size(), 0), state_(weight.size(), free_arc) {
  const int n = size();
  std::vector<int64_t> times;
  times.reserve(2 * static_cast<size_t>(n));
  times.insert(times.end(), start.begin(), start.end());
  times.insert(times.end(), end.begin(), end.end());
  std::sort(times.begin(), times.end());
  // Equal times share a node: showings 10 to 20 and 20 to 30 give nodes 0, 1 and 2, and one unit
  // can carry both through node 1.
  times.erase(std::unique(times.begin(), times.end()), times.end());
  nodes_ = static_cast<int>(times.size());
  const auto node_of = [&times](int64_t t) {
    return static_cast<int>(std::lower_bound(times.begin(), times.end(), t) - times.begin());
  };
  from_.resize(n);
  to_.resize(n);
  starting_.resize(nodes_);
  ending_.resize(nodes_);
  for (int j = 0; j < n; ++j) {
    from_[j] = node_of(start[j]);
    to_[j] = node_of(end[j]);
    starting_[from_[j]].push_back(j);
    ending_[to_[j]].push_back(j);
  }
  idle_flow_.assign(nodes_ > 0 ? nodes_ - 1 : 0, 0);
  dist_.assign(nodes_, kInfinity);
  via_.assign(nodes_, {});
  seen_.assign(nodes_, 0);
  done_.assign(nodes_, 0);
  if (nodes_ == 0) return;
  // Every arc runs forward in time: the distances from the first node, one
  // pass in time order, are potentials that no arc's reduced cost is
  // below zero for.
  potential_.assign(nodes_, 0.0);
  for (int v = 1; v < nodes_; ++v) {
    double d = potential_[v - 1];
    // A showing ends after it starts, so the potential of from_[j] is final by now. A single
    // showing of weight 1 gives potentials 0 and -1, and its reduced cost is -1 + 0 + 1 = 0.
    for (const int j : ending_[v]) d = std::min(d, potential_[from_[j]] - weight_[j]);
    potential_[v] = d;
  }
  for (int u = 0; u < units_; ++u) {
    if (shortest(0, nodes_ - 1) == kInfinity) break;
    augment(nodes_ - 1);
  }
  // Drops the log of the first flow, so that undo(0) comes back to this flow and not to an empty
  // network.
  keep();
}

// Going backward takes j out and gives up its weight, hence the other sign. The clamp keeps a
// rounding error from giving Dijkstra's search a step below zero.
double TimeFlow::reduced(int j, bool forward) const {
  const double c = forward ? -weight_[j] : weight_[j];
  const int u = forward ? from_[j] : to_[j];
  const int v = forward ? to_[j] : from_[j];
  return std::max(0.0, c + potential_[u] - potential_[v]);
}

double TimeFlow::shortest(int from, int to) {
  ++call_;
  settled_.clear();
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
  const auto reach = [this, &heap](int v, double d, int via, int arc) {
    // dist_ is not cleared between calls; an entry counts only when seen_ holds this call's
    // number.
    if (seen_[v] == call_ && dist_[v] <= d) return;
    seen_[v] = call_;
    dist_[v] = d;
    via_[v] = {via, arc};
    heap.emplace(d, v);
  };
  reach(from, 0.0, idle_forward, -1);
  origin_ = from;
  // A node is settled when it leaves the heap at its own distance; a
  // second entry for it is stale.
  while (!heap.empty()) {
    const auto [d, v] = heap.top();
    heap.pop();
    if (d > dist_[v] || done_[v]) continue;
    done_[v] = 1;
    settled_.push_back(v);
    if (v == to) break;
    if (v + 1 < nodes_ && idle_flow_[v] < units_) {
      reach(v + 1, d + std::max(0.0, potential_[v] - potential_[v + 1]), idle_forward, -1);
    }
    if (v > 0 && idle_flow_[v - 1] > 0) {
      reach(v - 1, d + std::max(0.0, potential_[v] - potential_[v - 1]), idle_backward, -1);
    }
    // Only free showings may change: a fixed one keeps its unit and a gone one stays empty.
    for (const int j : starting_[v]) {
      if (state_[j] == free_arc && !arc_flow_[j])
        reach(to_[j], d + reduced(j, true), arc_forward, j);
    }
    for (const int j : ending_[v]) {
      if (state_[j] == free_arc && arc_flow_[j]) {
        reach(from_[j], d + reduced(j, false), arc_backward, j);
      }
    }
  }
  for (const int v : settled_) done_[v] = 0;
  if (settled_.empty() || settled_.back() != to) return kInfinity;
  return dist_[to];
}

void TimeFlow::augment(int to) {
  const double total = dist_[to];
  // Walks from the target back to origin_, undoing each step's direction: a node reached by
  // idle_backward was entered from v + 1, so idle arc v loses a unit.
  for (int v = to; v != origin_;) {
    const int j = via_[v].arc;
    switch (via_[v].via) {
      case idle_forward:
        set_idle(v - 1, idle_flow_[v - 1] + 1);
        v = v - 1;
        break;
      case idle_backward:
        set_idle(v, idle_flow_[v] - 1);
        v = v + 1;
        break;
      case arc_forward:
        set_arc(j, 1);
        v = from_[j];
        break;
      default:
        set_arc(j, 0);
        v = to_[j];
        break;
    }
  }
  // With total 5, a node settled at distance 2 moves down by 3. Nodes not settled lie at `total`
  // or beyond and keep their potentials.
  for (const int v : settled_) {
    if (dist_[v] != total) set_potential(v, potential_[v] + dist_[v] - total);
  }
}

// The potentials cancel around the cycle, so the sum is its true cost. With one unit, showing 0 to
// 10 of weight 1 and showing 5 to 15 of weight 3, value_ is 3; for the first, reduced() is 0 and
// the way back costs 2, which gives 1.
double TimeFlow::with(int j) {
  if (state_[j] == gone_arc) return kNone;
  if (arc_flow_[j]) return value_;
  const double back = shortest(to_[j], from_[j]);
  if (back == kInfinity) return kNone;
  return value_ - (reduced(j, true) + back);
}

bool TimeFlow::fix(int j) {
  if (state_[j] == gone_arc) return false;
  if (!arc_flow_[j]) {
    // The unit j carries from now on arrives at its end and is missing at
    // its start: the cheapest way back closes the cycle.
    if (shortest(to_[j], from_[j]) == kInfinity) return false;
    augment(from_[j]);
    set_arc(j, 1);
  }
  // This also keeps the arc out of later searches, where its backward reduced cost could be below
  // zero.
  set_state(j, fixed_arc);
  return true;
}

void TimeFlow::take_away(int j) {
  // Marked gone before the search, which could otherwise send the unit straight back through j.
  set_state(j, gone_arc);
  if (!arc_flow_[j]) return;
  // Its unit goes from its start to its end another way.
  set_arc(j, 0);
  // The result needs no check: without j's unit, at most units_ - 1 units cross each step between
  // its start and its end, so the idle arcs there have room.
  shortest(from_[j], to_[j]);
  augment(to_[j]);
}

void TimeFlow::set_arc(int j, char flow) {
  trail_.push_back({Change::arc, j, static_cast<double>(arc_flow_[j])});
  value_ += flow ? weight_[j] : -weight_[j];
  arc_flow_[j] = flow;
}

void TimeFlow::set_idle(int k, int flow) {
  trail_.push_back({Change::idle, k, static_cast<double>(idle_flow_[k])});
  idle_flow_[k] = flow;
}

void TimeFlow::set_potential(int v, double potential) {
  trail_.push_back({Change::potential, v, potential_[v]});
  potential_[v] = potential;
}

void TimeFlow::set_state(int j, State state) {
  trail_.push_back({Change::state, j, static_cast<double>(state_[j])});
  state_[j] = state;
}

void TimeFlow::undo(size_t mark) {
  while (trail_.size() > mark) {
    const Change c = trail_.back();
    trail_.pop_back();
    switch (c.what) {
      case Change::arc:
        // Must come before the flow is restored, as the present flow tells which sign set_arc()
        // used.
        value_ -= arc_flow_[c.index] ? weight_[c.index] : -weight_[c.index];
        arc_flow_[c.index] = static_cast<char>(c.old);
        break;
      case Change::idle: idle_flow_[c.index] = static_cast<int>(c.old); break;
      case Change::potential: potential_[c.index] = c.old; break;
      case Change::state: state_[c.index] = static_cast<State>(c.old); break;
    }
  }
}

}  // namespace plan

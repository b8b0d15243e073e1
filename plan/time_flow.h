// Showings of the highest total weight with at most N at once, as a flow
// of N units along the time line: the distinct start and end times are the
// nodes, an idle arc of capacity N joins each to the next, and each showing
// is an arc of capacity 1 from its start to its end that earns its weight.
// The flow's arcs and a set of showings that never have more than N
// running are the same thing (a set of intervals is N-colourable when no
// point lies in more than N of them), so the flow is exact, not a
// relaxation.
//
// The flow is kept optimal (successive shortest paths with node potentials)
// while showings are fixed in or taken away, each change repaired by one
// shortest path rather than solved again, and it answers for any showing
// the most weight with that showing in too: the current best less the
// cheapest cycle through its arc in the residual graph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace plan {

class TimeFlow {
 public:
  static constexpr double kNone = -std::numeric_limits<double>::infinity();

  // Showing j runs from start[j] to end[j] (end after start; touching
  // showings do not overlap) and earns weight[j] (any sign).
  TimeFlow(const std::vector<int64_t>& start, const std::vector<int64_t>& end,
           const std::vector<double>& weight, int units);

  // The most weight of showings with at most N at once that take every
  // fixed showing and none taken away.
  double value() const { return value_; }
  bool used(int j) const { return arc_flow_[j] != 0; }
  // The same with showing j in too; kNone when the fixed showings leave it
  // no place (and for a showing taken away).
  double with(int j);
  // Showing j is in from now on; false (and nothing changed) when the
  // fixed showings leave it no place.
  bool fix(int j);
  // Showing j is out from now on; it must not be fixed.
  void take_away(int j);

  int size() const { return static_cast<int>(weight_.size()); }

  // Every change since mark() is undone by undo() with what mark() gave
  // (the flow is then as it was, optimal again).
  size_t mark() const { return trail_.size(); }
  void undo(size_t mark);
  // The changes so far are for good: the trail is emptied (no mark()
  // taken before may be undone to).
  void keep() { trail_.clear(); }

 private:
  enum State : char { free_arc, fixed_arc, gone_arc };

  // Dijkstra on reduced costs from `from`, stopping once `to` is settled;
  // the distance to `to`, or infinity when it cannot be reached.
  double shortest(int from, int to);
  // Sends one unit along the path the last shortest() found to `to`, and
  // moves the potentials so that every residual arc keeps a reduced cost
  // of at least zero.
  void augment(int to);
  double reduced(int j, bool forward) const;
  // Every change goes through these, which keep the trail.
  void set_arc(int j, char flow);
  void set_idle(int k, int flow);
  void set_potential(int v, double potential);
  void set_state(int j, State state);

  int units_;
  int nodes_ = 0;
  std::vector<int> from_, to_;  // showing -> its start node, its end node
  std::vector<double> weight_;
  std::vector<char> arc_flow_;
  std::vector<State> state_;
  std::vector<int> idle_flow_;                       // node k -> units on the idle arc k -> k+1
  std::vector<std::vector<int>> starting_, ending_;  // node -> the showings that start, end there
  std::vector<double> potential_;
  double value_ = 0;

  struct Change {
    enum What : char { arc, idle, potential, state } what;
    int index;
    double old;
  };
  std::vector<Change> trail_;

  // shortest()'s work, kept between calls.
  std::vector<double> dist_;
  // How a node was reached: along an idle arc or a showing's, forward or
  // backward, and which showing's.
  struct Reached {
    int via;
    int arc;
  };
  std::vector<Reached> via_;
  std::vector<unsigned> seen_;  // the call that reached a node last
  std::vector<char> done_;
  std::vector<int> settled_;  // in the order settled: the target last when reached
  int origin_ = 0;
  unsigned call_ = 0;
};

}  // namespace plan

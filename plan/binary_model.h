// The one place that knows the mixed-integer programming library (COIN-OR
// CBC, with its LP solver CLP): a model of 0-1 variables whose rows are sums
// of some of them between two bounds, and the three questions the plan asks
// of it. Nothing else in the program names the library.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace plan {

// Values (scores, bounds, relaxed variables) within this of a whole number
// are taken as that number.
constexpr double kWholeTolerance = 1e-6;

class BinaryModel {
 public:
  // `columns` variables, each 0 or 1, every objective weight 0, no rows.
  explicit BinaryModel(int columns);
  ~BinaryModel();
  BinaryModel(const BinaryModel&) = delete;
  BinaryModel& operator=(const BinaryModel&) = delete;

  int columns() const;

  // lower <= sum of the variables `columns` <= upper.
  void add_row(std::span<const int> columns, int lower, int upper);
  // The objective is maximised: sum of weight[i] * x[i]. The weights are
  // whole numbers, so the search knows that no plan lies between two values.
  void set_weight(int column, long weight);
  // Fixes a variable to 0 or 1, or frees it again (lower 0, upper 1).
  void set_bounds(int column, int lower, int upper);

  struct Solution {
    // The best 0-1 point found (empty when none was), and what it scores.
    std::vector<char> x;
    long value = 0;
    // No 0-1 point scores more than this (the search's bound, rounded down).
    long bound = 0;
    bool proven = false;      // x is the best there is, or there is none
    bool infeasible = false;  // proven that no 0-1 point meets the rows
  };

  // The best 0-1 point, searched for at most `seconds`. `start`, when given,
  // is a point that meets every row: the search looks only for better ones,
  // and the start is the answer when it finds none.
  // `library_defaults` runs the library's solver with its own settings
  // (cuts, strong branching), as its command-line program would, for a
  // yardstick; the plan's own settings suit these rows better.
  Solution best(double seconds, const std::vector<char>* start = nullptr,
                bool library_defaults = false);

  // Any 0-1 point that meets the rows and scores at least `at_least`,
  // searched for at most `seconds`: x is empty and `infeasible` set when
  // there is none, x empty and `proven` false when the time ran out first.
  Solution any(double seconds, long at_least);

  // The relaxation (each variable anywhere from its lower to its upper
  // bound), solved in at most `seconds` from where the previous one ended,
  // which makes a run of small changes cheap: no point meets the rows (a proof that no 0-1 point
  // does either), the best point found is a 0-1 point (x), or it is not, or
  // the LP solver gave up (time, numerical trouble), which proves nothing.
  struct Relaxed {
    enum Outcome { infeasible, integral, fractional, unknown } outcome = unknown;
    double value = 0;     // what the best point scores, when there is one
    std::vector<char> x;  // the 0-1 point, when integral
  };
  Relaxed relax(double seconds);

  // After a relax() that found a best point, until the model changes: the
  // value of variable j there, and the most the best point's score could
  // be with j at 1 instead, by the relaxation's duals (the score less what
  // moving j costs; the score itself for a j above 0). A bound of
  // LP duality: no point with j = 1, 0-1 or not, scores more.
  double relaxed_value(int j) const;
  double bound_with(int j) const;
  // The duals of the rows in the order added, each the most the best
  // point's score would gain from one more in that row's upper bound (0
  // or more for a row the best point presses against from below its upper
  // bound, whatever the library's sign convention).
  std::vector<double> row_prices() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plan

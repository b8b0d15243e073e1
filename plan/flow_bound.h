// A bound on the titles of any plan of a part that takes a given showing
// together with the showings decided so far, for every showing at once.
//
// Each title gets a price of 0 or more, and its row "at most one showing"
// goes into the objective: a showing then earns 1 less its title's price,
// the prices are earned whatever is taken, and what remains is the choice
// of showings with at most N at once, which a flow on the time line solves
// exactly (plan/time_flow.h). For any prices this bounds the titles of
// every plan from above (each title's row holds, so each title's price is
// earned at most once more than it is paid); at the relaxation's duals it
// equals the relaxation's value, and forcing one showing in costs no more
// than the flow's cheapest cycle through it, so one flow bounds every
// showing.
#pragma once

#include <memory>
#include <vector>

#include "plan/binary_model.h"
#include "plan/part_view.h"
#include "plan/time_flow.h"

namespace plan {

class FlowBound {
 public:
  // `model` holds the part's rows (add_plan_rows) and has just been
  // relaxed with a best point found; its duals become the prices. Without
  // a model, every price is 0 (the bound is then the most showings that
  // fit, titles aside).
  FlowBound(const PartView& view, const BinaryModel* model);

  // No plan that takes j with every showing taken so far and none passed
  // over keeps more titles than this; TimeFlow::kNone when none takes j.
  double with(int j);
  // The same for any plan at all: the bound at the current decisions.
  double value() const;
  // j is taken from now on (some plan takes it with the decisions made);
  // its title's other showings go.
  void take(int j);
  // j is passed over from now on.
  void pass_over(int j);
  // Whether j is out: passed over, or its title taken at another showing.
  bool gone(int j) const { return gone_[j] != 0; }

  // As TimeFlow's: take(), pass_over() since mark() undone by undo().
  struct Mark {
    size_t flow, dropped;
    double price_sum;
  };
  Mark mark() const { return {flow_->mark(), dropped_.size(), price_sum_}; }
  void undo(const Mark& mark);
  void keep();

 private:
  void drop(int j);

  const PartView& view_;
  std::vector<double> price_;       // of each title
  double price_sum_ = 0;            // of the titles with a showing left
  std::vector<int> live_of_title_;  // showings not passed over, of each title
  std::vector<char> gone_;          // showings out of the flow
  std::vector<int> dropped_;        // the showings gone since keep()
  std::unique_ptr<TimeFlow> flow_;
};

}  // namespace plan

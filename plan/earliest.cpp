#include "plan/earliest.h"

#include <algorithm>

namespace plan {

namespace {

class Walk {
 public:
  Walk(const PartView& view, const Choice& best)
      : view_(view), model_(view.size()), plan_(best), most_(count(best)),
        decided_(view.size(), 0), title_in_(view.titles(), 0), load_(view.moments.size(), 0) {
    add_plan_rows(model_, view);
    std::vector<int> all(view.size());
    for (int j = 0; j < view.size(); ++j) all[j] = j;
    model_.add_row(all, most_, view.size());
    // The relaxation leans towards the earlier showings, so that the points
    // it finds are often the next plans wanted.
    for (int j = 0; j < view.size(); ++j) model_.set_weight(j, view.size() - j);
  }

  bool run(const Deadline& deadline) {
    for (int j = 0; j < view_.size(); ++j) {
      if (!room_for(j)) {
        pass_over(j);
        continue;
      }
      if (plan_[j]) {
        take(j);
        continue;
      }
      // Is there a plan with the most titles that takes j besides the
      // showings taken so far?
      model_.set_bounds(j, 1, 1);
      const BinaryModel::Relaxed relaxed = model_.relax();
      if (relaxed.outcome == BinaryModel::Relaxed::infeasible) {
        pass_over(j);
        continue;
      }
      if (relaxed.outcome == BinaryModel::Relaxed::integral && agrees(relaxed.x)) {
        plan_ = relaxed.x;
        take(j);
        continue;
      }
      if (deadline.passed()) return unsettled(j);
      const BinaryModel::Solution found = model_.any(deadline.left());
      if (!found.x.empty() && agrees(found.x)) {
        plan_ = found.x;
        take(j);
      } else if (found.infeasible) {
        pass_over(j);
      } else {
        return unsettled(j);
      }
    }
    return true;
  }

  const Choice& plan() const { return plan_; }

 private:
  // Whether the showings taken so far leave j a place: its title is not in
  // yet and no moment it runs at is full.
  bool room_for(int j) const {
    if (title_in_[view_.title_of[j]]) return false;
    for (const int m : view_.moments_of[j]) {
      if (load_[m] >= view_.recorders) return false;
    }
    return true;
  }

  void take(int j) {
    decided_[j] = 1;
    model_.set_bounds(j, 1, 1);
    title_in_[view_.title_of[j]] = 1;
    for (const int m : view_.moments_of[j]) ++load_[m];
    // The title's later showings are out from now on.
    for (const int k : view_.of_title[view_.title_of[j]]) {
      if (k > j) model_.set_bounds(k, 0, 0);
    }
  }

  void pass_over(int j) {
    decided_[j] = 1;
    model_.set_bounds(j, 0, 0);
  }

  // Whether a point the library gave is a plan with the most titles that
  // keeps every decision made so far (checked here exactly, whatever the
  // library's tolerances).
  bool agrees(const Choice& x) const {
    if (!fits(view_, x) || count(x) < most_) return false;
    for (int k = 0; k < view_.size(); ++k) {
      if (decided_[k] && x[k] != plan_[k]) return false;
    }
    return true;
  }

  // The deadline came before j was decided: the plan stays the last one
  // found, which keeps every decision so far.
  bool unsettled(int j) {
    model_.set_bounds(j, 0, 1);
    return false;
  }

  const PartView& view_;
  BinaryModel model_;
  Choice plan_;
  int most_;
  std::vector<char> decided_;
  std::vector<char> title_in_;
  std::vector<int> load_;
};

}  // namespace

Choice earliest_plan(const PartView& view, const Choice& best, const Deadline& deadline, bool* settled) {
  Walk walk(view, best);
  *settled = walk.run(deadline);
  return walk.plan();
}

}  // namespace plan

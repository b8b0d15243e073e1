#include "plan/flow_bound.h"

#include <algorithm>

namespace plan {

FlowBound::FlowBound(const PartView& view, const BinaryModel* model)
    : view_(view),
      price_(view.titles(), 0.0),
      live_of_title_(view.titles(), 0),
      gone_(view.size(), 0) {
  if (model != nullptr) {
    // add_plan_rows gives a row to each title of two showings or more and
    // to each title that must be in, in title order; a title of one
    // showing has none (its variable's bound is its row), so its price is 0.
    const std::vector<double> rows = model->row_prices();
    size_t r = 0;
    for (int t = 0; t < view.titles(); ++t) {
      if (view.of_title[t].size() > 1 || view.must[t]) price_[t] = std::max(0.0, rows[r++]);
    }
  }
  std::vector<double> weight(view.size());
  for (int j = 0; j < view.size(); ++j) {
    weight[j] = 1.0 - price_[view.title_of[j]];
    ++live_of_title_[view.title_of[j]];
  }
  for (const double p : price_) price_sum_ += p;
  flow_ = std::make_unique<TimeFlow>(view.start, view.end, weight, view.recorders);
}

double FlowBound::with(int j) {
  const double w = flow_->with(j);
  return w == TimeFlow::kNone ? w : price_sum_ + w;
}

double FlowBound::value() const { return price_sum_ + flow_->value(); }

void FlowBound::take(int j) {
  flow_->fix(j);
  for (const int k : view_.of_title[view_.title_of[j]]) {
    if (k != j) drop(k);
  }
}

void FlowBound::pass_over(int j) { drop(j); }

void FlowBound::drop(int j) {
  if (gone_[j]) return;
  gone_[j] = 1;
  dropped_.push_back(j);
  flow_->take_away(j);
  // A title with no showing left has no row to price.
  if (--live_of_title_[view_.title_of[j]] == 0) price_sum_ -= price_[view_.title_of[j]];
}

void FlowBound::undo(const Mark& mark) {
  flow_->undo(mark.flow);
  while (dropped_.size() > mark.dropped) {
    const int j = dropped_.back();
    dropped_.pop_back();
    gone_[j] = 0;
    ++live_of_title_[view_.title_of[j]];
  }
  price_sum_ = mark.price_sum;
}

void FlowBound::keep() {
  flow_->keep();
  dropped_.clear();
}

}  // namespace plan

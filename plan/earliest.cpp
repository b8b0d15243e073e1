#include "plan/earliest.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "plan/flow_bound.h"

namespace plan {

namespace {

// The search in time order gives up after this many steps back without
// getting further: it is then trying the showings before a dead end one
// combination after another, which the library's search does better.
constexpr long kBacksAtOnePlace = 200;

class Walk {
 public:
  Walk(const PartView& view, BinaryModel& model, const Choice& best, std::vector<Decision>* how)
      : view_(view),
        model_(model),
        how_(how),
        plan_(best),
        most_(count(best)),
        decided_(view.size(), 0),
        title_in_(view.titles(), 0),
        load_(view.moments.size(), 0),
        plan_load_(view.moments.size(), 0) {
    if (how_ != nullptr) how_->assign(view.size(), Decision::no_room);
    count_plan_load();
  }

  bool run(const Deadline& deadline) {
    make_flow(deadline);
    for (int j = 0; j < view_.size(); ++j) {
      if (!room_for(j)) {
        pass_over(j, Decision::no_room);
      } else if (plan_[j] || swapped_in(j)) {
        take(j, Decision::from_plan);
      } else if (ruled_out(j)) {
        pass_over(j, Decision::by_bound);
      } else if (const Dived dived = repaired(j) ? Dived::found : dive(j, deadline);
                 dived == Dived::found) {
        take(j, Decision::by_repair);
      } else if (dived == Dived::none) {
        pass_over(j, Decision::by_search);
      } else if (refuted(j, deadline)) {
        pass_over(j, Decision::by_lp);
      } else {
        // Is there a plan with the most titles that takes j besides the
        // showings taken so far? The relaxation may prove there is not, or
        // find one; else the search decides.
        model_.set_bounds(j, 1, 1);
        const BinaryModel::Relaxed relaxed = model_.relax(deadline.left());
        relaxed_ = relaxed.outcome != BinaryModel::Relaxed::unknown;
        if (relaxed.outcome == BinaryModel::Relaxed::infeasible ||
            (relaxed_ && relaxed.value < most_ - kWholeTolerance)) {
          pass_over(j, Decision::by_lp);
        } else if (relaxed.outcome == BinaryModel::Relaxed::integral && agrees(relaxed.x)) {
          replace_plan(relaxed.x);
          take(j, Decision::by_lp);
        } else {
          // The search from the plan in hand again, led by the
          // relaxation's values; then the search in time order, for about
          // two passes over the part (one completes the plan when its
          // bound holds); the library's search when that is not enough.
          if (relaxed.outcome == BinaryModel::Relaxed::fractional &&
              dive(j, deadline, true) == Dived::found) {
            take(j, Decision::by_repair);
            continue;
          }
          model_.set_bounds(j, 0, 1);
          const Searched searched = search_rest(j, 2L * view_.size() + 1000, deadline);
          if (searched == Searched::found) return true;
          if (deadline.passed()) return false;
          model_.set_bounds(j, 1, 1);
          const BinaryModel::Solution found = model_.any(deadline.left(), most_);
          if (!found.x.empty() && agrees(found.x)) {
            replace_plan(found.x);
            take(j, Decision::by_search);
          } else if (found.infeasible) {
            pass_over(j, Decision::by_search);
          } else {
            model_.set_bounds(j, 0, 1);
            return false;
          }
        }
      }
    }
    return true;
  }

  const Choice& plan() const { return plan_; }

  bool search_all(const Deadline& deadline, long budget = std::numeric_limits<long>::max()) {
    make_flow(deadline);
    return search_rest(0, budget, deadline) == Searched::found;
  }

  void no_search_from_plan() { dive_steps_ = 0; }

  // The search alone for a plan with `titles` titles (plan_ is then no
  // plan of the part, only a start for the search's choice).
  void aim_at(int titles) { most_ = titles; }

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

  // The plan with j in place of its title's later showing, when that fits:
  // j's moments hold one more, the other showing's one fewer.
  bool swapped_in(int j) {
    int other = -1;
    for (const int k : view_.of_title[view_.title_of[j]]) {
      if (plan_[k]) other = k;
    }
    if (other < 0) return false;
    for (const int m : view_.moments_of[j]) {
      const bool leaves = std::find(view_.moments_of[other].begin(), view_.moments_of[other].end(),
                                    m) != view_.moments_of[other].end();
      if (plan_load_[m] + 1 - (leaves ? 1 : 0) > view_.recorders) return false;
    }
    plan_[other] = 0;
    for (const int m : view_.moments_of[other]) --plan_load_[m];
    plan_[j] = 1;
    for (const int m : view_.moments_of[j]) ++plan_load_[m];
    return true;
  }

  // A plan with j taken, by one exchange: j in place of its title's other
  // showing, one showing of the plan that then leaves no room out, and some
  // showing not yet decided put in its place (its own title's, or a title
  // left out).
  bool repaired(int j) {
    int other = -1;
    for (const int k : view_.of_title[view_.title_of[j]]) {
      if (plan_[k]) other = k;
    }
    const auto runs_at = [this](int k, int m) {
      return k >= 0 && std::find(view_.moments_of[k].begin(), view_.moments_of[k].end(), m) !=
                           view_.moments_of[k].end();
    };
    std::vector<int> full;  // j's moments that one too many would hold
    for (const int m : view_.moments_of[j]) {
      if (plan_load_[m] + 1 - (runs_at(other, m) ? 1 : 0) > view_.recorders) full.push_back(m);
    }
    if (full.empty()) return false;
    for (const int u : view_.moments[full.front()]) {
      if (!plan_[u] || decided_[u] || u == other) continue;
      if (!std::all_of(full.begin(), full.end(), [&](int m) { return runs_at(u, m); })) continue;
      Choice q = plan_;
      if (other >= 0) q[other] = 0;
      q[j] = 1;
      q[u] = 0;
      for (int v = j + 1; v < view_.size(); ++v) {
        if (q[v] || decided_[v] || v == u) continue;
        bool title_free = true;
        for (const int k : view_.of_title[view_.title_of[v]]) title_free = title_free && !q[k];
        if (!title_free) continue;
        bool room = true;
        for (const int m : view_.moments_of[v]) {
          const int held = plan_load_[m] - runs_at(other, m) + runs_at(j, m) - runs_at(u, m);
          if (held + 1 > view_.recorders) room = false;
        }
        if (!room) continue;
        q[v] = 1;
        if (agrees_but(q, j)) {
          replace_plan(q);
          return true;
        }
        q[v] = 0;
      }
    }
    return false;
  }

  // A plan with j taken, by a search from the plan in hand: the showings
  // from j on are decided in time order, each as the plan in hand has it
  // unless the flow's bound or the room left says otherwise (and, while
  // the choice holds fewer titles than the plan in hand, a title the plan
  // leaves out is put in where it can be), going back to the last choice
  // when the bound falls below the most. It ends as soon as the choice so
  // far and the rest of the plan in hand make a plan with the most titles:
  // nothing the choice changed runs on into the rest, and it keeps no
  // title twice. Having tried every way, it proves that no plan takes j.
  enum class Dived { found, none, gave_up };
  struct Dove {
    int showing;
    FlowBound::Mark mark;  // the bound before the showing was decided
    bool took;
    bool other_tried;  // the second way was tried (or is no way)
    // Up to this step: the titles the choice keeps less than the plan in
    // hand does, and the latest end of a showing decided otherwise.
    int short_of;
    int64_t changed_until;
  };

  Dived dive(int j, const Deadline& deadline, bool guided = false) {
    if (dive_steps_ <= 0) return Dived::gave_up;
    std::vector<Dove> path;
    const FlowBound::Mark start = bound_->mark();
    const int n = view_.size();
    long steps = 0;
    Dived result = Dived::none;
    bool forward = decide_dive(j, true, &path);
    for (;;) {
      if (++steps > dive_steps_ || ((steps & 255) == 0 && deadline.passed())) {
        result = Dived::gave_up;
        break;
      }
      if (forward) {
        const int k = path.back().showing;
        if (Choice q; rejoins(path, &q)) {
          undo_dive(path, start);
          replace_plan(q);
          return Dived::found;
        }
        if (k + 1 < n) {
          forward = decide_dive(k + 1, prefers_take(k + 1, path, guided), &path);
          continue;
        }
      }
      // Back to the last showing that has a way not tried yet.
      while (!path.empty() && path.back().other_tried) {
        undo_step(path);
      }
      if (path.empty()) break;
      const Dove last = path.back();
      undo_step(path);
      forward = try_dive(last.showing, !last.took, true, &path);
    }
    undo_dive(path, start);
    return result;
  }

  // Decides k the way preferred, else the other way; false when neither
  // is open (nothing is then on the path for k).
  bool decide_dive(int k, bool take_first, std::vector<Dove>* path) {
    return try_dive(k, take_first, false, path) || try_dive(k, !take_first, true, path);
  }

  // Takes k (or passes it over) when the room and the bound allow it,
  // pushing the step; `second` marks it as the last way tried at k.
  bool try_dive(int k, bool take_k, bool second, std::vector<Dove>* path) {
    const FlowBound::Mark before = bound_->mark();
    if (take_k) {
      if (!room_for(k) || bound_->with(k) < most_ - kWholeTolerance) return false;
      note_taken(k, 1);
      bound_->take(k);
    } else {
      if (path->empty() || loses_must(k)) return false;  // j itself is taken
      bound_->pass_over(k);
    }
    const bool changed = take_k != (plan_[k] != 0);
    int short_of = path->empty() ? 0 : path->back().short_of;
    int64_t until = path->empty() ? view_.start[k] : path->back().changed_until;
    if (changed) {
      short_of += take_k ? -1 : 1;
      until = std::max(until, view_.end[k]);
    }
    path->push_back({k, before, take_k, second, short_of, until});
    if (holds_most()) return true;
    undo_step(*path);
    return false;
  }

  void undo_step(std::vector<Dove>& path) {
    const Dove last = path.back();
    path.pop_back();
    bound_->undo(last.mark);
    if (last.took) note_taken(last.showing, -1);
  }

  void undo_dive(std::vector<Dove>& path, const FlowBound::Mark& start) {
    while (!path.empty()) undo_step(path);
    bound_->undo(start);
  }

  // Whether k is better taken first: as the plan in hand has it, except
  // that while the choice keeps fewer titles than the plan in hand, a
  // showing of a title the rest of the plan leaves out is tried first;
  // `guided`, as the relaxation's last point has it.
  bool prefers_take(int k, const std::vector<Dove>& path, bool guided) const {
    if (guided) return model_.relaxed_value(k) > 0.5;
    if (plan_[k]) return true;
    const int at = plan_title_at_[view_.title_of[k]];
    return path.back().short_of > 0 && (at < 0 || at < k);
  }

  // Whether the choice along `path` (from the showing it takes first) and
  // the plan in hand from the next showing on make a plan with the most
  // titles (put in *q).
  bool rejoins(const std::vector<Dove>& path, Choice* q) const {
    const Dove& last = path.back();
    const int k = last.showing;
    if (last.short_of > 0) return false;
    if (k + 1 < view_.size() && last.changed_until > view_.start[k + 1]) return false;
    for (const Dove& d : path) {
      if (d.took && !plan_[d.showing] && plan_title_at_[view_.title_of[d.showing]] > k)
        return false;
    }
    *q = plan_;
    for (const Dove& d : path) (*q)[d.showing] = d.took ? 1 : 0;
    return agrees_but(*q, path.front().showing);
  }

  // agrees(), for a plan that also takes the undecided j.
  bool agrees_but(const Choice& x, int j) const {
    return fits(view_, x) && count(x) >= most_ && x[j] == 1;
  }

  // Whether the relaxation already proves that no plan with the most titles
  // takes j: its last solution, brought up to the decisions made since,
  // bounds what any plan with j can keep.
  bool refuted(int j, const Deadline& deadline) {
    if (!relaxed_ || stale_) {
      if (deadline.passed()) return false;
      const BinaryModel::Relaxed relaxed = model_.relax(deadline.left());
      stale_ = false;
      relaxed_ = relaxed.outcome != BinaryModel::Relaxed::unknown &&
                 relaxed.outcome != BinaryModel::Relaxed::infeasible;
      // A 0-1 point with the most titles that keeps the decisions is the
      // plan to go on from: the showings it takes need no question.
      if (relaxed.outcome == BinaryModel::Relaxed::integral && agrees(relaxed.x))
        replace_plan(relaxed.x);
    }
    return relaxed_ && model_.bound_with(j) < most_ - kWholeTolerance;
  }

  // The rest of the walk, from j on, as a search in time order: each
  // showing is taken when the flow's bound lets a plan with the most titles
  // take it with the showings taken so far, else passed over; a branch
  // whose bound falls below the most goes back to the last showing it took
  // and passes that over instead. "Take" comes first at every showing, so
  // the first plan the search completes is the earliest.
  //
  // The search gives up after `budget` steps (or at the deadline) and
  // leaves everything as it found it; so it does when there is no such
  // plan, which cannot be while plan_ keeps every decision.
  enum class Searched { found, none, gave_up };
  struct Taken {
    int showing;
    FlowBound::Mark mark;  // the bound before it was taken
  };

  Searched search_rest(int j, long budget, const Deadline& deadline) {
    std::vector<Taken> taken;
    const FlowBound::Mark start = bound_->mark();
    Choice x = plan_;
    const int n = view_.size();
    long steps = 0;
    int frontier = j;  // the furthest showing reached
    long backs = 0;    // steps back since the frontier last moved
    for (int k = j;;) {
      if (k == n) {
        if (fits(view_, x) && count(x) >= most_) break;
      } else {
        if (k > frontier) {
          frontier = k;
          backs = 0;
        }
        if (++steps > budget || backs > kBacksAtOnePlace ||
            ((steps & 255) == 0 && deadline.passed())) {
          give_up(taken, start);
          return Searched::gave_up;
        }
        const bool room = room_for(k);
        if (room && bound_->with(k) >= most_ - kWholeTolerance) {
          taken.push_back({k, bound_->mark()});
          x[k] = 1;
          note_taken(k, 1);
          bound_->take(k);
          decide(k, Decision::by_search);
          if (holds_most() && drop_shut_out(k)) {
            ++k;
            continue;
          }
        } else {
          x[k] = 0;
          bound_->pass_over(k);
          decide(k, room ? Decision::by_bound : Decision::no_room);
          if (holds_most() && !loses_must(k)) {
            ++k;
            continue;
          }
        }
      }
      // Back to the last showing taken, passed over now.
      for (;;) {
        if (taken.empty()) {
          give_up(taken, start);
          return Searched::none;
        }
        ++backs;
        const Taken last = taken.back();
        taken.pop_back();
        bound_->undo(last.mark);
        note_taken(last.showing, -1);
        x[last.showing] = 0;
        bound_->pass_over(last.showing);
        decide(last.showing, Decision::by_search);
        if (holds_most() && !loses_must(last.showing)) {
          k = last.showing + 1;
          break;
        }
      }
    }
    replace_plan(x);
    std::fill(decided_.begin(), decided_.end(), 1);
    return Searched::found;
  }

  // Back to the bound at `start`, with no showing of `taken` in.
  void give_up(const std::vector<Taken>& taken, const FlowBound::Mark& start) {
    for (const Taken& t : taken) note_taken(t.showing, -1);
    bound_->undo(start);
  }

  // After k is taken: a title left without a showing that has room beside
  // the showings taken is out of every plan from here, and its showings go
  // from the bound now rather than one by one as the search comes to them.
  // False when that takes a title that must be in.
  bool drop_shut_out(int k) {
    for (const int m : view_.moments_of[k]) {
      if (load_[m] < view_.recorders) continue;
      for (const int s : view_.moments[m]) {
        const int t = view_.title_of[s];
        if (s == k || title_in_[t] || bound_->gone(s)) continue;
        bool open = false;
        for (const int other : view_.of_title[t]) {
          if (!bound_->gone(other) && room_for(other)) {
            open = true;
            break;
          }
        }
        if (open) continue;
        if (view_.must[t]) return false;
        for (const int other : view_.of_title[t]) bound_->pass_over(other);
      }
    }
    return holds_most();
  }

  // Whether passing over k leaves a title that must be in without a
  // showing (the earlier ones of its title are passed over already).
  bool loses_must(int k) const {
    const int t = view_.title_of[k];
    return view_.must[t] && !title_in_[t] && view_.of_title[t].back() == k;
  }

  bool holds_most() const { return bound_->value() >= most_ - kWholeTolerance; }

  // The showings taken at k's title and moments, one more or one fewer.
  void note_taken(int k, int more) {
    title_in_[view_.title_of[k]] = more > 0 ? 1 : 0;
    for (const int m : view_.moments_of[k]) load_[m] += more;
  }

  // The flow's bound, its prices from the relaxation's duals at the root.
  void make_flow(const Deadline& deadline) {
    if (!deadline.passed()) {
      const BinaryModel::Relaxed root = model_.relax(deadline.left());
      stale_ = false;
      relaxed_ = root.outcome == BinaryModel::Relaxed::fractional ||
                 root.outcome == BinaryModel::Relaxed::integral;
      if (root.outcome == BinaryModel::Relaxed::integral && agrees(root.x)) replace_plan(root.x);
    }
    bound_ = std::make_unique<FlowBound>(view_, relaxed_ ? &model_ : nullptr);
  }

  // Whether the flow proves that no plan with the most titles takes j with
  // the showings taken so far.
  bool ruled_out(int j) { return bound_->with(j) < most_ - kWholeTolerance; }

  // How j was decided, for the caller that asks.
  void decide(int j, Decision how) {
    if (how_ != nullptr) (*how_)[j] = how;
  }

  void take(int j, Decision how) {
    decide(j, how);
    bound_->take(j);
    bound_->keep();
    decided_[j] = 1;
    model_.set_bounds(j, 1, 1);
    if (relaxed_ && model_.relaxed_value(j) < 1 - kWholeTolerance) stale_ = true;
    note_taken(j, 1);
    // The title's later showings are out from now on.
    for (const int k : view_.of_title[view_.title_of[j]]) {
      if (k > j) fix_out(k);
    }
  }

  void pass_over(int j, Decision how) {
    decide(j, how);
    decided_[j] = 1;
    fix_out(j);
  }

  void fix_out(int k) {
    bound_->pass_over(k);
    bound_->keep();
    model_.set_bounds(k, 0, 0);
    if (relaxed_ && model_.relaxed_value(k) > kWholeTolerance) stale_ = true;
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

  void replace_plan(const Choice& x) {
    plan_ = x;
    count_plan_load();
  }

  void count_plan_load() {
    std::fill(plan_load_.begin(), plan_load_.end(), 0);
    plan_title_at_.assign(view_.titles(), -1);
    for (int j = 0; j < view_.size(); ++j) {
      if (!plan_[j]) continue;
      plan_title_at_[view_.title_of[j]] = j;
      for (const int m : view_.moments_of[j]) ++plan_load_[m];
    }
  }

  const PartView& view_;
  BinaryModel& model_;  // the relaxation's objective: the titles kept
  std::vector<Decision>* how_;
  Choice plan_;  // a plan with the most titles that keeps every decision
  int most_;
  std::vector<char> decided_;
  std::vector<char> title_in_;      // of the showings taken
  std::vector<int> load_;           // showings taken at each moment
  std::vector<int> plan_load_;      // the plan's showings at each moment
  std::vector<int> plan_title_at_;  // title -> the plan's showing of it, or -1
  // The search from the plan in hand gives up after about two passes over
  // the part.
  long dive_steps_ = 2L * view_.size() + 1000;
  bool relaxed_ = false;  // the relaxation's last solve found a best point
  bool stale_ = true;     // and a decision since does not agree with it
  std::unique_ptr<FlowBound> bound_;
};

}  // namespace

Choice earliest_plan(const PartView& view, BinaryModel& model, const Choice& best,
                     const Deadline& deadline, bool* settled, std::vector<Decision>* how,
                     Ways ways) {
  Walk walk(view, model, best, how);
  if (ways != Ways::all) walk.no_search_from_plan();
  *settled = ways == Ways::search_in_time_order ? walk.search_all(deadline) : walk.run(deadline);
  return walk.plan();
}

Choice earliest_reaching(const PartView& view, BinaryModel& model, int titles,
                         const Deadline& deadline) {
  Walk walk(view, model, Choice(view.size(), 0), nullptr);
  walk.aim_at(titles);
  if (!walk.search_all(deadline, 2L * view.size() + 1000)) return {};
  return walk.plan();
}

}  // namespace plan

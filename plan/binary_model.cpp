#include "plan/binary_model.h"

#include <CbcModel.hpp>
#include <CbcSolver.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinPackedMatrix.hpp>
#include <OsiClpSolverInterface.hpp>
#include <algorithm>
#include <cmath>
#include <string>

namespace plan {

namespace {

// The library writes its log on standard output, which is the plan's; it
// gets a handler that says nothing.
class Quiet : public CoinMessageHandler {
 public:
  Quiet() { setLogLevel(0); }
  int print() override { return 0; }
  CoinMessageHandler* clone() const override { return new Quiet(*this); }
};

std::vector<char> rounded(const double* x, int n) {
  std::vector<char> point(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) point[static_cast<size_t>(i)] = x[i] > 0.5 ? 1 : 0;
  return point;
}

}  // namespace

struct BinaryModel::Impl {
  int columns;
  std::vector<double> weights;
  std::vector<double> lower, upper;
  // The rows until the first solve loads them all at once (a packed matrix
  // grown row by row copies itself over and over).
  std::vector<CoinBigIndex> row_starts{0};
  std::vector<int> row_columns;
  std::vector<double> row_lower, row_upper;
  bool loaded = false;
  Quiet quiet;
  OsiClpSolverInterface lp;  // the relaxation, kept between calls for its warm start
  bool lp_solved = false;

  explicit Impl(int n)
      : columns(n),
        weights(static_cast<size_t>(n), 0.0),
        lower(static_cast<size_t>(n), 0.0),
        upper(static_cast<size_t>(n), 1.0) {}

  void load() {
    if (loaded) return;
    lp.passInMessageHandler(&quiet);
    const std::vector<double> ones(row_columns.size(), 1.0);
    const int n_rows = static_cast<int>(row_lower.size());
    std::vector<int> lengths(row_lower.size());
    for (int r = 0; r < n_rows; ++r)
      lengths[static_cast<size_t>(r)] =
          row_starts[static_cast<size_t>(r) + 1] - row_starts[static_cast<size_t>(r)];
    const CoinPackedMatrix rows(false, columns, n_rows,
                                static_cast<CoinBigIndex>(row_columns.size()), ones.data(),
                                row_columns.data(), row_starts.data(), lengths.data());
    lp.loadProblem(rows, lower.data(), upper.data(), weights.data(), row_lower.data(),
                   row_upper.data());
    lp.setObjSense(-1.0);
    lp.setHintParam(OsiDoReducePrint, true, OsiHintDo);
    loaded = true;
  }

  // A copy of the model with every variable integral, for the search.
  std::unique_ptr<OsiClpSolverInterface> integral_copy() {
    load();
    auto copy = std::make_unique<OsiClpSolverInterface>(lp);
    copy->passInMessageHandler(&quiet);
    copy->setHintParam(OsiDoPresolveInInitial, true, OsiHintDo);
    for (int i = 0; i < columns; ++i) copy->setInteger(i);
    return copy;
  }

  // The row weights . x >= at_least, added to `solver`.
  void require_at_least(OsiClpSolverInterface& solver, long at_least) const;

  // Runs the library's own solver (the same as its command-line program,
  // with its presolve, cuts and heuristics) on `model`; one thread, so the
  // same model always gives the same answer.
  void search(CbcModel& model, double seconds, bool library_defaults) {
    model.passInMessageHandler(&quiet);
    model.setLogLevel(0);
    CbcSolverUsefulData data;
    data.noPrinting_ = true;
    data.useSignalHandler_ = false;  // the program's own signal handling stays
    CbcMain0(model, data);
    model.setLogLevel(0);
    const std::string limit = std::to_string(std::max(seconds, 0.001));
    std::vector<const char*> args = {"reelregs", "-log", "0",          "-threads",
                                     "0",        "-sec", limit.c_str()};
    if (!library_defaults) {
      for (const char* arg : {"-strong", "0", "-trust", "0", "-cuts", "off", "-preprocess", "off"})
        args.push_back(arg);
    }
    args.push_back("-solve");
    args.push_back("-quit");
    CbcMain1(static_cast<int>(args.size()), args.data(), model, nullptr, data);
  }

  Solution result_of(CbcModel& model) {
    Solution s;
    const double* best = model.bestSolution();
    if (best != nullptr) {
      s.x = rounded(best, columns);
      double value = 0;
      for (int i = 0; i < columns; ++i)
        value += weights[static_cast<size_t>(i)] * s.x[static_cast<size_t>(i)];
      s.value = std::lround(value);
    }
    s.infeasible = model.isProvenInfeasible() || (model.isProvenOptimal() && best == nullptr);
    s.proven = model.isProvenOptimal() || s.infeasible;
    if (s.proven) {
      s.bound = s.value;
      return s;
    }
    // No point scores more than all the positive weights; a search stopped
    // before its first bound says "infinity".
    double most = 0;
    for (const double w : weights) most += std::max(w, 0.0);
    const double bound = std::clamp(model.getBestPossibleObjValue(), 0.0, most);
    s.bound = std::max(static_cast<long>(std::floor(bound + kWholeTolerance)), s.value);
    return s;
  }
};

BinaryModel::BinaryModel(int columns) : impl_(std::make_unique<Impl>(columns)) {}

BinaryModel::~BinaryModel() = default;

int BinaryModel::columns() const { return impl_->columns; }

void BinaryModel::add_row(std::span<const int> columns, int lower, int upper) {
  const std::vector<double> ones(columns.size(), 1.0);
  const double lo = lower;
  const double hi = upper;
  if (impl_->loaded) {
    impl_->lp.addRow(static_cast<int>(columns.size()), columns.data(), ones.data(), lo, hi);
    return;
  }
  impl_->row_columns.insert(impl_->row_columns.end(), columns.begin(), columns.end());
  impl_->row_starts.push_back(static_cast<CoinBigIndex>(impl_->row_columns.size()));
  impl_->row_lower.push_back(lo);
  impl_->row_upper.push_back(hi);
}

void BinaryModel::set_weight(int column, long weight) {
  impl_->weights[static_cast<size_t>(column)] = static_cast<double>(weight);
  if (impl_->loaded) impl_->lp.setObjCoeff(column, static_cast<double>(weight));
}

void BinaryModel::set_bounds(int column, int lower, int upper) {
  impl_->lower[static_cast<size_t>(column)] = lower;
  impl_->upper[static_cast<size_t>(column)] = upper;
  if (impl_->loaded) {
    impl_->lp.setColLower(column, lower);
    impl_->lp.setColUpper(column, upper);
  }
}

void BinaryModel::Impl::require_at_least(OsiClpSolverInterface& solver, long at_least) const {
  std::vector<int> all;
  std::vector<double> w;
  for (int i = 0; i < columns; ++i) {
    if (weights[static_cast<size_t>(i)] != 0.0) {
      all.push_back(i);
      w.push_back(weights[static_cast<size_t>(i)]);
    }
  }
  solver.addRow(static_cast<int>(all.size()), all.data(), w.data(), static_cast<double>(at_least),
                COIN_DBL_MAX);
}

BinaryModel::Solution BinaryModel::best(double seconds, const std::vector<char>* start,
                                        bool library_defaults) {
  std::unique_ptr<OsiClpSolverInterface> solver = impl_->integral_copy();
  long start_value = 0;
  if (start != nullptr) {
    // Only points better than the start are looked for: a row says so.
    // The search then finds one, or proves that the start is the best.
    for (int i = 0; i < impl_->columns; ++i) {
      start_value +=
          std::lround(impl_->weights[static_cast<size_t>(i)]) * (*start)[static_cast<size_t>(i)];
    }
    impl_->require_at_least(*solver, start_value + 1);
  }
  // The search owns the copy (a model made from a solver clones it).
  CbcModel model;
  OsiSolverInterface* owned = solver.release();
  model.assignSolver(owned, true);
  impl_->search(model, seconds, library_defaults);
  Solution s = impl_->result_of(model);
  if (start == nullptr || !s.x.empty()) return s;
  // Nothing better than the start was found: it is the answer, proven the
  // best when nothing better exists.
  s.x = *start;
  s.value = start_value;
  s.proven = s.infeasible;
  s.infeasible = false;
  s.bound = s.proven ? start_value : std::max(s.bound, start_value);
  return s;
}

BinaryModel::Solution BinaryModel::any(double seconds, long at_least) {
  std::unique_ptr<OsiClpSolverInterface> solver = impl_->integral_copy();
  impl_->require_at_least(*solver, at_least);
  // The library's branch and bound alone, from the relaxation: cheaper to
  // start than its whole solver, and a first point is all that is asked.
  CbcModel model;
  OsiSolverInterface* owned = solver.release();
  model.assignSolver(owned, true);
  model.passInMessageHandler(&impl_->quiet);
  model.setLogLevel(0);
  model.setMaximumSolutions(1);
  model.setNumberStrong(0);
  model.setNumberBeforeTrust(0);
  model.setNumberThreads(0);
  model.setMaximumSeconds(std::max(seconds, 0.001));
  model.branchAndBound();
  Solution s = impl_->result_of(model);
  if (!s.x.empty()) s.proven = true;
  return s;
}

BinaryModel::Relaxed BinaryModel::relax(double seconds) {
  impl_->load();
  OsiClpSolverInterface& lp = impl_->lp;
  lp.getModelPtr()->setMaximumSeconds(std::max(seconds, 0.001));
  if (impl_->lp_solved) {
    lp.resolve();
  } else {
    // From nothing, the LP solver's presolve first: at thousands of
    // showings it makes the first solve ten times as fast.
    lp.setHintParam(OsiDoPresolveInInitial, true, OsiHintDo);
    lp.initialSolve();
    impl_->lp_solved = true;
  }
  Relaxed r;
  if (lp.isProvenPrimalInfeasible()) {
    r.outcome = Relaxed::infeasible;
    return r;
  }
  if (!lp.isProvenOptimal()) {
    // A solve that stopped short leaves a basis the next one should not
    // start from.
    impl_->lp_solved = false;
    return r;
  }
  r.outcome = Relaxed::fractional;
  r.value = lp.getObjValue();
  const double* x = lp.getColSolution();
  for (int i = 0; i < impl_->columns; ++i) {
    if (std::fabs(x[i] - std::round(x[i])) > kWholeTolerance) return r;
  }
  r.outcome = Relaxed::integral;
  r.x = rounded(x, impl_->columns);
  return r;
}

double BinaryModel::relaxed_value(int j) const { return impl_->lp.getColSolution()[j]; }

double BinaryModel::bound_with(int j) const {
  const OsiClpSolverInterface& lp = impl_->lp;
  const double value = lp.getObjValue();
  if (lp.getColSolution()[j] > 1e-9) return value;
  // j rests at 0, its lower bound: raising it to 1 changes the score by at
  // most its reduced cost, which at an optimum cannot favour the raise
  // (whatever the sign convention for a maximisation, it costs |d|).
  return value - std::fabs(lp.getReducedCost()[j]);
}

std::vector<double> BinaryModel::row_prices() const {
  const OsiClpSolverInterface& lp = impl_->lp;
  const double* y = lp.getRowPrice();
  // The library gives the duals of the problem it minimises (the score
  // negated), so a row that holds the score down has a dual of at most 0.
  std::vector<double> prices(static_cast<size_t>(lp.getNumRows()));
  for (size_t r = 0; r < prices.size(); ++r) prices[r] = -lp.getObjSense() * y[r];
  return prices;
}

}  // namespace plan

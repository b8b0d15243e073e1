// The time a plan's search may take, shared by all its steps.
#pragma once

#include <algorithm>
#include <chrono>

namespace plan {

class Deadline {
 public:
  explicit Deadline(double seconds)
      : end_(std::chrono::steady_clock::now() +
             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                 std::chrono::duration<double>(seconds))) {}

  // Seconds left, never below zero.
  double left() const {
    const std::chrono::duration<double> d = end_ - std::chrono::steady_clock::now();
    return std::max(d.count(), 0.0);
  }
  bool passed() const { return left() <= 0.0; }

 private:
  std::chrono::steady_clock::time_point end_;
};

}  // namespace plan

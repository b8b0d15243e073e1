/*
 * Groups the showings with a union-find over their indices. The showings of each moment and of
 * each title are joined first. Then one pass numbers the roots and fills the parts, and each
 * moment moves to the part of its first showing.
 */
#include "plan/parts.h"

#include <cstddef>
#include <numeric>
#include <unordered_map>

namespace plan {

namespace {

class Links {
 public:
  explicit Links(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }

  // Halves the path as it climbs, so later lookups are shorter; a parent's index is never above
  // its child's, so the walk ends.
  int root(int x) {
    while (parent_[x] != x) {
      parent_[x] = parent_[parent_[x]];
      x = parent_[x];
    }
    return x;
  }
  void join(int a, int b) {
    a = root(a);
    b = root(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<int> parent_;
};

}  // namespace

std::vector<Part> parts_of(const std::vector<Showing>& showings,
                           std::vector<std::vector<int>> moments) {
  Links links(showings.size());
  for (const std::vector<int>& moment : moments) {
    for (size_t k = 1; k < moment.size(); ++k) links.join(moment[0], moment[k]);
  }
  std::unordered_map<int, int> first_of_title;
  for (size_t i = 0; i < showings.size(); ++i) {
    // Titles 7, 3, 7 join showings 0 and 2 here.
    const auto [at, added] = first_of_title.emplace(showings[i].title, static_cast<int>(i));
    if (!added) links.join(at->second, static_cast<int>(i));
  }
  // A part's root is its first showing (joins keep the smaller index), so
  // numbering the roots in index order gives the parts in time order.
  std::vector<Part> parts;
  std::vector<int> part_of(showings.size(), -1);
  for (size_t i = 0; i < showings.size(); ++i) {
    const int r = links.root(static_cast<int>(i));
    if (part_of[r] < 0) {
      part_of[r] = static_cast<int>(parts.size());
      parts.emplace_back();
    }
    parts[part_of[r]].showings.push_back(static_cast<int>(i));
  }
  for (std::vector<int>& moment : moments) {
    // A moment must not be empty: its first showing stands for all.
    const int r = links.root(moment[0]);
    parts[part_of[r]].moments.push_back(std::move(moment));
  }
  return parts;
}

}  // namespace plan

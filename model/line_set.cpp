#include "model/line_set.h"

#include <cstring>
#include <functional>

namespace model {

namespace {

constexpr size_t kChunk = 1 << 20;

}  // namespace

LineSet::LineSet(size_t expected_lines) {
  size_t capacity = 1024;
  while (capacity < expected_lines * 2) capacity *= 2;
  slots_.resize(capacity);
}

uint64_t LineSet::hash_of(std::string_view line) {
  return std::hash<std::string_view>{}(line) | 1;
}

// The slot holding `line`, or nullptr with `index` at the free slot where it
// would go.
const LineSet::Slot* LineSet::slot_of(std::string_view line, uint64_t hash, size_t& index) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.hash == 0) {
      index = i;
      return nullptr;
    }
    if (slot.hash == hash && slot.length == line.size() &&
        std::memcmp(slot.data, line.data(), line.size()) == 0) {
      return &slot;
    }
  }
}

size_t LineSet::insert(std::string_view line, size_t number) {
  if (line.size() > UINT32_MAX || number > UINT32_MAX) return 0;
  const uint64_t hash = hash_of(line);
  size_t free = 0;
  if (const Slot* kept = slot_of(line, hash, free)) return kept->number;
  slots_[free] = Slot{hash, keep(line), static_cast<uint32_t>(line.size()),
                      static_cast<uint32_t>(number)};
  if (++used_slots_ * 2 > slots_.size()) grow();
  return 0;
}

size_t LineSet::find(std::string_view line) const {
  if (line.size() > UINT32_MAX) return 0;
  size_t free = 0;
  const Slot* kept = slot_of(line, hash_of(line), free);
  return kept ? kept->number : 0;
}

void LineSet::grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.hash == 0) continue;
    size_t i = slot.hash & mask;
    while (slots_[i].hash != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

const char* LineSet::keep(std::string_view line) {
  if (line.size() > kChunk) {
    big_.push_back(std::make_unique<char[]>(line.size()));
    std::memcpy(big_.back().get(), line.data(), line.size());
    return big_.back().get();
  }
  if (chunks_.empty() || used_ + line.size() > kChunk) {
    chunks_.push_back(std::make_unique<char[]>(kChunk));
    used_ = 0;
  }
  char* at = chunks_.back().get() + used_;
  if (!line.empty()) std::memcpy(at, line.data(), line.size());
  used_ += line.size();
  return at;
}

}  // namespace model

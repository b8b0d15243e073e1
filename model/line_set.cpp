#include "model/line_set.h"

#include <cstring>
#include <functional>

namespace model {

namespace {

constexpr size_t kChunk = size_t{1} << 20;
constexpr size_t kHeader = 8;  // the number and the length, 4 bytes each
constexpr size_t kLeastCapacity = 1024;
constexpr size_t kMostChunks = size_t{1} << 20;  // places fit 40 bits

uint32_t load32(const char* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

LineSet::LineSet(size_t expected_lines) {
  size_t capacity = kLeastCapacity;
  while (capacity / 4 * 3 < expected_lines) capacity *= 2;
  make_table(capacity);
}

uint64_t LineSet::hash_of(std::string_view line) { return std::hash<std::string_view>{}(line); }

LineSet::Slot LineSet::tag_of(uint64_t hash) {
  // The top bits: the place in the table comes from the bottom ones. Never
  // 0, so that no taken slot reads as free.
  return (hash >> (64 - kTagBits)) | 1;
}

void LineSet::make_table(size_t capacity) {
  slots_ = std::make_unique<Slot[]>(capacity);
  mask_ = capacity - 1;
  grow_at_ = capacity / 4 * 3;
}

size_t LineSet::slot_of(std::string_view line, uint64_t hash) const {
  constexpr Slot kTagMask = (Slot{1} << kTagBits) - 1;
  const Slot tag = tag_of(hash);
  for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
    const Slot slot = slots_[i];
    if (slot == 0) return i;
    if ((slot & kTagMask) == tag && line_at(slot >> kTagBits, nullptr) == line) return i;
  }
}

std::string_view LineSet::line_at(uint64_t place, uint32_t* number) const {
  const char* at = chunks_[place / kChunk].get() + place % kChunk;
  if (number) *number = load32(at);
  return std::string_view(at + kHeader, load32(at + 4));
}

uint64_t LineSet::keep(std::string_view line, uint32_t number) {
  const size_t need = kHeader + line.size();
  if (chunks_.empty() || chunk_used_.back() + need > kChunk) {
    // A line that would not fit a chunk gets one of its own, as large as it.
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(need > kChunk ? need : kChunk));
    chunk_used_.push_back(0);
  }
  const size_t index = chunks_.size() - 1;
  char* at = chunks_.back().get() + chunk_used_.back();
  const auto length = static_cast<uint32_t>(line.size());
  std::memcpy(at, &number, 4);
  std::memcpy(at + 4, &length, 4);
  if (!line.empty()) std::memcpy(at + kHeader, line.data(), line.size());
  const uint64_t place = index * kChunk + chunk_used_.back();
  chunk_used_.back() += need;
  return place;
}

size_t LineSet::insert(std::string_view line, size_t number) {
  if (line.size() > UINT32_MAX || number > UINT32_MAX) return 0;
  const uint64_t hash = hash_of(line);
  const size_t i = slot_of(line, hash);
  if (slots_[i] != 0) {
    uint32_t first = 0;
    line_at(slots_[i] >> kTagBits, &first);
    return first;
  }
  // A line longer than a chunk takes a chunk of its own, and the chunk
  // after it starts a new one: two more at most.
  if (chunks_.size() + 2 > kMostChunks) return 0;
  slots_[i] = (keep(line, static_cast<uint32_t>(number)) << kTagBits) | tag_of(hash);
  if (++count_ > grow_at_) grow();
  return 0;
}

size_t LineSet::find(std::string_view line) const {
  if (line.size() > UINT32_MAX) return 0;
  const size_t i = slot_of(line, hash_of(line));
  if (slots_[i] == 0) return 0;
  uint32_t number = 0;
  line_at(slots_[i] >> kTagBits, &number);
  return number;
}

void LineSet::grow() {
  // The old table goes first: the new one is filled from the kept lines,
  // chunk by chunk in the order they came, which are all distinct.
  const size_t capacity = (mask_ + 1) * 2;
  slots_.reset();
  make_table(capacity);
  for (size_t c = 0; c < chunks_.size(); ++c) {
    for (size_t offset = 0; offset < chunk_used_[c];) {
      const uint64_t place = c * kChunk + offset;
      const std::string_view line = line_at(place, nullptr);
      const uint64_t hash = hash_of(line);
      size_t i = hash & mask_;
      while (slots_[i] != 0) i = (i + 1) & mask_;
      slots_[i] = (place << kTagBits) | tag_of(hash);
      offset += kHeader + line.size();
    }
  }
}

}  // namespace model

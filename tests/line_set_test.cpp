#include "model/line_set.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

namespace model {
namespace {

// Many lines, one in three a repeat of an earlier one, through a set that
// starts at its smallest and grows many times: each answer is the one a
// plain map of the lines gives.
TEST(LineSet, FindsEveryRepeatAcrossTheTablesGrowth) {
  LineSet set;
  std::unordered_map<std::string, size_t> first;
  uint64_t state = 1;
  auto random = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
  };
  for (size_t number = 1; number <= 200000; ++number) {
    const size_t value = random() % 150000;
    // Lengths 0 to 63: the empty line too, and lines that begin alike.
    const std::string line = "0605 830pm159HBO" + std::to_string(value) +
                             std::string(value % 48, static_cast<char>('a' + value % 26));
    const size_t expected = first.try_emplace(line, number).first->second;
    ASSERT_EQ(set.insert(line, number), expected == number ? 0 : expected) << number;
  }
  EXPECT_EQ(set.size(), first.size());
  for (const auto& [line, number] : first) ASSERT_EQ(set.find(line), number) << line;
  EXPECT_EQ(set.find("0605 830pm159HBO150000"), 0u);
  EXPECT_EQ(set.insert("", 200001), 0u);
  EXPECT_EQ(set.insert("", 200002), 200001u);
}

// A line longer than the chunks the lines are kept in, between short ones,
// and two long lines that differ only in their last byte.
TEST(LineSet, KeepsLinesLongerThanAChunk) {
  LineSet set(4);
  const std::string long_line(3 << 20, 'y');
  std::string other = long_line;
  other.back() = 'z';
  EXPECT_EQ(set.insert("short", 1), 0u);
  EXPECT_EQ(set.insert(long_line, 2), 0u);
  EXPECT_EQ(set.insert("after", 3), 0u);
  EXPECT_EQ(set.insert(other, 4), 0u);
  for (int i = 0; i < 3000; ++i) set.insert("filler " + std::to_string(i), 10 + i);
  EXPECT_EQ(set.insert(long_line, 5000), 2u);
  EXPECT_EQ(set.insert(other, 5001), 4u);
  EXPECT_EQ(set.insert("short", 5002), 1u);
  EXPECT_EQ(set.insert("after", 5003), 3u);
}

}  // namespace
}  // namespace model

// SORT: the lines of its input in the order of the old platform's SORT.
//
// Lines compare byte by byte as unsigned codes with a-z taken as A-Z; a line
// that is the beginning of another comes first; equal lines keep their input
// order. The whole input is one buffer, and the sort moves small records of
// (eight folded bytes, offset, length), so comparisons never touch the lines
// themselves.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "charset/ascii.h"
#include "interpreter/builtins.h"
#include "store/end_of_file.h"

namespace interpreter {
namespace {

struct Fold {
  unsigned char table[256];
  constexpr Fold() : table() {
    for (int i = 0; i < 256; ++i) {
      table[i] = static_cast<unsigned char>(ascii::to_upper(i));
    }
  }
};
constexpr Fold kFold;

template <typename Offset>
struct Line {
  uint64_t key;   // eight compared bytes from the current depth, folded, big-endian, 0-padded
  Offset offset;  // of the line in the buffer
  Offset length;  // without its line end
};

// Sorts in rounds of eight bytes: a round orders its range by the eight bytes
// at its depth, and every run of lines still equal there (and longer) gets a
// round of its own at the next depth. Each round is a stable sort, so equal
// lines keep their input order, descending included.
template <typename Offset>
class Sorter {
 public:
  Sorter(const std::string& data, size_t column, bool reverse)
      : data_(data), column_(column), reverse_(reverse) {}

  std::vector<Line<Offset>> lines() const {
    const char* base = data_.data();
    size_t size = data_.size();
    size_t count = 0;
    for (const char* p = base; p < base + size; ++p) {
      p = static_cast<const char*>(std::memchr(p, '\n', size - static_cast<size_t>(p - base)));
      if (p == nullptr) break;
      ++count;
    }
    std::vector<Line<Offset>> result;
    result.reserve(count + 1);
    size_t start = 0;
    while (start < size) {
      const void* nl = std::memchr(base + start, '\n', size - start);
      size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - base) : size;
      size_t next = nl ? end + 1 : size;
      if (end > start && base[end - 1] == '\r') --end;
      Line<Offset> line{0, static_cast<Offset>(start), static_cast<Offset>(end - start)};
      line.key = key_at(line, 0);
      result.push_back(line);
      start = next;
    }
    return result;
  }

  void sort(std::vector<Line<Offset>>& lines) const {
    struct Round {
      size_t first, last, depth;
    };
    std::vector<Round> rounds{{0, lines.size(), 0}};
    while (!rounds.empty()) {
      Round round = rounds.back();
      rounds.pop_back();
      auto first = lines.begin() + static_cast<std::ptrdiff_t>(round.first);
      auto last = lines.begin() + static_cast<std::ptrdiff_t>(round.last);
      size_t depth = round.depth;
      if (depth > 0) {
        for (auto it = first; it != last; ++it) {
          if (last - it > 8) __builtin_prefetch(data_.data() + (it + 8)->offset + column_ + depth);
          it->key = key_at(*it, depth);
        }
      }
      auto rank = [&](const Line<Offset>& l) { return std::min<size_t>(rest(l, depth), 9); };
      auto less = [&](const Line<Offset>& a, const Line<Offset>& b) {
        if (a.key != b.key) return a.key < b.key;
        return rank(a) < rank(b);  // a line ending here is the beginning of a longer one
      };
      if (reverse_) {
        std::stable_sort(first, last, [&](const auto& a, const auto& b) { return less(b, a); });
      } else {
        std::stable_sort(first, last, less);
      }
      for (auto run = first; run != last;) {
        auto end = run + 1;
        while (end != last && end->key == run->key && rank(*end) == rank(*run)) ++end;
        if (end - run > 1 && rank(*run) > 8) {
          rounds.push_back({static_cast<size_t>(run - lines.begin()),
                            static_cast<size_t>(end - lines.begin()), depth + 8});
        }
        run = end;
      }
    }
  }

 private:
  // The bytes compared of a line after `depth` of them.
  size_t rest(const Line<Offset>& l, size_t depth) const {
    size_t from = column_ + depth;
    return l.length > from ? l.length - from : 0;
  }

  uint64_t key_at(const Line<Offset>& l, size_t depth) const {
    const auto* p =
        reinterpret_cast<const unsigned char*>(data_.data()) + l.offset + column_ + depth;
    size_t n = rest(l, depth);
    if (n >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      word = fold_word(word);
      if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
      return word;
    }
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i) key = (key << 8) | (i < n ? kFold.table[p[i]] : 0u);
    return key;
  }

  // a-z to A-Z in all eight bytes of a word at once.
  static uint64_t fold_word(uint64_t x) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    uint64_t low7 = x & ~kHigh;
    uint64_t from_a = low7 + kOnes * (0x80 - 'a');       // high bit: byte >= 'a'
    uint64_t after_z = low7 + kOnes * (0x80 - 'z' - 1);  // high bit: byte > 'z'
    uint64_t lower = from_a & ~after_z & ~x & kHigh;     // and below 128
    return x ^ (lower >> 2);                             // 0x80 >> 2 is the case bit
  }

  const std::string& data_;
  size_t column_;
  bool reverse_;
};

template <typename Offset>
void sort_and_write(const std::string& data, size_t column, bool reverse, StageOutput& out) {
  Sorter<Offset> sorter(data, column, reverse);
  std::vector<Line<Offset>> lines = sorter.lines();
  sorter.sort(lines);
  for (const auto& line : lines) {
    out.write(std::string_view(data.data() + line.offset, line.length));
    out.write("\r\n");
  }
}

}  // namespace

bool sort_command(const Args& args, Input& in, StageOutput& out) {
  bool reverse = false;
  size_t column = 0;
  for (const auto& arg : args) {
    if (arg.size() == 2 && (arg[1] == 'R' || arg[1] == 'r') && arg[0] == '/') {
      reverse = true;
    } else if (arg.size() > 2 && arg[0] == '/' && arg[1] == '+') {
      size_t n = 0;
      for (size_t i = 2; i < arg.size(); ++i) {
        if (!ascii::is_digit(arg[i]) || n > 1000000) throw CommandFailure{invalid_switch(arg)};
        n = n * 10 + static_cast<size_t>(arg[i] - '0');
      }
      if (n == 0) throw CommandFailure{invalid_switch(arg)};
      column = n - 1;
    } else if (arg[0] == '/') {
      throw CommandFailure{invalid_switch(arg)};
    } else {
      throw CommandFailure{too_many_parameters(arg)};
    }
  }
  std::string data = in.read_all();
  // The lines end at the first byte 26; the mark and what follows it are
  // not sorted but written unchanged after the sorted lines (to anything
  // but a terminal), so that a sort in place loses nothing of the file.
  std::string tail;
  auto eof = data.find(store::kEndOfFile);
  if (eof != std::string::npos) {
    tail = data.substr(eof);
    data.resize(eof);
  }
  if (data.size() <= std::numeric_limits<uint32_t>::max()) {
    sort_and_write<uint32_t>(data, column, reverse, out);
  } else {
    sort_and_write<uint64_t>(data, column, reverse, out);
  }
  // A terminal is a reader: it stops at the mark.
  if (!tail.empty() && !out.terminal()) out.write(tail);
  return true;
}

}  // namespace interpreter

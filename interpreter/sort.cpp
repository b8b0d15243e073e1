// SORT: the lines of its input in the order of the old platform's SORT.
//
// Lines compare byte by byte as unsigned codes with a-z taken as A-Z; a line
// that is the beginning of another comes first; equal lines keep their input
// order. The whole input is one buffer, and the sort moves small records of
// (first eight folded bytes, offset, length), so most comparisons never touch
// the lines themselves.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "interpreter/builtins.h"

namespace interpreter {
namespace {

constexpr char kEndOfFile = 26;

struct Fold {
  unsigned char table[256];
  constexpr Fold() : table() {
    for (int i = 0; i < 256; ++i) {
      table[i] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
    }
  }
};
constexpr Fold kFold;

template <typename Offset>
struct Line {
  uint64_t key;   // the first eight compared bytes, folded, big-endian, 0-padded
  Offset offset;  // of the line in the buffer
  Offset length;  // without its line end
};

template <typename Offset>
class Sorter {
 public:
  Sorter(const std::string& data, size_t column) : data_(data), column_(column) {}

  std::vector<Line<Offset>> lines() const {
    const char* base = data_.data();
    size_t size = data_.size();
    size_t count = 0;
    for (const char* p = base; (p = static_cast<const char*>(std::memchr(p, '\n', size - (p - base)))) != nullptr; ++p) {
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
      result.push_back(make_line(start, end - start));
      start = next;
    }
    return result;
  }

  bool less(const Line<Offset>& a, const Line<Offset>& b) const {
    if (a.key != b.key) return a.key < b.key;
    size_t la = a.length > column_ ? a.length - column_ : 0;
    size_t lb = b.length > column_ ? b.length - column_ : 0;
    if (la <= 8 || lb <= 8) return la < lb;  // the keys held all of one line
    const auto* pa = reinterpret_cast<const unsigned char*>(data_.data()) + a.offset + column_;
    const auto* pb = reinterpret_cast<const unsigned char*>(data_.data()) + b.offset + column_;
    size_t n = std::min(la, lb);
    for (size_t i = 8; i < n; ++i) {
      unsigned char x = kFold.table[pa[i]], y = kFold.table[pb[i]];
      if (x != y) return x < y;
    }
    return la < lb;
  }

 private:
  Line<Offset> make_line(size_t offset, size_t length) const {
    uint64_t key = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data_.data()) + offset;
    for (size_t i = 0; i < 8; ++i) {
      size_t at = column_ + i;
      key = (key << 8) | (at < length ? kFold.table[p[at]] : 0u);
    }
    return Line<Offset>{key, static_cast<Offset>(offset), static_cast<Offset>(length)};
  }

  const std::string& data_;
  size_t column_;
};

template <typename Offset>
void sort_and_write(const std::string& data, size_t column, bool reverse, Output& out) {
  Sorter<Offset> sorter(data, column);
  std::vector<Line<Offset>> lines = sorter.lines();
  if (reverse) {
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const Line<Offset>& a, const Line<Offset>& b) { return sorter.less(b, a); });
  } else {
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const Line<Offset>& a, const Line<Offset>& b) { return sorter.less(a, b); });
  }
  for (const auto& line : lines) {
    out.write(std::string_view(data.data() + line.offset, line.length));
    out.write("\r\n");
  }
}

}  // namespace

bool sort_command(const Args& args, Input& in, Output& out) {
  bool reverse = false;
  size_t column = 0;
  for (const auto& arg : args) {
    if (arg.size() == 2 && (arg[1] == 'R' || arg[1] == 'r') && arg[0] == '/') {
      reverse = true;
    } else if (arg.size() > 2 && arg[0] == '/' && arg[1] == '+') {
      size_t n = 0;
      for (size_t i = 2; i < arg.size(); ++i) {
        if (arg[i] < '0' || arg[i] > '9' || n > 1000000) throw CommandFailure{invalid_switch(arg)};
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
  auto eof = data.find(kEndOfFile);
  if (eof != std::string::npos) data.resize(eof);
  if (data.size() <= std::numeric_limits<uint32_t>::max()) {
    sort_and_write<uint32_t>(data, column, reverse, out);
  } else {
    sort_and_write<uint64_t>(data, column, reverse, out);
  }
  return true;
}

}  // namespace interpreter

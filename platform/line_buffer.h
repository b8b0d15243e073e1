// The write buffer of the line writers: lines with CR LF, handed to the
// system in large blocks.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace platform {

inline constexpr size_t kReadBuffer = 1 << 17;
inline constexpr size_t kWriteBuffer = 1 << 16;

class LineBuffer {
 public:
  LineBuffer() : data_(std::make_unique<char[]>(kWriteBuffer)) {}

  // Adds the line and CR LF, writing the buffer to fd first when they do not
  // fit (a line longer than the buffer goes straight out); 0 or the errno of
  // a failed write.
  [[nodiscard]] int add(int fd, std::string_view line);
  // Writes what is buffered; 0 or the errno. The buffer is empty afterwards
  // either way.
  [[nodiscard]] int flush(int fd);
  size_t used() const { return used_; }
  // Would the line and its CR LF still fit?
  bool fits(std::string_view line) const { return used_ + line.size() + 2 <= kWriteBuffer; }

 private:
  std::unique_ptr<char[]> data_;
  size_t used_ = 0;
};

}  // namespace platform

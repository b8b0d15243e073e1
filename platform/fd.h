// An owned file descriptor: closed when its owner goes, moved but never
// copied. Every class of the program that holds a descriptor holds an Fd.
#pragma once

#include <cstddef>
#include <memory>

namespace platform {

namespace detail {

// A descriptor number that std::unique_ptr can hold: -1 is its null value.
struct FdNumber {
  int fd = -1;
  FdNumber() = default;
  FdNumber(int number) : fd(number) {}
  FdNumber(std::nullptr_t) {}
  explicit operator bool() const { return fd >= 0; }
  friend bool operator==(FdNumber, FdNumber) = default;
};

struct FdClose {
  using pointer = FdNumber;
  void operator()(FdNumber number) const noexcept;
};

}  // namespace detail

class Fd {
 public:
  Fd() = default;
  // Takes ownership of fd; a negative fd gives an empty Fd.
  explicit Fd(int fd) : handle_(fd >= 0 ? detail::FdNumber(fd) : detail::FdNumber()) {}
  Fd(Fd&&) = default;
  Fd& operator=(Fd&&) = default;

  int get() const { return handle_.get().fd; }
  explicit operator bool() const { return static_cast<bool>(handle_); }
  // Gives up ownership without closing.
  int release() { return handle_.release().fd; }
  // Closes what it holds (a failure of that close is not reported) and takes fd.
  void reset(int fd = -1) { handle_.reset(fd >= 0 ? detail::FdNumber(fd) : detail::FdNumber()); }
  // Closes now and reports what the close revealed (a late write error):
  // 0 or the errno. An empty Fd closes with 0.
  int close() noexcept;

 private:
  std::unique_ptr<detail::FdNumber, detail::FdClose> handle_;
};

}  // namespace platform

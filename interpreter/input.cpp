/*
 * Opens a command's input and reads it, in pieces or whole. The three factories build an Input
 * around standard input, a named file or a pipe, and read_all() loops over read_some(), which does
 * the actual reading. For a regular file both rely on remaining_, the count of bytes still to be
 * handed out.
 */
#include "interpreter/input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>

#include "interpreter/failure.h"
#include "messages/old_runtime.h"
#include "platform/syscalls.h"

namespace interpreter {

Input Input::from_stdin() {
  Input in;
  in.stdin_ = true;
  in.name_ = "standard input";
  return in;
}

Input Input::from_file(const std::string& name) {
  platform::Fd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) fail_for_file(errno, name);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail_for_file(errno, name);
  if (S_ISDIR(st.st_mode)) fail_for_file(EISDIR, name);
  Input in;
  in.file_ = std::move(fd);
  in.name_ = name;
  if (S_ISREG(st.st_mode)) {
    in.limited_ = true;
    in.remaining_ = static_cast<unsigned long long>(st.st_size);
  }
  return in;
}

Input Input::from_pipe(platform::Fd fd) {
  Input in;
  in.file_ = std::move(fd);
  in.name_ = "pipe";
  return in;
}

size_t Input::read_some(char* buffer, size_t size) {
  // A regular file opened at 10 bytes gives at most 10 to a request for 64, then 0, however much
  // it has grown since.
  if (limited_ && remaining_ < size) size = static_cast<size_t>(remaining_);
  if (size == 0) return 0;
  size_t n = 0;
  if (int err = platform::read_some(fd(), std::span<char>(buffer, size), n))
    fail_for_file(err, name_);
  if (limited_) remaining_ -= n;
  return n;
}

std::string Input::read_all() {
  std::string data;
  size_t used = 0;
  if (limited_) {
    if (remaining_ > data.max_size()) throw CommandFailure{messages::kOutOfMemory};
    data.resize(static_cast<size_t>(remaining_));
  } else {
    data.resize(1 << 16);
  }
  while (true) {
    if (used == data.size()) {
      // A limited buffer is as large as the bytes that remain, so full means done; an empty file
      // ends here without a read.
      if (limited_) break;
      data.resize(data.size() * 2);
    }
    size_t n = read_some(data.data() + used, data.size() - used);
    if (n == 0) break;
    used += n;
  }
  data.resize(used);
  return data;
}

}  // namespace interpreter

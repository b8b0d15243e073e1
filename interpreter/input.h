// The input of one command: a file, the interpreter's standard input, or the
// pipe from the stage before it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/fd.h"

namespace interpreter {

class Input {
 public:
  static Input from_stdin();
  // Fails with "File not found - NAME" and the like.
  static Input from_file(const std::string& name);
  // The read end of the pipe from the stage before.
  static Input from_pipe(platform::Fd fd);

  Input(Input&&) = default;
  Input& operator=(Input&&) = delete;
  Input(const Input&) = delete;

  // Everything there is to read. A regular file is read as far as it reached
  // when it was opened, so a command appending to its own input still ends.
  std::string read_all();
  // Up to size bytes; 0 at the end.
  size_t read_some(char* buffer, size_t size);

 private:
  Input() = default;
  int fd() const { return stdin_ ? 0 : file_.get(); }

  platform::Fd file_;
  bool stdin_ = false;
  bool limited_ = false;
  unsigned long long remaining_ = 0;  // bytes left of a regular file
  std::string name_;
};

}  // namespace interpreter

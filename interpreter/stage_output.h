// The output of one command: the interpreter's standard output, a file named
// by ">" or ">>", or the pipe to the next stage of a pipe.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fd.h"
#include "platform/replace_file.h"
#include "store/rollback.h"

namespace interpreter {

// The stage after this one in a pipe has stopped reading (it ended, or failed
// with a message of its own): the stage writing to it ends quietly.
struct PipeClosed {};

class StageOutput {
 public:
  static StageOutput to_stdout();
  // The write end of the pipe to the next stage; a write the next stage no
  // longer reads throws PipeClosed.
  static StageOutput to_pipe(platform::Fd fd);
  // ">NAME" writes a new file in NAME's directory that takes NAME's place on
  // finish() (platform::ReplaceFile, the rewrite the program uses too);
  // ">>NAME" appends in place, writing over a trailing byte 26. A device or
  // pipe named this way is written directly.
  static StageOutput to_file(const std::string& name, bool append);

  StageOutput(StageOutput&&) = default;
  StageOutput& operator=(StageOutput&&) = delete;
  StageOutput(const StageOutput&) = delete;
  // An output not finished is discarded: a new file is removed and the
  // target is left as it was.
  ~StageOutput();

  // True when the bytes go to a terminal.
  bool terminal() const { return terminal_; }

  // Bytes of a file: made harmless first when they go to a terminal.
  void write(std::string_view bytes) {
    if (terminal_) {
      write_for_terminal(bytes);
    } else if (buffer_.size() + bytes.size() <= limit_) {
      buffer_.append(bytes);
    } else {
      write_large(bytes);
    }
  }
  // Bytes that are safe as they are (the pager's own layout).
  void write_raw(std::string_view bytes);
  // Hands what is buffered to the system (before waiting for a key).
  void flush();
  // Completes the output: a file is synced and, for ">", renamed over its
  // target, and the directory synced.
  void finish();

 private:
  static constexpr size_t kBufferSize = 1 << 20;
  // A pipe's buffer: what the next stage gets at once.
  static constexpr size_t kPipeBufferSize = 1 << 16;

  StageOutput() = default;
  // The descriptor written to; -1 once finished.
  int fd() const;
  void write_for_terminal(std::string_view bytes);
  void write_large(std::string_view bytes);
  void emit(const char* data, size_t size);
  void discard();

  enum class Kind { kStdout, kFile, kAppend, kDevice, kPipe };
  Kind kind_ = Kind::kStdout;
  platform::Fd file_;                           // kAppend, kDevice, kPipe
  std::unique_ptr<platform::ReplaceFile> new_;  // kFile
  bool terminal_ = false;
  // Set once finished or discarded; a StageOutput moved from has none of the
  // above to discard.
  bool done_ = false;
  long long append_start_ = 0;   // where ">>" began writing
  long long append_pos_ = 0;     // the end of what it has written
  bool had_end_marker_ = false;  // it ended in a byte 26
  // What puts the file back when this process is killed in the middle.
  store::AppendRecord record_;
  std::string buffer_;
  size_t limit_ = kBufferSize;  // what buffer_ holds before it is written
  std::string name_;            // as the command line gave it
};

}  // namespace interpreter

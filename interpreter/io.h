// The input and output of one command: a file, the interpreter's own standard
// streams, or the text that passes between the stages of a pipe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace interpreter {

// A failure a command reports in one line before the command line ends.
struct CommandFailure {
  std::string message;
};

// The message for a failed operation on a named file ("File not found - X").
[[noreturn]] void fail_for_file(int err, const std::string& name);

// A file name or other text from the command line made safe to show: control
// characters and bytes that are not UTF-8 become their code-page glyphs.
std::string printable(std::string_view text);

// File bytes for a terminal: CP437 as UTF-8, CR, LF, TAB and BS kept, every
// other control byte drawn as its glyph, so nothing acts on the terminal.
void append_for_terminal(std::string& out, std::string_view bytes);

// Writes the whole of data to fd, retrying short writes; false with errno set
// on failure.
bool write_all(int fd, const char* data, size_t size);

class Input {
 public:
  static Input from_stdin();
  static Input from_text(std::string text);
  // Fails with "File not found - NAME" and the like.
  static Input from_file(const std::string& name);

  Input(Input&& other) noexcept;
  Input& operator=(Input&&) = delete;
  Input(const Input&) = delete;
  ~Input();

  // Everything there is to read. A regular file is read as far as it reached
  // when it was opened, so a command appending to its own input still ends.
  std::string read_all();
  // Up to size bytes; 0 at the end.
  size_t read_some(char* buffer, size_t size);

 private:
  Input() = default;

  int fd_ = -1;
  bool owned_ = false;
  bool limited_ = false;
  unsigned long long remaining_ = 0;  // bytes left of a regular file
  std::string text_;
  size_t text_pos_ = 0;
  std::string name_;
};

class Output {
 public:
  static Output to_stdout();
  static Output to_text(std::string* text);
  // ">NAME" writes a new file in NAME's directory that takes NAME's place on
  // finish(); ">>NAME" appends in place, writing over a trailing byte 26. A
  // device or pipe named this way is written directly.
  static Output to_file(const std::string& name, bool append);

  Output(Output&& other) noexcept;
  Output& operator=(Output&&) = delete;
  Output(const Output&) = delete;
  // An output not finished is discarded: a new file is removed and the
  // target is left as it was.
  ~Output();

  // True when the bytes go to a terminal.
  bool terminal() const { return terminal_; }

  // Bytes of a file: made harmless first when they go to a terminal.
  void write(std::string_view bytes) {
    if (terminal_) {
      write_for_terminal(bytes);
    } else if (buffer_.size() + bytes.size() <= kBufferSize) {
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
  void give_name();

  Output() = default;
  void write_for_terminal(std::string_view bytes);
  void write_large(std::string_view bytes);
  void emit(const char* data, size_t size);
  void discard();

  enum class Kind { kStdout, kText, kFile, kAppend, kDevice };
  Kind kind_ = Kind::kStdout;
  int fd_ = -1;
  bool terminal_ = false;
  bool done_ = false;
  std::string* text_ = nullptr;
  long long append_start_ = 0;   // where ">>" began writing
  long long append_pos_ = 0;     // where it writes next
  long long original_size_ = 0;  // the appended file's size before
  bool had_end_marker_ = false;  // it ended in a byte 26
  std::string buffer_;
  std::string name_;       // as the command line gave it
  std::string target_;     // the file a new file replaces
  std::string temp_;       // the new file until it is renamed
  bool unnamed_ = false;   // the new file has no name until it is complete
  std::string directory_;  // where both live
};

// Sets the signal dispositions of the interpreter: an ending signal removes
// an unfinished new file and puts a terminal back in its modes.
void install_signal_handlers();

// A program the interpreter waits for (the editor): an ending signal is
// passed on to it.
void remember_child(int pid);
void forget_child();

// The terminal a pager has switched to raw mode, for the signal handlers.
void remember_terminal(int fd, const void* saved_modes);
void forget_terminal();

}  // namespace interpreter

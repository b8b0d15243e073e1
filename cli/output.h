// What the subcommands write: stdout through a buffer, messages on stderr as
// "reelregs: ...", schedule bytes made safe for a terminal, and the file
// failures they end with.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/sink.h"

namespace platform {
class ReplaceWriter;
}

namespace cli {

// A failure on a named file: the dispatcher prints "reelregs: NAME: TEXT"
// and ends with status 2. TEXT is the system's wording of the error
// (strerror) when there is an error code.
struct FileError {
  std::string name;
  std::string text;
};
[[noreturn]] void throw_file_error(const std::string& name, int err);
[[noreturn]] void throw_file_error(const std::string& name, std::error_code code);

// Runs `work`; a platform::Error it raises becomes a FileError on `name`,
// in the system's words.
template <class Work>
auto on_file(const std::string& name, Work&& work) -> decltype(work());

// Buffered output to a descriptor (standard output). On a terminal nothing
// written acts on it: control bytes (of a name, say) go as their code-page
// glyphs, and in a codeset other than UTF-8 the glyphs as the codeset has
// them. A failure throws a FileError on "standard output". As a sink, a line
// ends with CR LF and finish() writes what is buffered.
class Output final : public platform::Sink {
 public:
  // A failed write is a FileError on `name`.
  explicit Output(int fd, std::string name = "standard output");
  // Written as to a terminal whatever `fd` is (a pipe to a pager on one).
  Output(int fd, std::string name, bool terminal);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void write(std::string_view text) override;
  void write_line(std::string_view line) override;
  // Schedule bytes as the program shows them on its screen: 32-126 as they
  // are, every other byte (control bytes, 127, 128-255) as its code page 437
  // glyph in UTF-8. No byte of a schedule reaches a terminal as a control.
  void write_shown(std::string_view bytes);
  void flush();
  void finish() override { flush(); }
  bool is_terminal() const { return terminal_; }

 private:
  int fd_;
  std::string name_;
  bool terminal_;
  std::string buffer_;
};

// A line of the schedule that a subcommand leaves out, on `warnings`
// (standard error) in the form editors jump to: "FILE:LINE: skipped: REASON".
// Nothing once warnings are off (-q, --quiet).
void set_quiet(bool quiet);
void skip_warning(Output& warnings, const std::string& file, long line, std::string_view reason);

// A file a subcommand writes (-o FILE), crash-safely: a new file that
// finish() renames into place (a device or a FIFO is written in place).
// Its failures are FileErrors on its own name, not on the schedule's.
class FileOutput final : public platform::Sink {
 public:
  explicit FileOutput(const std::string& name);
  ~FileOutput();
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  void write(std::string_view bytes) override;
  void write_line(std::string_view line) override;
  void finish() override;

 private:
  std::string name_;
  std::unique_ptr<platform::ReplaceWriter> writer_;
};

// "reelregs: " + text and a line end, on stderr, at once; on a terminal made
// safe as Output makes it.
void message(std::string_view text);
// A message that is a warning: nothing once warnings are off (-q, --quiet).
void warning(std::string_view text);

}  // namespace cli

#include "platform/errors.h"

template <class Work>
auto cli::on_file(const std::string& name, Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const platform::Error& e) {
    throw_file_error(name, e.code());
  }
}

/*
 * Gathers text in a string buffer and hands it to a descriptor through platform::write_all,
 * turning a failed write into a FileError under the output's name. Schedule bytes enter the same
 * buffer through write_shown, which first makes them printable UTF-8; on a terminal the whole
 * buffer then passes through for_terminal at flush. Output's destructor writes nothing, so the
 * owner must end with flush() or finish() to get the tail out. Messages skip the buffer and go to
 * stderr at once, while skip_warning waits in the Output it is given.
 */
#include "cli/output.h"

#include <cerrno>
#include <unistd.h>

#include "charset/ascii.h"
#include "charset/cp437.h"
#include "charset/terminal_text.h"
#include "platform/errors.h"
#include "platform/replace_writer.h"
#include "platform/syscalls.h"

namespace cli {

namespace {

constexpr size_t kFlushAt = 1 << 16;

}  // namespace

void throw_file_error(const std::string& name, int err) {
  throw_file_error(name, std::error_code(err, std::generic_category()));
}

void throw_file_error(const std::string& name, std::error_code code) {
  // The rewrites refuse a file with a second name: the other name would keep
  // the old file.
  if (code == std::error_code(EMLINK, std::generic_category())) {
    throw FileError{name, "has more than one name (hard links); not replaced"};
  }
  throw FileError{name, platform::system_words(code)};
}

Output::Output(int fd, std::string name) : Output(fd, std::move(name), ::isatty(fd) == 1) {}

Output::Output(int fd, std::string name, bool terminal)
    : fd_(fd), name_(std::move(name)), terminal_(terminal) {
  // Room for 65535 waiting bytes and a next piece of the same size without reallocating.
  buffer_.reserve(kFlushAt * 2);
}

Output::~Output() = default;

void Output::write(std::string_view text) {
  // A large block (the report's) goes out as it is, not copied through the
  // buffer; on a terminal everything is shown through for_terminal.
  if (!terminal_ && text.size() >= kFlushAt) {
    // The waiting bytes go first, or the large block would overtake them.
    flush();
    if (const int err = platform::write_all(fd_, text)) throw_file_error(name_, err);
    return;
  }
  buffer_.append(text);
  if (buffer_.size() >= kFlushAt) flush();
}

void Output::write_line(std::string_view line) {
  write(line);
  write("\r\n");
}

void Output::write_shown(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    const char* run = p;
    while (p < end && ascii::is_printable(*p)) ++p;
    buffer_.append(run, static_cast<size_t>(p - run));
    // The cast keeps bytes 128-255 from turning negative where char is signed.
    if (p < end) buffer_.append(cp437::to_utf8(static_cast<unsigned char>(*p++)));
  }
  if (buffer_.size() >= kFlushAt) flush();
}

void Output::flush() {
  if (buffer_.empty()) return;
  const int err = platform::write_all(fd_, terminal_ ? charset::for_terminal(buffer_) : buffer_);
  // Emptied before the throw, so a later flush cannot send the same bytes twice.
  buffer_.clear();
  if (err != 0) throw_file_error(name_, err);
}

void message(std::string_view text) {
  std::string line = "reelregs: ";
  line.append(text);
  line += '\n';
  (void)platform::write_all(STDERR_FILENO,
                            ::isatty(STDERR_FILENO) == 1 ? charset::for_terminal(line) : line);
}

namespace {
bool quiet = false;
}  // namespace

void set_quiet(bool on) { quiet = on; }

void warning(std::string_view text) {
  if (!quiet) message(text);
}

void skip_warning(Output& warnings, const std::string& file, long line, std::string_view reason) {
  // Tested here because the text goes to `warnings` directly, not through warning().
  if (quiet) return;
  warnings.write(file + ":" + std::to_string(line) + ": skipped: ");
  warnings.write_shown(reason);
  warnings.write("\n");
}

// Creating the writer is wrapped too, so a platform::Error at that point also names this file.
FileOutput::FileOutput(const std::string& name)
    : name_(name),
      writer_(on_file(name, [&] { return std::make_unique<platform::ReplaceWriter>(name); })) {}

FileOutput::~FileOutput() = default;

void FileOutput::write(std::string_view bytes) {
  on_file(name_, [&] { writer_->write(bytes); });
}

void FileOutput::write_line(std::string_view line) {
  on_file(name_, [&] { writer_->write_line(line); });
}

void FileOutput::finish() {
  on_file(name_, [&] { writer_->finish(); });
}

}  // namespace cli

#include "cli/output.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "charset/cp437.h"
#include "charset/terminal_charset.h"
#include "charset/utf8.h"
#include "platform/replace_writer.h"
#include "platform/syscalls.h"

namespace cli {

namespace {

constexpr size_t kFlushAt = 1 << 16;

// What goes to a terminal: our own text (ASCII, line ends, code-page glyphs
// in UTF-8) and names and arguments from the command line (any bytes). None
// of it may act on the terminal: a control byte (a lone CR too) and a byte
// that is no UTF-8 are shown as their code-page glyph. In a codeset other
// than UTF-8 a glyph goes as that codeset shows it (lines through the
// line-drawing set), a byte of a name that is a character of it as it is,
// anything else as '?'.
std::string for_terminal(std::string_view text) {
  const charset::TerminalCharset& terminal = charset::TerminalCharset::from_locale();
  charset::GlyphWriter glyphs(terminal);
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  size_t i = 0;
  while (i < text.size()) {
    size_t run = i;
    while (run < text.size() && static_cast<unsigned char>(text[run] - 32) < 95) ++run;  // 32-126
    if (run > i) {
      glyphs.put_text(text.substr(i, run - i), out);
      i = run;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n' || (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      glyphs.put_text(text.substr(i, 1), out);
      ++i;
      continue;
    }
    char32_t cp = 0;
    const size_t length = utf8::sequence_at(text, i, cp);
    if (length == 0 || cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
      if (length == 0 && !terminal.utf8() && terminal.shows_alone(byte)) {
        glyphs.put_text(text.substr(i, 1), out);
      } else {
        glyphs.put(byte, out);
      }
      ++i;
      continue;
    }
    if (terminal.utf8()) {
      glyphs.put_text(text.substr(i, length), out);
    } else if (const auto code = cp437::from_unicode(cp)) {
      glyphs.put(*code, out);
    } else {
      glyphs.put_text("?", out);
    }
    i += length;
  }
  glyphs.finish(out);
  return out;
}

}  // namespace

void throw_file_error(const std::string& name, int err) {
  // The rewrites refuse a file with a second name: the other name would keep
  // the old file.
  if (err == EMLINK) throw FileError{name, "has more than one name (hard links); not replaced"};
  throw FileError{name, std::strerror(err)};
}

Output::Output(int fd, std::string name) : fd_(fd), name_(std::move(name)), terminal_(::isatty(fd) == 1) {
  buffer_.reserve(kFlushAt * 2);
}

Output::~Output() = default;

void Output::write(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= kFlushAt) flush();
}

void Output::write_shown(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    const char* run = p;
    while (p < end && static_cast<unsigned char>(*p - 32) < 95) ++p;  // 32-126
    buffer_.append(run, static_cast<size_t>(p - run));
    if (p < end) buffer_.append(cp437::to_utf8(static_cast<unsigned char>(*p++)));
  }
  if (buffer_.size() >= kFlushAt) flush();
}

void Output::flush() {
  if (buffer_.empty()) return;
  const int err = platform::write_all(fd_, terminal_ ? for_terminal(buffer_) : buffer_);
  buffer_.clear();
  if (err != 0) throw_file_error(name_, err);
}

void message(std::string_view text) {
  std::string line = "reelregs: ";
  line.append(text);
  line += '\n';
  (void)platform::write_all(STDERR_FILENO, ::isatty(STDERR_FILENO) == 1 ? for_terminal(line) : line);
}

void skip_warning(Output& warnings, const std::string& file, long line, std::string_view reason) {
  warnings.write(file + ":" + std::to_string(line) + ": skipped: ");
  warnings.write_shown(reason);
  warnings.write("\n");
}

FileOutput::FileOutput(const std::string& name)
    : name_(name), writer_(on_file(name, [&] { return std::make_unique<platform::ReplaceWriter>(name); })) {}

FileOutput::~FileOutput() = default;

void FileOutput::write_line(std::string_view line) {
  on_file(name_, [&] { writer_->write_line(line); });
}

void FileOutput::commit() {
  on_file(name_, [&] { writer_->commit(); });
}

}  // namespace cli

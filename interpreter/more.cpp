// MORE: its input one screenful at a time. The keys come from the terminal
// itself, since the input is usually a pipe.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <span>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "charset/terminal_charset.h"
#include "interpreter/builtins.h"
#include "platform/fd.h"
#include "platform/syscalls.h"
#include "platform/terminal_modes.h"
#include "store/end_of_file.h"

namespace interpreter {
namespace {

constexpr unsigned char kCtrlC = 3;
constexpr unsigned char kEscape = 27;
// The prompt says its keys where the terminal is wide enough for them.
constexpr std::string_view kPrompt = "-- More -- (Space page, Enter line, Q quit)";
constexpr std::string_view kShortPrompt = "-- More --";

// Copies the input up to a byte 26, for an output that is no terminal or a
// terminal that cannot be asked for keys.
bool copy_input(Input& in, StageOutput& out) {
  std::string chunk(1 << 16, '\0');
  while (true) {
    size_t n = in.read_some(chunk.data(), chunk.size());
    if (n == 0) return true;
    const void* end = std::memchr(chunk.data(), store::kEndOfFile, n);
    if (end != nullptr) {
      out.write(std::string_view(chunk.data(), static_cast<const char*>(end) - chunk.data()));
      return true;
    }
    out.write(std::string_view(chunk.data(), n));
  }
}

// A positive number from the environment, else fallback.
int from_environment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  if (*end != '\0' || n <= 0 || n > 10000) return fallback;
  return static_cast<int>(n);
}

class Terminal {
 public:
  Terminal() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}

  bool open() const { return static_cast<bool>(fd_); }

  // The terminal's size, less where LINES or COLUMNS say so (the program
  // that started us gives its commands an 80x25 console that way), asked
  // anew at every page. Once the terminal has changed size, LINES and
  // COLUMNS speak of the old one, and its own size counts alone.
  void size(int& rows, int& columns) {
    rows = 25;
    columns = 80;
    struct winsize ws {};
    if ((::ioctl(fd_.get(), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) ||
        (::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)) {
      rows = ws.ws_row;
      columns = ws.ws_col;
    }
    if (first_rows_ == 0) {
      first_rows_ = rows;
      first_columns_ = columns;
    }
    if (rows == first_rows_ && columns == first_columns_) {
      rows = std::min(rows, from_environment("LINES", rows));
      columns = std::min(columns, from_environment("COLUMNS", columns));
    }
  }

  // Raw modes without echo, set before the prompt goes out: a key typed as
  // soon as the prompt shows (Ctrl-C among them) is read as a key.
  void raw() {
    if (modes_.save(fd_.get())) {
      remember_terminal(fd_.get(), &modes_.original());
      modes_.set(platform::single_key_modes(modes_.original(), IXON | ICRNL, IEXTEN));
    }
  }

  // One key, after raw(); the terminal's modes are put back before it
  // returns. The rest of an escape sequence goes with its Escape. -1 when
  // the terminal is gone.
  int read_key() {
    int key = read_byte();
    if (key == kEscape) {
      // A sequence arrives at once; a gap of 50 ms ends it. Bounded, so a
      // stream of bytes cannot keep the pager here.
      unsigned char sink[64];
      for (int i = 0; i < 16; ++i) {
        struct pollfd p {
          fd_.get(), POLLIN, 0
        };
        if (::poll(&p, 1, 50) <= 0) break;
        if (::read(fd_.get(), sink, sizeof sink) <= 0) break;
      }
    }
    if (modes_.saved()) {
      modes_.end();
      forget_terminal();
    }
    return key;
  }

 private:
  int read_byte() {
    char b = 0;
    size_t n = 0;
    if (platform::read_some(fd_.get(), std::span<char>(&b, 1), n) != 0 || n != 1) return -1;
    return static_cast<unsigned char>(b);
  }

  platform::Fd fd_;
  platform::TerminalModes modes_;
  int first_rows_ = 0;  // the size at the first look
  int first_columns_ = 0;
};

// Lays the text out as the terminal will show it, counting rows, and stops
// for a key when a screenful less one row is shown: Space shows the next
// screenful, Enter one more line, q or Q (or Ctrl-C) ends it; any other key
// is a screenful too.
class Pager {
 public:
  Pager(Terminal& tty, StageOutput& out)
      : tty_(tty), out_(out), glyphs_(charset::TerminalCharset::from_locale()) {
    take_size();
  }

  bool quit() const { return quit_; }

  // Shows what is laid out so far, the terminal's G0 set back in ASCII.
  void flush() {
    end_glyphs();
    out_.flush();
  }

  // False when the user ended it (quit() tells whether with Q) or the
  // terminal went away.
  bool feed(std::string_view bytes) {
    for (char ch : bytes) {
      auto b = static_cast<unsigned char>(ch);
      if (b == '\n') {
        out_.write_raw("\n");
        column_ = 0;
        ++row_;
        continue;
      }
      if (!make_room()) return false;
      if (b == '\r') {
        out_.write_raw("\r");
        column_ = 0;
      } else if (b == '\b') {
        if (column_ > 0) {
          out_.write_raw("\b");
          --column_;
        }
      } else if (b == '\t') {
        int stop = std::min((column_ / 8 + 1) * 8, columns_);
        spaces_.assign(static_cast<size_t>(stop - column_), ' ');
        text(spaces_);
        column_ = stop;
      } else {
        if (column_ >= columns_) {
          // A long line goes on in the next row.
          out_.write_raw("\r\n");
          column_ = 0;
          ++row_;
          if (!make_room()) return false;
        }
        glyph_bytes_.clear();
        glyphs_.put(b, glyph_bytes_);
        out_.write_raw(glyph_bytes_);
        ++column_;
      }
    }
    return true;
  }

 private:
  // Before anything is written in a new row: the prompt when the page is full.
  bool make_room() {
    if (row_ < page_) return true;
    if (column_ != 0) return true;
    tty_.raw();
    const std::string_view prompt =
        static_cast<int>(kPrompt.size()) < columns_ ? kPrompt : kShortPrompt;
    text(prompt);
    flush();
    int key = tty_.read_key();
    // The prompt goes again, and what comes next starts in its row.
    out_.write_raw("\r");
    text(std::string(prompt.size(), ' '));
    out_.write_raw("\r");
    quit_ = key == 'q' || key == 'Q';
    if (quit_ || key == kCtrlC || key < 0) {
      flush();
      return false;
    }
    // The terminal may have changed size meanwhile.
    take_size();
    row_ = key == '\r' || key == '\n' ? page_ - 1 : 0;
    return true;
  }

  void take_size() {
    int rows = 25, columns = 80;
    tty_.size(rows, columns);
    page_ = rows > 1 ? rows - 1 : 1;
    columns_ = columns > 0 ? columns : 80;
  }

  // Our own ASCII text: the terminal's G0 set in ASCII first.
  void text(std::string_view t) {
    glyph_bytes_.clear();
    glyphs_.put_text(t, glyph_bytes_);
    out_.write_raw(glyph_bytes_);
  }
  void end_glyphs() {
    glyph_bytes_.clear();
    glyphs_.finish(glyph_bytes_);
    if (!glyph_bytes_.empty()) out_.write_raw(glyph_bytes_);
  }

  Terminal& tty_;
  StageOutput& out_;
  int page_ = 24;
  int columns_ = 80;
  bool quit_ = false;
  charset::GlyphWriter glyphs_;
  std::string glyph_bytes_;
  int row_ = 0;     // rows completed on this page
  int column_ = 0;  // column of the next character
  std::string spaces_;
};

}  // namespace

bool more_command(const Args& args, Input& in, StageOutput& out) {
  for (const auto& arg : args) {
    if (arg[0] == '/') throw CommandFailure{invalid_switch(arg)};
    throw CommandFailure{too_many_parameters(arg)};
  }
  if (!out.terminal()) return copy_input(in, out);
  Terminal tty;
  if (!tty.open()) return copy_input(in, out);
  Pager pager(tty, out);
  std::string chunk(1 << 16, '\0');
  while (true) {
    // What is laid out so far is shown before the wait for more input.
    pager.flush();
    size_t n = in.read_some(chunk.data(), chunk.size());
    if (n == 0) break;
    std::string_view part(chunk.data(), n);
    auto eof = part.find(store::kEndOfFile);
    if (eof != std::string_view::npos) part = part.substr(0, eof);
    // Q ends it as done; Ctrl-C as broken off.
    if (!pager.feed(part)) return pager.quit();
    if (eof != std::string_view::npos) break;
  }
  pager.flush();
  return true;
}

}  // namespace interpreter

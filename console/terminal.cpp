#include "console/terminal.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "charset/terminal_charset.h"
#include "console/colour_depth.h"
#include "console/cursor_capability.h"
#include "console/signals.h"
#include "console/terminal_state.h"
#include "platform/syscalls.h"

namespace console {

long long monotonic_ms() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

namespace {

// Keys one at a time, no echo, no signals from the keyboard (Ctrl-C is a
// key), Enter as CR, no flow control, and the bytes sent go out as they are
// (no LF to CR LF). A hosted command's own terminal gets the saved modes.
termios raw_modes(const termios& cooked) {
  termios raw = platform::single_key_modes(
      cooked, BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON, IEXTEN);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  return raw;
}

}  // namespace

TerminalBackend::Impl::Impl(int in, int out)
    : in_fd(in), out_fd(out), in_tty(::isatty(in) == 1), out_tty(::isatty(out) == 1) {}

bool TerminalBackend::Impl::write_all(std::string_view data) {
  if (platform::write_all(out_fd, data) != 0) return false;
  written += static_cast<long long>(data.size());
  return true;
}

bool TerminalBackend::Impl::size(int& rows, int& cols) const {
  rows = cols = 0;
  if (!out_tty) return false;
  winsize ws{};
  if (::ioctl(out_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

void TerminalBackend::Impl::present(Screen& s) {
  screen = &s;
  std::string out;
  presenter.present(s, out);
  if (!out.empty() && !write_all(out)) throw InputEnded{};
}

bool TerminalBackend::Impl::handle_signals() {
  signals::drain();
  bool repaint = false;
  const bool continued = signals::take_continue();
  if (continued) {
    modes.set(raw);
    presenter.after_restore();
    repaint = true;
  }
  if (signals::take_resize()) {
    int rows = 0, cols = 0;
    size(rows, cols);
    presenter.set_size(rows, cols);
    // What a command wrote is part of the screen: the whole screen comes
    // back in the new size.
    presenter.repaint_all();
    repaint = true;
  }
  if (repaint && screen) present(*screen);
  return continued;
}

void TerminalBackend::Impl::end_input() {
  decoder.finish();
  input_ended = true;
}

TerminalBackend::TerminalBackend(int in_fd, int out_fd)
    : impl_(std::make_unique<Impl>(in_fd, out_fd)) {}

TerminalBackend::~TerminalBackend() { restore(); }

bool TerminalBackend::start() {
  Impl& t = *impl_;
  // A terminal that cannot place the cursor gets one line and status 1.
  if (const char* term = std::getenv("TERM"); !can_move_cursor(term)) {
    std::string name(term);
    for (char& c : name) {
      if (c < 0x20 || c > 0x7e) c = '?';  // the name reaches a terminal as text only
    }
    const std::string msg =
        "Reel Register needs a terminal that can move the cursor; TERM=" + name + " cannot.\n";
    (void)platform::write_all(STDERR_FILENO, msg);
    return false;
  }
  int rows = 0, cols = 0;
  if (t.size(rows, cols) && (rows < kMinRows || cols < kMinCols)) {
    std::string msg = "Reel Register needs a terminal of at least " + std::to_string(kMinCols) +
                      " columns and " + std::to_string(kMinRows) + " rows; this one has " +
                      std::to_string(cols) + "x" + std::to_string(rows) + ".\n";
    t.write_all(msg);
    return false;
  }
  t.presenter.set_size(rows, cols);
  t.presenter.set_charset(charset::TerminalCharset::from_locale());
  t.presenter.set_colour_depth(colour_depth(std::getenv("TERM"), std::getenv("COLORTERM")));
  if (t.in_tty && t.modes.save(t.in_fd)) t.raw = raw_modes(t.modes.original());
  signals::install(t.out_fd, t.modes.saved() ? t.in_fd : -1, t.modes.original());
  // Raw mode turns the terminal's signals off, so its suspend character
  // (Ctrl-Z) arrives as a key: the program stops on it as the terminal would
  // have stopped it, where there is job control: SIGTSTP not ignored, and a
  // shell leading the session that can bring the program back (the leader of
  // its own session, as `xterm -e` starts it, would stay stopped for good).
  // A character the decoder makes into another key (Enter, Backspace,
  // Escape) stays that key.
  t.can_stop = signals::job_control() && ::getsid(0) != ::getpid();
  if (t.modes.saved() && t.can_stop) {
    const cc_t susp = t.modes.original().c_cc[VSUSP];
    if (susp != _POSIX_VDISABLE && susp < 0x20 && susp != '\b' && susp != '\n' && susp != '\r' &&
        susp != 0x1b)
      t.suspend_key = susp;
  }
  t.modes.set(t.raw);
  t.active = true;
  t.write_all(start_sequence());
  t.presenter.started();
  return true;
}

void TerminalBackend::restore() {
  Impl& t = *impl_;
  if (!t.active) return;
  t.active = false;
  t.write_all(restore_sequence());
  t.modes.end();
  signals::uninstall();
}

void TerminalBackend::present(Screen& screen) { impl_->present(screen); }

void TerminalBackend::beep() { impl_->presenter.queue_bell(); }

std::optional<std::string> TerminalBackend::read_key(int timeout_ms) {
  Impl& t = *impl_;
  const long long deadline = timeout_ms >= 0 ? monotonic_ms() + timeout_ms : -1;
  for (;;) {
    t.handle_signals();
    long long now = monotonic_ms();
    if (auto key = t.decoder.next(now)) {
      if (t.suspend_key >= 0 && key->size() == 1 &&
          static_cast<unsigned char>((*key)[0]) == t.suspend_key) {
        // Keys typed before it have been taken; the screen comes back whole
        // when the program continues.
        signals::suspend();
        continue;
      }
      if (t.presenter.too_small()) {
        // The screen is not shown: no key may act on it unseen.
        t.presenter.queue_bell();
        if (t.screen) t.present(*t.screen);
        continue;
      }
      return key;
    }
    if (t.input_ended) throw InputEnded{};
    int wait = t.decoder.timeout_ms(now);
    if (deadline >= 0) {
      long long left = deadline - now;
      if (left <= 0) return std::nullopt;
      if (wait < 0 || wait > left) wait = static_cast<int>(left);
    }
    pollfd fds[2] = {{t.in_fd, POLLIN, 0}, {signals::wake_fd(), POLLIN, 0}};
    int ready = ::poll(fds, 2, wait);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      t.end_input();
      continue;
    }
    if (ready == 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
    if (fds[0].revents & POLLNVAL) {
      t.end_input();
      continue;
    }
    char buf[4096];
    size_t n = 0;
    const int err = platform::read_some(t.in_fd, buf, n);
    if (err == 0 && n > 0) {
      t.decoder.feed(std::string_view(buf, n), monotonic_ms());
    } else if (err != EAGAIN && err != EWOULDBLOCK) {
      // End of file, or the terminal hung up (EIO).
      t.end_input();
    }
  }
}

long long TerminalBackend::bytes_written() const { return impl_->written; }

bool TerminalBackend::input_is_terminal() const { return impl_->in_tty; }

bool TerminalBackend::output_is_terminal() const { return impl_->out_tty; }

}  // namespace console

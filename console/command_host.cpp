// A command hosted on the console: it runs on a pseudo-terminal of the
// console's size (80x25, or 80x24 on a terminal of 24 rows), whatever else
// the size of the real terminal: only a resize across 24 and 25 rows reaches
// it, as a new console size. What it writes is kept
// by the emulator (console/vterm_screen) and copied into the program's
// screen, which the presenter shows as it shows the program's own screens:
// only what changed, through the terminal's character set, and again whole
// after a stop or a resize. The keys typed go to it as the terminal sends
// them, except the suspend character, which stops the program and the
// command together; keys it has not read when it ends are the program's, as
// keys typed ahead. One wait on the terminal, the command's terminal and the
// signal pipe; nothing runs while both sides are quiet.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "charset/codeset_stream.h"
#include "charset/terminal_charset.h"
#include "console/command_place.h"
#include "console/signals.h"
#include "console/terminal_state.h"
#include "console/vterm_screen.h"
#include "platform/pseudo_terminal.h"
#include "platform/syscalls.h"

namespace console {
namespace {

// After the command has ended, what it wrote last may still be on its way;
// the terminal is read until it closes, or for this long when something the
// command left running keeps it open.
constexpr int kDrainMs = 50;
// The most read from the command before the screen is shown.
constexpr size_t kBatch = 1 << 20;
// What is kept of the bytes written to the command's terminal: more than its
// input queue holds.
constexpr size_t kSentKept = 8192;

class HostedCommand {
 public:
  HostedCommand(TerminalBackend::Impl& t, Screen& screen, VtermScreen& vt,
                platform::StartedCommand command)
      : t_(t),
        screen_(screen),
        vt_(vt),
        pid_(command.pid),
        master_(std::move(command.master)),
        slave_(std::move(command.slave)),
        codeset_(charset::TerminalCharset::from_locale().codeset()) {}

  ~HostedCommand() {
    // Left early (the output went away): the command goes with the
    // terminal it has lost.
    if (!ended_) ::kill(-pid_, SIGHUP);
    platform::command_ended();
    t_.presenter.set_input_modes(InputModes{});
  }

  HostedCommand(const HostedCommand&) = delete;
  HostedCommand& operator=(const HostedCommand&) = delete;

  int run() {
    for (;;) {
      if (signals_noted_) {
        signals_noted_ = false;
        // A stop took the command with it: it goes on once its screen is
        // back.
        if (t_.handle_signals()) ::kill(-pid_, SIGCONT);
        follow_console_size();
        if (signals::take_child() || !looked_for_end_) {
          looked_for_end_ = true;
          reap();
        }
      }
      if (ended_ && slave_) {
        take_back_unread_keys();
        // From now on the master reports the end of the output once every
        // other holder of the command's terminal has let go.
        slave_.reset();
      }
      if (ended_ && !master_open_) break;
      pollfd fds[3];
      nfds_t n = 0;
      int in = -1, out = -1;
      // Once the command has ended, keys typed wait for the program.
      if (!t_.input_ended && !ended_) {
        in = static_cast<int>(n);
        fds[n++] = pollfd{t_.in_fd, POLLIN, 0};
      }
      if (master_open_) {
        out = static_cast<int>(n);
        fds[n++] =
            pollfd{master_.get(), static_cast<short>(POLLIN | (pending_.empty() ? 0 : POLLOUT)), 0};
      }
      int wake = -1;
      if (signals::wake_fd() >= 0) {
        wake = static_cast<int>(n);
        fds[n++] = pollfd{signals::wake_fd(), POLLIN, 0};
      }
      const int ready = ::poll(fds, n, ended_ ? kDrainMs : -1);
      if (ready < 0) {
        signals_noted_ = true;
        if (errno == EINTR || errno == EAGAIN) continue;
        break;
      }
      if (wake >= 0 && fds[wake].revents != 0) signals_noted_ = true;
      if (ready == 0) {
        if (ended_) break;
        continue;
      }
      if (out >= 0 && (fds[out].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) read_output();
      if (out >= 0 && master_open_ && (fds[out].revents & POLLOUT)) send_keys();
      if (in >= 0 && (fds[in].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) read_keys();
    }
    show();
    t_.presenter.set_input_modes(InputModes{});
    t_.present(screen_);
    return platform::command_status(status_);
  }

 private:
  // A resize across 24 and 25 rows changes the console: the emulator and
  // the command's terminal take its new size (the command gets SIGWINCH and
  // draws itself again: MORE pages by it, an editor moves its command line).
  // Any other resize leaves the console, and the command, as they are.
  void follow_console_size() {
    const int rows = t_.presenter.command_rows();
    if (rows == vt_.rows()) return;
    vt_.resize(rows);
    if (master_open_) (void)platform::set_window_size(master_.get(), rows, vt_.cols());
    show();
  }

  // The command's end, or its stop of its own (the program stops with it,
  // where it can be brought back; elsewhere the command goes on).
  void reap() {
    if (ended_) return;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG | WUNTRACED);
    if (r != pid_) return;
    if (WIFSTOPPED(status)) {
      if (t_.can_stop) {
        signals::suspend();
        signals_noted_ = true;
      } else {
        ::kill(-pid_, SIGCONT);
      }
      return;
    }
    ended_ = true;
    status_ = status;
  }

  void read_output() {
    char buf[65536];
    size_t total = 0;
    while (total < kBatch) {
      size_t n = 0;
      const int err = platform::read_some(master_.get(), buf, n);
      if (err == 0 && n > 0) {
        text_.clear();
        codeset_.convert(std::string_view(buf, n), text_);
        vt_.write(text_);
        total += n;
        // A read short of the buffer took all there was.
        if (n < sizeof buf) break;
        continue;
      }
      if (err == EAGAIN || err == EWOULDBLOCK) break;
      // Every descriptor of the command's terminal is closed (EIO).
      master_open_ = false;
      pending_.clear();
      pending_is_key_.clear();
      break;
    }
    if (master_open_) {
      queue(vt_.take_answers(), false);
      send_keys();
    }
    show();
  }

  // Keys the command left unread in its terminal's input: taken as they
  // were typed, the program reads them next. The terminal's line discipline
  // has them byte for byte (the answers of the emulator are left out).
  void take_back_unread_keys() {
    termios modes{};
    if (::tcgetattr(slave_.get(), &modes) != 0) return;
    // Out of line editing, a line begun is there to read too.
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    if (::tcsetattr(slave_.get(), TCSANOW, &modes) != 0) return;
    size_t unread = 0;
    char buf[4096];
    for (size_t n; platform::read_some(slave_.get(), buf, n) == 0 && n > 0;) unread += n;
    unread = std::min(unread, sent_.size());
    std::string keys;
    for (size_t i = sent_.size() - unread; i < sent_.size(); ++i)
      if (sent_is_key_[i]) keys += sent_[i];
    if (!keys.empty()) t_.decoder.feed(keys, monotonic_ms());
  }

  void read_keys() {
    char buf[4096];
    size_t n = 0;
    const int err = platform::read_some(t_.in_fd, buf, n);
    if (err == EAGAIN || err == EWOULDBLOCK) return;
    if (err != 0 || n == 0) {
      // The terminal is gone (or the input ended): so is the command's.
      t_.end_input();
      ::kill(-pid_, SIGHUP);
      return;
    }
    std::string_view keys(buf, n);
    while (!keys.empty()) {
      const size_t stop =
          t_.suspend_key >= 0 ? keys.find(static_cast<char>(t_.suspend_key)) : keys.npos;
      if (!t_.presenter.too_small()) {
        queue(keys.substr(0, stop), true);
      } else if (stop != 0) {
        // The screen is not shown: no key may act on it unseen.
        t_.presenter.queue_bell();
        t_.present(screen_);
      }
      if (stop == keys.npos) break;
      send_keys();
      // The handler stops the command's group, then the program; both go
      // on once the screen is back (run()).
      signals::suspend();
      signals_noted_ = true;
      keys.remove_prefix(stop + 1);
    }
    send_keys();
  }

  void send_keys() {
    while (!pending_.empty() && master_open_) {
      const ssize_t n = ::write(master_.get(), pending_.data(), pending_.size());
      if (n > 0) {
        sent_.append(pending_, 0, static_cast<size_t>(n));
        sent_is_key_.append(pending_is_key_, 0, static_cast<size_t>(n));
        pending_.erase(0, static_cast<size_t>(n));
        pending_is_key_.erase(0, static_cast<size_t>(n));
        if (sent_.size() > 2 * kSentKept) {
          sent_.erase(0, sent_.size() - kSentKept);
          sent_is_key_.erase(0, sent_is_key_.size() - kSentKept);
        }
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // the rest when it has room
      pending_.clear();
      pending_is_key_.clear();
    }
  }

  void queue(std::string_view bytes, bool keys) {
    pending_.append(bytes);
    pending_is_key_.append(bytes.size(), keys ? 1 : 0);
  }

  void show() {
    for (int bells = vt_.copy_changes(screen_); bells > 0; --bells) t_.presenter.queue_bell();
    t_.presenter.set_input_modes(vt_.input_modes());
    t_.present(screen_);
  }

  TerminalBackend::Impl& t_;
  Screen& screen_;
  VtermScreen& vt_;
  pid_t pid_;
  platform::Fd master_;
  platform::Fd slave_;  // held until the command has ended
  charset::CodesetStream codeset_;
  bool master_open_ = true;
  // The signal pipe has woken the wait (or the wait was cut short): what the
  // handlers noted is to be looked at. At first, whether the command has
  // already ended.
  bool signals_noted_ = true;
  bool looked_for_end_ = false;
  bool ended_ = false;
  int status_ = 0;
  // Keys and answers not yet taken by the command's terminal, and the last
  // of those it took, each byte marked as a key (1) or an answer (0).
  std::string pending_, pending_is_key_;
  std::string sent_, sent_is_key_;
  std::string text_;
};

}  // namespace

int TerminalBackend::host(Screen& screen, const CommandStart& start) {
  Impl& t = *impl_;
  // What the program has drawn goes out first (the "Sorting" box).
  t.present(screen);
  const int rows = t.presenter.command_rows();
  const int cols = t.presenter.command_cols();
  VtermScreen vt(rows, cols);
  const CommandPlace place = command_place(screen, rows);
  vt.start_from(screen, place.row, place.col, place.first_row, place.last_row);
  // The command's terminal takes the real one's modes (its keys, its line
  // ends), less the echo.
  const platform::CommandConsole console{rows, cols,
                                         t.modes.saved() ? &t.modes.original() : nullptr};
  HostedCommand command(t, screen, vt, start(console));
  return command.run();
}

}  // namespace console

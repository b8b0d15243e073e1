#include "console/signals.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/presenter.h"
#include "platform/ending_signals.h"
#include "platform/syscalls.h"

namespace console::signals {
namespace {

constexpr int kCrash[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kNoted[] = {SIGTSTP, SIGCONT, SIGWINCH, SIGCHLD, SIGPIPE};
constexpr int kMaxSignal = 65;

// Read by the handlers; written only while the handlers are not installed.
int g_out_fd = -1;
int g_tty_fd = -1;
termios g_saved{};
const char* g_restore = nullptr;
size_t g_restore_len = 0;
int g_pipe[2] = {-1, -1};
struct sigaction g_old[kMaxSignal];
bool g_installed = false;
bool g_job_control = false;
Hooks g_hooks;

volatile sig_atomic_t g_resize = 0;
volatile sig_atomic_t g_continue = 0;
volatile sig_atomic_t g_child = 0;

void put_back_terminal() {
  if (g_out_fd >= 0 && g_restore_len > 0)
    (void)platform::write_all(g_out_fd, std::string_view(g_restore, g_restore_len));
  if (g_tty_fd >= 0) ::tcsetattr(g_tty_fd, TCSANOW, &g_saved);
}

void wake() {
  if (g_pipe[1] < 0) return;
  char b = 1;
  ssize_t n = ::write(g_pipe[1], &b, 1);
  (void)n;  // a full pipe already wakes the wait
}

void on_ending(int sig) {
  if (g_hooks.defer_ending != nullptr && g_hooks.defer_ending(sig)) {
    // The schedule files are being rewritten: the program ends once they
    // are whole again.
    return;
  }
  const pid_t child = g_hooks.running_command != nullptr ? g_hooks.running_command() : 0;
  if (child > 0) {
    // The command puts back the modes it found, which are the hand-over's:
    // it goes first, so that ours are the last word (waited for a second at
    // most).
    ::kill(child, sig);
    for (int i = 0; i < 100 && ::waitpid(child, nullptr, WNOHANG) == 0; ++i) {
      timespec pause{0, 10 * 1000 * 1000};
      ::nanosleep(&pause, nullptr);
    }
  }
  put_back_terminal();
  ::signal(sig, SIG_DFL);
  // Delivered once this handler returns (the signal is blocked until then).
  ::raise(sig);
}

void on_crash(int sig) {
  put_back_terminal();
  // The previous action (the default, or a sanitizer's report) takes over:
  // a fault repeats when the handler returns, a sent signal is raised again.
  ::sigaction(sig, &g_old[sig], nullptr);
  ::raise(sig);
}

void on_noted(int sig) {
  int saved_errno = errno;
  switch (sig) {
    case SIGTSTP:
      if (const pid_t child = g_hooks.running_command != nullptr ? g_hooks.running_command() : 0;
          child > 0) {
        // The command stops with the program: it may not go on writing or
        // reading its keys unseen. Its host continues it after the repaint.
        ::kill(-child, SIGSTOP);
      }
      put_back_terminal();
      ::raise(SIGSTOP);
      // Continued: SIGCONT notes it as well.
      g_continue = 1;
      wake();
      break;
    case SIGCONT:
      g_continue = 1;
      wake();
      break;
    case SIGWINCH:
      g_resize = 1;
      wake();
      break;
    case SIGCHLD:
      g_child = 1;
      wake();
      break;
    default:  // SIGPIPE: a failed write reports the error instead
      break;
  }
  errno = saved_errno;
}

void set_handler(int sig, void (*fn)(int), int flags = 0) {
  platform::set_handler(sig, fn, flags, &g_old[sig]);
}

}  // namespace

void install(int out_fd, int tty_fd, const termios& saved) {
  if (g_installed) uninstall();
  g_out_fd = out_fd;
  g_tty_fd = tty_fd;
  g_saved = saved;
  std::string_view restore = restore_sequence();
  g_restore = restore.data();
  g_restore_len = restore.size();
  g_resize = 0;
  g_continue = 0;
  g_child = 0;
  if (::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_pipe[0] = g_pipe[1] = -1;
  for (int sig : platform::kEndingSignals) set_handler(sig, on_ending);
  for (int sig : kCrash) set_handler(sig, on_crash);
  // No SA_RESTART: a resize interrupts the wait for a key at once. A child's
  // change wakes the wait through the pipe alone: other work is not cut
  // short by it.
  for (int sig : kNoted) set_handler(sig, on_noted, sig == SIGCHLD ? SA_RESTART : 0);
  // A program started with SIGTSTP ignored runs where there is no job
  // control (a shell without it): it stays ignored, and nothing stops.
  g_job_control = g_old[SIGTSTP].sa_handler != SIG_IGN;
  if (!g_job_control) ::sigaction(SIGTSTP, &g_old[SIGTSTP], nullptr);
  g_installed = true;
}

void set_hooks(const Hooks& hooks) { g_hooks = hooks; }

namespace {

int g_wait_fd = -1;
termios g_wait_saved{};

void end_waiting(int sig) {
  ::tcsetattr(g_wait_fd, TCSANOW, &g_wait_saved);
  ::signal(sig, SIG_DFL);
  // Delivered once this handler returns (the signal is blocked until then).
  ::raise(sig);
}

}  // namespace

void restore_modes_on_ending(int tty_fd, const termios& saved) {
  g_wait_fd = tty_fd;
  g_wait_saved = saved;
  // SIGINT is left alone: Ctrl-C is a key there.
  for (int sig : platform::kEndingSignals) {
    if (sig != SIGINT) platform::set_handler(sig, end_waiting);
  }
}

void uninstall() {
  if (!g_installed) return;
  for (int sig : platform::kEndingSignals) ::sigaction(sig, &g_old[sig], nullptr);
  for (int sig : kCrash) ::sigaction(sig, &g_old[sig], nullptr);
  for (int sig : kNoted) ::sigaction(sig, &g_old[sig], nullptr);
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  g_installed = false;
}

int wake_fd() { return g_pipe[0]; }

bool job_control() { return g_installed && g_job_control; }

void suspend() {
  if (!job_control()) return;
  // The whole process group stops, as the terminal's suspend character
  // would stop it; the handler gives the terminal back first.
  ::kill(0, SIGTSTP);
}

void drain() {
  if (g_pipe[0] < 0) return;
  char buf[64];
  while (::read(g_pipe[0], buf, sizeof buf) > 0) {
  }
}

bool take_resize() {
  if (!g_resize) return false;
  g_resize = 0;
  return true;
}

bool take_continue() {
  if (!g_continue) return false;
  g_continue = 0;
  return true;
}

bool take_child() {
  if (!g_child) return false;
  g_child = 0;
  return true;
}

}  // namespace console::signals

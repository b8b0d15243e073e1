#include "app/fatal_report.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace app {
namespace {

void write_all(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// A location in the form the old runtime printed it, segment and offset; ours
// is a fixed code segment and an offset made from the message, so the same
// failure always reports the same address.
std::string location_for(const std::string& message) {
  unsigned offset = 0x0100;
  for (unsigned char c : message) offset = (offset * 31 + c) & 0xFFFF;
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", 0x1A2Bu, offset);
  return text;
}

// The terminal's modes while the report waits for its key: an ending signal
// puts them back before it ends the program.
int g_wait_fd = -1;
termios g_wait_saved{};
constexpr int kEnding[] = {SIGTERM, SIGHUP, SIGQUIT};

void end_waiting(int sig) {
  ::tcsetattr(g_wait_fd, TCSANOW, &g_wait_saved);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

std::string fatal_report_text(const std::string& message) {
  const std::string text = message.empty() ? "Unprintable error" : message;
  return "\r\n" + text + " in " + "line " + "No line number in " + "module " + "REELREGS" +
         " at address " + location_for(text) + "\r\n";
}

int fatal_report(const std::string& message, int in_fd, int out_fd) {
  write_all(out_fd, fatal_report_text(message));
  if (!::isatty(in_fd) || !::isatty(out_fd)) return 0;

  write_all(out_fd, "\r\nHit any key to return to system");
  ::usleep(500 * 1000);
  // Keys typed before the question are not its answer.
  ::tcflush(in_fd, TCIFLUSH);
  termios saved{};
  bool have_modes = ::tcgetattr(in_fd, &saved) == 0;
  if (have_modes) {
    g_wait_fd = in_fd;
    g_wait_saved = saved;
    for (int sig : kEnding) ::signal(sig, end_waiting);
    termios raw = saved;
    // Any key answers, Ctrl-C too: no line editing, no echo, no signals.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON);  // Ctrl-S too
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(in_fd, TCSANOW, &raw);
  }
  pollfd p{in_fd, POLLIN, 0};
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
  char key[16];
  (void)!::read(in_fd, key, sizeof key);
  if (have_modes) ::tcsetattr(in_fd, TCSANOW, &saved);
  write_all(out_fd, "\r\n");
  return 0;
}

}  // namespace app

#include "platform/run_command.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/spawn.h"

extern char** environ;

namespace platform {
namespace {

// The old interpreter took a command tail of at most 127 bytes: "/C ", the
// line and its carriage return.
constexpr size_t kMaxLine = 124;

std::atomic<pid_t> g_child{0};

// The interpreter: COMSPEC when set, else reelcmd beside this program.
std::string interpreter_path() {
  const char* comspec = std::getenv("COMSPEC");
  if (comspec && *comspec) return comspec;
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "reelcmd";
  std::string path(self, static_cast<size_t>(n));
  auto slash = path.rfind('/');
  return path.substr(0, slash + 1) + "reelcmd";
}

// While the command runs the terminal is in its cooked modes, so Ctrl-C and
// Ctrl-\ signal the whole foreground group: they are the command's, not ours.
struct IgnoreInterrupts {
  struct sigaction old_int {}, old_quit {};
  IgnoreInterrupts() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGINT, &ign, &old_int);
    ::sigaction(SIGQUIT, &ign, &old_quit);
  }
  ~IgnoreInterrupts() {
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
  }
};

}  // namespace

pid_t running_child() { return g_child.load(std::memory_order_relaxed); }

int run_command(const std::string& line) {
  if (line.size() > kMaxLine) raise(Failure::kIllegalFunctionCall);
  const std::string program = interpreter_path();
  std::string slash_c = "/C";
  std::string tail = line;
  char* argv[] = {const_cast<char*>(program.c_str()), slash_c.data(), tail.data(), nullptr};

  const SpawnAttributes attr({SIGINT, SIGQUIT, SIGPIPE, SIGTSTP});
  // The schedule's lock goes along: it lasts while the command runs.
  const SpawnFiles files;

  IgnoreInterrupts quiet;
  pid_t pid = 0;
  int err = ::posix_spawn(&pid, program.c_str(), files.get(), attr.get(), argv, environ);
  if (err == ENOMEM || err == EAGAIN) raise_errno(ENOMEM);
  if (err != 0) raise(Failure::kIllegalFunctionCall);

  g_child.store(pid, std::memory_order_relaxed);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  g_child.store(0, std::memory_order_relaxed);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

}  // namespace platform

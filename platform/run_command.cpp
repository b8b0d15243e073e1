#include "platform/run_command.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/errors.h"
#include "platform/pseudo_terminal.h"
#include "platform/spawn.h"

extern char** environ;

namespace platform {
namespace {

// The old interpreter took a command tail of at most 127 bytes: "/C ", the
// line and its carriage return.
constexpr size_t kMaxLine = 124;

// The terminal the host emulates (xterm's control sequences).
constexpr const char* kTerminalName = "xterm-256color";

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

// This program's environment with TERM, LINES and COLUMNS naming the
// command's console.
std::vector<std::string> command_environment(const CommandConsole& console) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("TERM=") || entry.starts_with("LINES=") || entry.starts_with("COLUMNS="))
      continue;
    env.emplace_back(entry);
  }
  env.push_back(std::string("TERM=") + kTerminalName);
  env.push_back("LINES=" + std::to_string(console.rows));
  env.push_back("COLUMNS=" + std::to_string(console.cols));
  return env;
}

[[noreturn]] void start_failed(int err) {
  if (err == ENOMEM || err == EAGAIN) raise_errno(ENOMEM);
  raise(Failure::kIllegalFunctionCall);
}

}  // namespace

pid_t running_child() { return g_child.load(std::memory_order_relaxed); }

void command_ended() { g_child.store(0, std::memory_order_relaxed); }

StartedCommand start_command(const std::string& line, const CommandConsole& console) {
  if (line.size() > kMaxLine) raise(Failure::kIllegalFunctionCall);
  PseudoTerminal terminal;
  if (int err = terminal.open(console.rows, console.cols, console.modes); err != 0)
    start_failed(err);

  const std::string program = interpreter_path();
  std::string slash_c = "/C";
  std::string tail = line;
  char* argv[] = {const_cast<char*>(program.c_str()), slash_c.data(), tail.data(), nullptr};
  std::vector<std::string> env = command_environment(console);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  SpawnAttributes attr({SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD});
  // The schedule's lock goes along: it lasts while the command runs.
  SpawnFiles files;
  files.on_terminal(terminal.slave_path());
  if (!attr.own_session() || !files.complete()) start_failed(ENOMEM);
  pid_t pid = 0;
  if (int err = ::posix_spawn(&pid, program.c_str(), files.get(), attr.get(), argv, envp.data());
      err != 0)
    start_failed(err);
  g_child.store(pid, std::memory_order_relaxed);
  return StartedCommand{pid, terminal.take_master(), terminal.take_slave()};
}

int command_status(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 0;
}

}  // namespace platform

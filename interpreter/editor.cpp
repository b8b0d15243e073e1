// ED: the named file in the user's editor, which gets the terminal while it
// runs. The editor is $VISUAL, else $EDITOR; one that cannot be started is
// named in the message ("nosuchedit: not found"), never replaced by another.
// With neither set, "editor", else "vi", whichever starts.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <spawn.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include "interpreter/builtins.h"
#include "platform/spawn.h"
#include "platform/terminal_modes.h"

extern char** environ;

namespace interpreter {
namespace {

constexpr const char* kNoEditor = "No editor could be started (set VISUAL or EDITOR)";

// Starts the editor with the file as its last argument; 0 or the errno of
// the failure to start it.
int start(const std::vector<std::string>& words, const std::string& file, pid_t& pid) {
  std::vector<char*> argv;
  for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(const_cast<char*>(file.c_str()));
  argv.push_back(nullptr);

  const platform::SpawnAttributes attr({SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP});
  return posix_spawnp(&pid, argv[0], nullptr, attr.get(), argv.data(), environ);
}

// Why the user's editor did not start, as a shell words it.
std::string not_started(const std::string& name, int err) {
  return name + ": " + (err == ENOENT ? std::string("not found") : std::string(std::strerror(err)));
}

// Waits for the editor; the keys that interrupt a program belong to the
// editor meanwhile, as they do under a shell.
bool wait_for(pid_t pid) {
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);
  remember_child(pid);
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  forget_child();
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  return r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// The editor talks to the terminal the interpreter was given; a pipe or
// redirection around ED does not reach it.
bool ed_command(const Args& args, Input&, StageOutput&) {
  const std::string* file = &single_file_operand(args);

  // The user's own setting, if any; else the system's editors in turn.
  std::optional<std::string> setting;
  for (const char* var : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(var);
    if (value != nullptr &&
        std::string_view(value).find_first_not_of(" \t\n") != std::string_view::npos) {
      setting = value;
      break;
    }
  }

  // The program hands its commands a terminal that does not echo, so keys
  // typed ahead stay off its screen; an editor that works line by line gets
  // the usual echo for as long as it runs.
  const platform::TerminalModes modes(STDIN_FILENO);
  if (modes.saved()) {
    termios on = modes.original();
    on.c_lflag |= ECHO | ECHOE | ECHOK;
    modes.set(on);
  }

  std::vector<std::string> words;
  pid_t pid = 0;
  if (setting) {
    if (!split_words(*setting, words)) throw CommandFailure{*setting + ": a quote is left open"};
    if (words.empty()) throw CommandFailure{kNoEditor};
    if (const int err = start(words, *file, pid); err != 0)
      throw CommandFailure{not_started(words.front(), err)};
    return wait_for(pid);
  }
  for (const char* editor : {"editor", "vi"}) {
    words.assign(1, editor);
    if (start(words, *file, pid) == 0) return wait_for(pid);
  }
  throw CommandFailure{kNoEditor};
}

}  // namespace interpreter

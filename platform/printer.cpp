#include "platform/printer.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/spawn.h"
#include "platform/syscalls.h"

extern char** environ;

namespace platform {

namespace {

// Buffered bytes are handed to the spooler in pieces of this size.
constexpr size_t kChunk = 64 * 1024;

}  // namespace

// The printer failure table (see printer.h).
Failure printer_failure_for_spawn(int err) {
  switch (err) {
    case ENOENT:
    case EACCES:
    case ENOEXEC:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EPERM: return Failure::kDeviceTimeout;
    default: return Failure::kDeviceFault;
  }
}

std::optional<Failure> printer_failure_for_status(int wait_status) {
  if (WIFEXITED(wait_status)) {
    const int code = WEXITSTATUS(wait_status);
    // Any failing status, the shell's 126 and 127 for a command that could
    // not be run among them, is a printer that does not answer.
    if (code == 0) return std::nullopt;
    return Failure::kDeviceTimeout;
  }
  return Failure::kDeviceFault;
}

Printer::Printer() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) raise(printer_failure_for_spawn(errno));
  Fd spooler_end(fds[0]);
  Fd input(fds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, spooler_end.get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  const SpawnAttributes attr({SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGHUP, SIGTERM, SIGCHLD});

  std::string name = "lp";
  char* argv[] = {name.data(), nullptr};
  pid_t pid = -1;
  const int err = ::posix_spawnp(&pid, name.c_str(), &actions, attr.get(), argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  spooler_end.reset();  // the spooler has its own copy
  if (err != 0) raise(printer_failure_for_spawn(err));
  pid_ = pid;
  fd_ = std::move(input);
  buffer_.reserve(kChunk + 256);
}

Printer::~Printer() {
  // An abandoned job (the report failed part way) is cancelled rather than
  // printed in part: the spooler is told to stop before its input ends.
  if (pid_ > 0 && fd_) ::kill(pid_, SIGTERM);
  if (pid_ > 0 || fd_) end_job();
}

void Printer::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kChunk) flush();
}

void Printer::write_line(std::string_view line) {
  buffer_.append(line);
  buffer_.append("\r\n");
  if (buffer_.size() >= kChunk) flush();
}

void Printer::flush() {
  if (buffer_.empty() || !fd_) {
    buffer_.clear();
    return;
  }
  // A spooler that stops reading must not end this program through SIGPIPE:
  // the signal is held back while writing, and one raised by these writes is
  // taken out again before it is let through.
  sigset_t pipe_only, old_mask, pending;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old_mask);
  sigemptyset(&pending);
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;

  const int err = write_all(fd_.get(), buffer_);

  if (err == EPIPE && !was_pending) {
    const timespec zero{0, 0};
    while (::sigtimedwait(&pipe_only, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  buffer_.clear();

  if (err != 0) {
    // The job cannot be complete: the spooler's own outcome names the failure
    // when it has one, else the transfer itself failed.
    const int status = end_job();
    if (const auto failure = printer_failure_for_status(status)) raise(*failure);
    raise_errno(EIO);
  }
}

int Printer::end_job() {
  fd_.reset();
  int status = 0;
  if (pid_ > 0) {
    while (::waitpid(pid_, &status, 0) < 0) {
      if (errno == EINTR) continue;
      // Reaped elsewhere: the outcome is unknown and taken as delivered.
      status = 0;
      break;
    }
    pid_ = -1;
  }
  return status;
}

void Printer::finish() {
  flush();
  const int status = end_job();
  if (const auto failure = printer_failure_for_status(status)) raise(*failure);
}

}  // namespace platform

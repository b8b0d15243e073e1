/*
 * Runs command lines through an interpreter named by the COMSPEC environment variable and checks
 * the arguments, terminal and exit status that result. The command tests share one path: set
 * COMSPEC, start the line on a pseudo-terminal, drain its output, reap the child, then compare.
 * Where an ordinary program won't do, a test writes a small shell script into a temporary
 * directory and uses that as the interpreter. The last test starts no command and checks only the
 * layout of the fatal error text.
 */
#include "platform/run_command.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <tuple>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/fatal_report.h"
#include "messages/old_runtime.h"
#include "platform/errors.h"

namespace platform {
namespace {

// Runs a command line on a terminal of its own, as the console hosts it;
// what it wrote on its terminal goes into `shown`. Returns its status.
int run_command(const std::string& line, std::string* shown = nullptr,
                CommandConsole console = {}) {
  StartedCommand c = start_command(line, console);
  // While this process holds the slave open, the master never reports a hangup, so the loop below
  // would sit out its timeout after the command exits.
  c.slave.reset();
  std::string out;
  for (;;) {
    pollfd p{c.master.get(), POLLIN, 0};
    // The ten seconds limit each wait for output, not the whole run.
    if (::poll(&p, 1, 10000) <= 0) break;
    char buf[4096];
    const ssize_t n = ::read(c.master.get(), buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // On Linux the usual end is a read failing with EIO once the last slave descriptor closes,
      // so an error here is normal.
      break;  // the command's terminal closed
    }
  }
  // Reaping comes after draining, because a child blocked on a full terminal buffer would never
  // exit.
  int status = 0;
  ::waitpid(c.pid, &status, 0);
  command_ended();
  if (shown) *shown = out;
  return command_status(status);
}

// An empty result means only that nothing was thrown; the command's exit status is dropped.
std::string failure_of(const std::string& line) {
  try {
    run_command(line);
  } catch (const platform::Error& e) {
    return messages::for_error(e);
  }
  return "";
}

// Sets COMSPEC for one scope. The destructor unsets it and does not restore an earlier value, so
// after nested use the variable is gone once the inner object dies.
struct Comspec {
  explicit Comspec(const char* value) { ::setenv("COMSPEC", value, 1); }
  ~Comspec() { ::unsetenv("COMSPEC"); }
};

TEST(RunCommand, LongLinesAndMissingInterpretersAreIllegalFunctionCalls) {
  Comspec shell("/bin/true");
  // 124 characters is the longest line accepted and 125 the first refused.
  EXPECT_EQ(failure_of(std::string(124, 'x')), "");
  EXPECT_EQ(failure_of(std::string(125, 'x')), "Illegal function call");
  Comspec missing("/nonexistent/interpreter");
  // The line is short, so the error can come only from the interpreter.
  EXPECT_EQ(failure_of("TYPE REELREGS.SCR"), "Illegal function call");
}

TEST(RunCommand, PassesSlashCAndTheLineAsTwoArgumentsWithoutAShell) {
  char dir[] = "/tmp/reel-run-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/interp";
  const std::string out = std::string(dir) + "/args";
  FILE* f = std::fopen(script.c_str(), "w");
  // The shell's printf reuses its format for each argument, so every argument ends in a bar and
  // the boundaries between them show.
  std::fprintf(f, "#!/bin/sh\nprintf '%%s|' \"$@\" > '%s'\n", out.c_str());
  // Closing flushes the script, and Linux refuses to execute a file still open for writing.
  std::fclose(f);
  ::chmod(script.c_str(), 0755);
  Comspec shell(script.c_str());
  // A shell parsing this line would act on the redirections, the semicolon and $HOME; the file
  // must show them untouched.
  EXPECT_EQ(failure_of("SORT <SCHEDULE.DAT >SCHEDULE.DAT; echo $HOME"), "");
  FILE* in = std::fopen(out.c_str(), "r");
  ASSERT_NE(in, nullptr);
  char buf[256] = {};
  const size_t got = std::fread(buf, 1, sizeof buf - 1, in);
  std::fclose(in);
  EXPECT_GT(got, 0U);
  EXPECT_STREQ(buf, "/C|SORT <SCHEDULE.DAT >SCHEDULE.DAT; echo $HOME|");
  std::remove(out.c_str());
  std::remove(script.c_str());
  ::rmdir(dir);
}

TEST(RunCommand, ReturnsTheCommandsExitStatus) {
  const struct {
    const char* interpreter;
    int status;
  } cases[] = {
      {"/bin/true", 0},
      {"/bin/false", 1},
  };
  for (const auto& c : cases) {
    Comspec shell(c.interpreter);
    EXPECT_EQ(run_command("TYPE SCHEDULE.DAT"), c.status) << c.interpreter;
  }
  char dir[] = "/tmp/reel-run-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/interp";
  // Death by signal is reported as 128 plus the signal number: SIGTERM, 15, gives 143 and SIGKILL,
  // 9, gives 137.
  for (const auto& [body, status] : {std::pair<std::string, int>{"exit 3", 3},
                                     {"kill -TERM $$", 128 + SIGTERM},
                                     {"kill -KILL $$", 128 + SIGKILL}}) {
    FILE* f = std::fopen(script.c_str(), "w");
    std::fprintf(f, "#!/bin/sh\n%s\n", body.c_str());
    std::fclose(f);
    ::chmod(script.c_str(), 0755);
    Comspec shell(script.c_str());
    EXPECT_EQ(run_command("SORT <SCHEDULE.DAT >SCHEDULE.DAT"), status) << body;
  }
  std::remove(script.c_str());
  ::rmdir(dir);
}

TEST(RunCommand, TheCommandLeadsASessionOnATerminalOfTheConsolesSize) {
  char dir[] = "/tmp/reel-run-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/interp";
  FILE* f = std::fopen(script.c_str(), "w");
  // The size its terminal reports and the environment's, the terminal's
  // name, whether it is the controlling terminal, the echo, and whether the
  // command leads its own session and process group.
  std::fprintf(
      f,
      "#!/bin/sh\nprintf 'size=%%s env=%%sx%%s term=%%s ' \"$(stty size)\" \"$COLUMNS\" \"$LINES\" "
      "\"$TERM\"\n"
      "printf 'tty=%%s echo=%%s ' \"$(tty >/dev/null && echo yes)\" "
      "\"$(stty -a | grep -o -- '-\\?echo ' | head -n 1)\"\n"
      "ps -o sid=,pgid=,pid= -p $$ | awk '{print ($1==$3 && $2==$3) ? \"leader\" : \"not\"}'\n");
  std::fclose(f);
  ::chmod(script.c_str(), 0755);
  Comspec shell(script.c_str());
  // The expected text follows stty, rows first, while the script prints the environment as columns
  // by lines: "25 80" but "80x25".
  for (const auto& [rows, cols, size] :
       {std::tuple{25, 80, "25 80"}, std::tuple{24, 80, "24 80"}}) {
    std::string shown;
    EXPECT_EQ(run_command("TYPE X", &shown, CommandConsole{rows, cols, nullptr}), 0);
    EXPECT_NE(shown.find(std::string("size=") + size + " env=80x" + std::to_string(rows) +
                         " term=xterm-256color"),
              std::string::npos)
        << shown;
    // The leading hyphen is how stty shows a setting that is off.
    EXPECT_NE(shown.find("tty=yes echo=-echo "), std::string::npos) << shown;
    EXPECT_NE(shown.find("leader"), std::string::npos) << shown;
  }
  std::remove(script.c_str());
  ::rmdir(dir);
}

TEST(FatalReport, TextAsTheRuntimePrintsIt) {
  const std::string text = app::fatal_report_text("File not found");
  const std::string head =
      "\r\nFile not found in line No line number in module REELREGS at address ";
  ASSERT_EQ(text.substr(0, head.size()), head);
  const std::string where = text.substr(head.size());
  // Four digits, a colon and four digits make 9, plus CR and LF. Asserting the size first keeps
  // the indexing below in range.
  ASSERT_EQ(where.size(), 9u + 2u);  // SSSS:OOOO and the line end
  EXPECT_EQ(where[4], ':');
  EXPECT_EQ(where.substr(9), "\r\n");
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8})
    EXPECT_TRUE(std::isxdigit(where[i]) && !std::islower(where[i])) << where;
  // An empty message gets a substitute text.
  EXPECT_NE(app::fatal_report_text("").find("Unprintable error in "), std::string::npos);
}

}  // namespace
}  // namespace platform

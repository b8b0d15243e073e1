/*
 * Drives the terminal backend from the user's side: the backend gets the slave end of a
 * pseudo-terminal, while the test types and reads on the master end. Reading consumes the stream
 * in order, so a test first drains what an earlier step painted and then looks only at what a
 * later step sent. Hosted commands run through a small script named in COMSPEC. Signals that end
 * or stop a process are tried in a forked child, with the parent watching the terminal. Modes
 * saved before the start are the measure of a full restore.
 */
#include "console/terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <tuple>
#include <utility>
#include <unistd.h>

#include "console/presenter.h"
#include "platform/run_command.h"
#include "support/picture.h"

namespace console {
namespace {

// A pseudo-terminal of a given size; the test plays the user's terminal on
// the master side.
struct Pty {
  // -1 means not open, and the destructor then leaves it alone; a test that closes an end itself
  // must set it back to -1.
  int master = -1;
  int slave = -1;
  explicit Pty(int cols = 80, int rows = 25) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  }
  ~Pty() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  void type(const std::string& keys) const {
    ASSERT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // What the program wrote up to the end of the first `until` (read and not
  // yet returned); what came after it is kept for the next call. A test fails
  // when `until` has not come within 5 seconds, and gets what did come.
  std::string output(const std::string& until) {
    // One deadline covers the whole call, so output that trickles in does not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      // Looks at the kept text before reading: an earlier read may already have brought in what
      // this call waits for.
      if (const size_t at = pending.find(until); at != std::string::npos) {
        std::string got = pending.substr(0, at + until.size());
        pending.erase(0, at + until.size());
        return got;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{master, POLLIN, 0};
      char buf[4096];
      ssize_t n = 0;
      // Time used up, a failed poll, a read error and the end of the output all finish the call in
      // the same way. The kept text is handed over and emptied, so the next call starts afresh.
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0 ||
          (n = ::read(master, buf, sizeof buf)) <= 0) {
        ADD_FAILURE() << "the terminal never got " << testing::PrintToString(until) << "; it got "
                      << testing::PrintToString(pending);
        return std::exchange(pending, {});
      }
      pending.append(buf, static_cast<size_t>(n));
    }
  }
  std::string pending;  // read from the terminal, not yet returned
};

// Compares the fields one by one, as a memcmp of the whole struct would also compare any padding
// between them.
bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

termios modes_of(int fd) {
  termios t{};
  EXPECT_EQ(::tcgetattr(fd, &t), 0);
  return t;
}

TEST(Terminal, StartRefusesATerminalSmallerThan80x24) {
  struct Case {
    int cols, rows;
    bool starts;
  };
  // 79x25 fails by its columns alone and 80x23 by its rows alone; 80x24 is the smallest size that
  // starts.
  const Case cases[] = {{79, 25, false}, {80, 23, false}, {40, 10, false},
                        {80, 24, true},  {80, 25, true},  {132, 50, true}};
  for (const Case& c : cases) {
    Pty pty(c.cols, c.rows);
    termios before = modes_of(pty.slave);
    TerminalBackend term(pty.slave, pty.slave);
    EXPECT_EQ(term.start(), c.starts) << c.cols << "x" << c.rows;
    if (!c.starts) {
      std::string size = std::to_string(c.cols) + "x" + std::to_string(c.rows);
      // The text is compared from the first byte written, so a refused start must not have sent
      // the start sequence or anything else before the message.
      EXPECT_EQ(pty.output(".\r\n"),
                "Reel Register needs a terminal of at least 80 columns and 24 rows; this one has " +
                    size + ".\r\n");
      EXPECT_TRUE(same_modes(modes_of(pty.slave), before));
    }
    term.restore();
  }
}

TEST(Terminal, RawWhileRunningAndRestoredExactly) {
  Pty pty;
  termios before = modes_of(pty.slave);
  TerminalBackend term(pty.slave, pty.slave);
  ASSERT_TRUE(term.start());
  termios raw = modes_of(pty.slave);
  // Without ICANON and ECHO each key arrives at once and unseen; without ISIG Ctrl-C is a byte and
  // no signal. ICRNL off keeps Enter as 13, and IXON off lets Ctrl-S and Ctrl-Q through.
  EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG));
  EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
  EXPECT_EQ(pty.output(std::string(start_sequence())), start_sequence());

  term.restore();
  EXPECT_TRUE(same_modes(modes_of(pty.slave), before));
  EXPECT_EQ(pty.output(std::string(restore_sequence())), restore_sequence());
  // A second restore sends nothing and changes nothing.
  long long written = term.bytes_written();
  term.restore();
  EXPECT_EQ(term.bytes_written(), written);
  EXPECT_TRUE(same_modes(modes_of(pty.slave), before));
}

TEST(Terminal, KeysArriveRawAndTheHangUpEndsTheInput) {
  Pty pty;
  TerminalBackend term(pty.slave, pty.slave);
  ASSERT_TRUE(term.start());
  // Enter is 13, Ctrl-C is a key, an arrow is one extended key, a lone
  // Escape comes after the delay.
  pty.type("\r\x03\x1b[A");
  EXPECT_EQ(term.read_key(-1), "\r");
  EXPECT_EQ(term.read_key(-1), "\x03");
  // The length is given because the first byte is NUL: the three bytes ESC [ A come back as the
  // two bytes 0 and 'H'.
  EXPECT_EQ(term.read_key(-1), std::string("\0H", 2));
  pty.type("\x1b");
  EXPECT_EQ(term.read_key(-1), "\x1b");
  // Nothing typed: the wait ends when its time is up.
  EXPECT_EQ(term.read_key(10), std::nullopt);

  // The terminal goes away: the input has ended.
  ::close(pty.master);
  // Keeps the destructor from closing the number a second time, when it may already belong to
  // another descriptor.
  pty.master = -1;
  EXPECT_THROW(term.read_key(-1), InputEnded);
  term.restore();
}

// An interpreter that hands its command line to the shell, so that a test
// can host any command.
class ShellInterpreter {
 public:
  // COMSPEC belongs to the whole process, so only one of these may live at a time; the destructor
  // unsets it and does not bring back an earlier value.
  ShellInterpreter() {
    char dir[] = "/tmp/reel-host-XXXXXX";
    EXPECT_NE(::mkdtemp(dir), nullptr);
    dir_ = dir;
    path_ = dir_ + "/interp";
    FILE* f = std::fopen(path_.c_str(), "w");
    // The command line is the script's second argument. With exec the shell takes the script's
    // place, so the command's exit status comes back unchanged.
    std::fputs("#!/bin/sh\nexec /bin/sh -c \"$2\"\n", f);
    std::fclose(f);
    ::chmod(path_.c_str(), 0755);
    ::setenv("COMSPEC", path_.c_str(), 1);
  }
  ~ShellInterpreter() {
    ::unsetenv("COMSPEC");
    // The script goes first, as rmdir removes only an empty directory.
    std::remove(path_.c_str());
    ::rmdir(dir_.c_str());
  }

 private:
  std::string dir_, path_;
};

// Runs a command line on the screen through the backend and returns its exit status: `exit 3`
// gives 3.
int host(TerminalBackend& term, Screen& s, const std::string& line) {
  return term.host(s, [&line](const platform::CommandConsole& console) {
    return platform::start_command(line, console);
  });
}

using support::row_text;

TEST(Terminal, AHostedCommandWritesIntoTheScreenAndTakesTheKeys) {
  ShellInterpreter shell;
  // stty prints rows, then columns: the 132x50 terminal still gives a console of 25 by 80, the
  // 80x24 one a console of 24 rows.
  for (const auto& [cols, rows, console] :
       {std::tuple{132, 50, "25 80"}, std::tuple{80, 24, "24 80"}}) {
    Pty pty(cols, rows);
    termios before = modes_of(pty.slave);
    TerminalBackend term(pty.slave, pty.slave);
    ASSERT_TRUE(term.start());
    Screen s;
    s.set_colour(7, 0);
    s.clear();
    term.present(s);
    pty.output("\x1b[2J");
    // Typed ahead, for the command: it gets them as typed, without echo.
    pty.type("typed\r");
    EXPECT_EQ(host(term, s, "stty size; read line; echo \"got $line\"; exit 3"), 3);
    // The console's size, whatever the terminal's.
    EXPECT_EQ(row_text(s, 1), console);
    EXPECT_EQ(row_text(s, 2), "got typed");
    // The size is on row 1 and the answer on row 2, and the line end after it leaves the cursor on
    // row 3.
    EXPECT_EQ(s.cursor_row(), 3);
    const std::string out = pty.output("got typed");
    EXPECT_NE(out.find("got typed"), std::string::npos) << out;
    // The keys themselves never show: only the command's answer has them.
    EXPECT_EQ(out.find("typed"), out.find("got typed") + 4) << out;
    // The terminal stayed the program's throughout.
    EXPECT_EQ(out.find("1049"), std::string::npos) << out;
    // The backend's own raw modes must still hold once the command has ended, before restore is
    // called.
    EXPECT_FALSE(modes_of(pty.slave).c_lflag & (ECHO | ICANON));
    term.restore();
    EXPECT_TRUE(same_modes(modes_of(pty.slave), before));
  }
}

TEST(Terminal, ACommandOnADrawnScreenWritesBelowItAndScrollsNoBox) {
  ShellInterpreter shell;
  Pty pty;
  TerminalBackend term(pty.slave, pty.slave);
  ASSERT_TRUE(term.start());
  Screen s;
  s.set_colour(7, 0);
  s.clear();
  s.set_colour(15, 1);
  // The drawing reaches down to row 16, so the command's output has rows 17 to 23, above the
  // status on row 24.
  for (int r = 2; r <= 16; ++r) {
    s.cursor_to(r, 30);
    s.write("box " + std::to_string(r));
  }
  s.set_colour(8, 0);
  s.cursor_to(24, 25, CursorVisibility::Hide);
  s.write("status");
  term.present(s);
  EXPECT_EQ(host(term, s,
                 "i=1; while [ $i -le 9 ]; do echo \"message line $i\"; i=$((i+1)); done; exit 1"),
            1);
  for (int r = 2; r <= 16; ++r)
    EXPECT_EQ(row_text(s, r), std::string(29, ' ') + "box " + std::to_string(r));
  // Rows 17-23 hold the last lines, each from column 1, and the row after
  // the last line end; row 24 is the program's.
  for (int r = 17; r <= 22; ++r)
    EXPECT_EQ(row_text(s, r), "message line " + std::to_string(r - 13));
  EXPECT_EQ(row_text(s, 23), "");
  EXPECT_EQ(row_text(s, 24), std::string(24, ' ') + "status");
  term.restore();
}

TEST(Terminal, TheKeyModesACommandAsksForReachTheTerminalWhileItRuns) {
  ShellInterpreter shell;
  Pty pty;
  TerminalBackend term(pty.slave, pty.slave);
  ASSERT_TRUE(term.start());
  Screen s;
  s.clear();
  term.present(s);
  // Typed ahead so that the command's `read line` ends; otherwise host would wait for a key.
  pty.type("x\r");
  EXPECT_EQ(host(term, s, "printf '\\033[?1h\\033=\\033[?2004hasked'; read line"), 0);
  term.restore();
  const std::string out = pty.output(std::string(restore_sequence()));
  const size_t asked = out.find("\x1b[?1h\x1b=\x1b[?2004h");
  EXPECT_NE(asked, std::string::npos) << out;
  // The command exits without turning its modes off, so this comes from the backend. The search
  // starts at `asked` because the reset counts only after the request.
  EXPECT_NE(out.find("\x1b[?1l\x1b>\x1b[?2004l", asked), std::string::npos) << out;
}

TEST(Terminal, ResizeRepaintsWhatACommandWrote) {
  ShellInterpreter shell;
  Pty pty;
  TerminalBackend term(pty.slave, pty.slave);
  ASSERT_TRUE(term.start());
  Screen s;
  s.clear();
  term.present(s);
  EXPECT_EQ(host(term, s, "echo written by the command"), 0);
  s.cursor_to(24, 1);
  s.write("prompt");
  term.present(s);
  pty.output("prompt");
  // The first size is below the 80x24 that start asks for: shrinking a running terminal that far
  // must not end the program or show up as a key.
  for (const auto& [cols, rows] : {std::pair{60, 20}, std::pair{100, 30}}) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(pty.master, TIOCSWINSZ, &ws);
    ::raise(SIGWINCH);
    EXPECT_EQ(term.read_key(20), std::nullopt);
  }
  // The first "prompt" was drained above, so this one, and the command's text before it, can only
  // come from a repaint.
  const std::string out = pty.output("prompt");
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << out;
  EXPECT_NE(out.find("written by the command"), std::string::npos) << out;
  term.restore();
}

TEST(Terminal, ResizeRepaintsFromTheModel) {
  Pty pty;
  TerminalBackend term(pty.slave, pty.slave);
  ASSERT_TRUE(term.start());
  Screen s;
  s.clear();
  s.cursor_to(2, 2, CursorVisibility::Hide);
  s.write("kept");
  term.present(s);
  pty.output("kept");
  // The pseudo-terminal is not the test's controlling terminal, so changing its size sends the
  // test no signal; SIGWINCH is raised by hand. No present follows: read_key itself must notice
  // the change and repaint.
  winsize ws{};
  ws.ws_col = 100;
  ws.ws_row = 30;
  ::ioctl(pty.master, TIOCSWINSZ, &ws);
  ::raise(SIGWINCH);
  EXPECT_EQ(term.read_key(20), std::nullopt);
  std::string out = pty.output("kept");
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << out;
  term.restore();
}

TEST(Terminal, RedirectedInputAndOutputStillRun) {
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  {
    // The backend ends with this block, before the write end is closed and the output read. Until
    // then nobody empties the pipe, so all that is written must fit its buffer or the write would
    // block.
    TerminalBackend term(in[0], out[1]);
    EXPECT_FALSE(term.input_is_terminal());
    EXPECT_FALSE(term.output_is_terminal());
    ASSERT_TRUE(term.start());
    // What remains at the end of the input still comes, a pending Escape too.
    ASSERT_EQ(::write(in[1], "ab\r\x1b", 4), 4);
    ::close(in[1]);
    EXPECT_EQ(term.read_key(-1), "a");
    EXPECT_EQ(term.read_key(-1), "b");
    EXPECT_EQ(term.read_key(-1), "\r");
    EXPECT_EQ(term.read_key(-1), "\x1b");
    EXPECT_THROW(term.read_key(-1), InputEnded);
    Screen s;
    s.clear();
    s.write("x");
    term.present(s);
    term.restore();
  }
  ::close(out[1]);
  std::string got;
  char buf[4096];
  // The loop ends because the only write end was closed above; with one still open, read would
  // wait for ever.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<size_t>(n));
  EXPECT_EQ(got.rfind(start_sequence(), 0), 0u);
  EXPECT_NE(got.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(got.find('x'), std::string::npos);
  EXPECT_EQ(got.substr(got.size() - restore_sequence().size()), restore_sequence());
  ::close(in[0]);
  ::close(out[0]);
}

// A program that ends by a signal puts the terminal back first.
TEST(Terminal, EndingAndCrashSignalsRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP, SIGABRT}) {
    Pty pty;
    termios before = modes_of(pty.slave);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The abort is intended, so it should leave no core file behind.
      rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      // None of the ways out of this child runs a destructor, so the restore sequence can only
      // come from the handling of the signal. Exit codes 2 and 3 mark a start that failed and a
      // signal that did not end the process.
      TerminalBackend term(pty.slave, pty.slave);
      if (!term.start()) ::_exit(2);
      if (sig == SIGABRT) std::abort();
      ::raise(sig);
      ::_exit(3);
    }
    // The parent still holds both ends, so it can read the output and the modes after the child
    // has gone.
    std::string out = pty.output(std::string(restore_sequence()));
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status)) << sig;
    // For SIGABRT it is enough that some signal ended the child; the other two must be the very
    // signal that was raised.
    if (sig != SIGABRT) {
      EXPECT_EQ(WTERMSIG(status), sig);
    }
    EXPECT_NE(out.find(restore_sequence()), std::string::npos) << sig;
    EXPECT_TRUE(same_modes(modes_of(pty.slave), before)) << sig;
  }
}

TEST(Terminal, StopRestoresAndContinueComesBackInFull) {
  Pty pty;
  termios before = modes_of(pty.slave);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    TerminalBackend term(pty.slave, pty.slave);
    if (!term.start()) ::_exit(2);
    Screen s;
    s.clear();
    s.cursor_to(1, 1, CursorVisibility::Hide);
    s.write("here");
    term.present(s);
    ::raise(SIGTSTP);
    // Gives the child time after it continues to come back and repaint, and keeps it raw while the
    // parent looks at the modes.
    term.read_key(200);
    term.restore();
    ::_exit(0);
  }
  pty.output("here");
  std::string out = pty.output(std::string(restore_sequence()));
  int status = 0;
  // WUNTRACED lets waitpid return for a child that has stopped; without it the parent would wait
  // for an exit that cannot come before its own SIGCONT.
  ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(same_modes(modes_of(pty.slave), before));
  ::kill(pid, SIGCONT);
  // The child presents only once, before it stops, so a second "here" shows that the screen was
  // painted again.
  out = pty.output("here");
  EXPECT_FALSE(modes_of(pty.slave).c_lflag & ICANON);
  EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << out;
  pty.output(std::string(restore_sequence()));
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(same_modes(modes_of(pty.slave), before));
}

}  // namespace
}  // namespace console

// reelcmd as the program runs it: the built binary as a child process, on real
// files in a scratch directory, and on a real pseudo-terminal for what it
// shows on a screen.
#include <gtest/gtest.h>

#include "store/instance_lock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <pty.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string reelcmd_path() {
  if (const char* dir = std::getenv("REEL_BIN_DIR"); dir != nullptr && *dir != '\0') {
    return (fs::path(dir) / "reelcmd").string();
  }
  return (fs::read_symlink("/proc/self/exe").parent_path() / "reelcmd").string();
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << data;
}

struct Result {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  std::string out;
  std::string err;
};

// Environment changes for one run: a value, or nullopt to remove the variable.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// In a child: reelcmd /C line in the directory, with the environment changed.
[[noreturn]] void exec_reelcmd(const fs::path& dir, const std::string& line,
                               const EnvChanges& env) {
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  for (const auto& [name, value] : env) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  std::string bin = reelcmd_path();
  ::execl(bin.c_str(), "reelcmd", "/C", line.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

int exit_status(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Reelcmd : public ::testing::Test {
 protected:
  // clang-format off
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / ("reelcmd-test-" + std::string(6, 'X'))).string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  // clang-format on
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path file(const std::string& name) const { return dir_ / name; }

  [[noreturn]] void exec_child(const std::string& line, const EnvChanges& env) const {
    exec_reelcmd(dir_, line, env);
  }

  // Runs a command line with stdin /dev/null, stdout and stderr to files, and
  // no controlling terminal.
  Result run(const std::string& line, const EnvChanges& env = {}) const {
    fs::path out = dir_ / "..stdout", err = dir_ / "..stderr";
    pid_t pid = ::fork();
    if (pid == 0) {
      ::setsid();
      int in = ::open("/dev/null", O_RDONLY);
      int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || o < 0 || e < 0) ::_exit(126);
      ::dup2(in, 0);
      ::dup2(o, 1);
      ::dup2(e, 2);
      exec_child(line, env);
    }
    Result r;
    r.status = exit_status(pid);
    r.out = read_file(out);
    r.err = read_file(err);
    fs::remove(out);
    fs::remove(err);
    return r;
  }

  // The names in the scratch directory, for checking that nothing was left.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    // Not the lock file, which every writer keeps beside the files it writes.
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename() != store::kLockFileName) result.push_back(e.path().filename());
    }
    std::sort(result.begin(), result.end());
    return result;
  }

  fs::path dir_;
};

// The order the commands promise, written out plainly: a-z as A-Z, unsigned
// codes, a beginning before the longer line, equal lines in input order.
bool reference_less(const std::string& a, const std::string& b, size_t column) {
  auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  std::string x = a.size() > column ? a.substr(column) : "";
  std::string y = b.size() > column ? b.substr(column) : "";
  for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
    int p = fold(x[i]), q = fold(y[i]);
    if (p != q) return p < q;
  }
  return x.size() < y.size();
}

std::string reference_sort(std::vector<std::string> lines, bool reverse, size_t column) {
  std::stable_sort(lines.begin(), lines.end(), [&](const auto& a, const auto& b) {
    return reverse ? reference_less(b, a, column) : reference_less(a, b, column);
  });
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

TEST_F(Reelcmd, SortGivesTheOldOrder) {
  struct Case {
    const char* line;
    std::string input;
    std::string output;
  };
  // clang-format off
  const Case cases[] = {
      {"SORT <F >G", "b\r\nA\r\nc\r\n", "A\r\nb\r\nc\r\n"},
      {"SORT <F >G", "b\nA\nc", "A\r\nb\r\nc\r\n"},  // LF only, last line without an end
      {"SORT <F >G", "b\r\na\nc\r", "a\r\nb\r\nc\r\n"},
      // A byte 26 ends the lines; it and what follows come after them unchanged.
      {"SORT <F >G", "zz\r\nab\r\x1a" "aa\r\n", "ab\r\nzz\r\n\x1a" "aa\r\n"},
      {"SORT <F >G", "\x1a" "b\r\na\r\n", "\x1a" "b\r\na\r\n"},
      {"SORT /R <F >G", "a\r\nb\r\n\x1a\x1a", "b\r\na\r\n\x1a\x1a"},
      {"SORT <F >G", "", ""},
      {"SORT <F >G", "\r\nb\r\n\r\n", "\r\n\r\nb\r\n"},
      {"SORT <F >G", "ABC\r\nAB\r\nABCDEFGHIJ\r\nABCDEFGHI\r\n",
       "AB\r\nABC\r\nABCDEFGHI\r\nABCDEFGHIJ\r\n"},
      {"SORT <F >G", "abc\r\nABC\r\nAbc\r\n", "abc\r\nABC\r\nAbc\r\n"},  // equal: input order
      {"SORT /R <F >G", "abc\r\nb\r\nABC\r\n", "b\r\nabc\r\nABC\r\n"},
      {"SORT <F >G", "\xe9t\xe9\r\nzebra\r\n_x\r\n[y\r\n",
       "zebra\r\n[y\r\n_x\r\n\xe9t\xe9\r\n"},  // codes, a-z compared as A-Z
      {"sort /+3 <F >G", "xxb\r\nyya\r\nz\r\n", "z\r\nyya\r\nxxb\r\n"},
      // Records within one day: 8:00 pm (blank before the 8) before 10:00 am.
      {"SORT <F >G", "01051000am145HBOB\r\n0105 800pm130TMCA\r\n1231 500pm100HBOC\r\n",
       "0105 800pm130TMCA\r\n01051000am145HBOB\r\n1231 500pm100HBOC\r\n"},
      {"SORT /R <F >G", "01051000am145HBOB\r\n0105 800pm130TMCA\r\n1231 500pm100HBOC\r\n",
       "1231 500pm100HBOC\r\n01051000am145HBOB\r\n0105 800pm130TMCA\r\n"},
  };
  // clang-format on
  // clang-format off
  for (const auto& c : cases) {
    write_file(file("F"), c.input);
    Result r = run(c.line);
    EXPECT_EQ(r.status, 0) << c.line << " " << r.err;
    EXPECT_EQ(read_file(file("G")), c.output) << c.line << " on " << testing::PrintToString(c.input);
  }
  // clang-format on
}

// clang-format off
TEST_F(Reelcmd, SortMatchesThePlainOrderOnRandomLines) {
  std::mt19937 rng(7);
  const std::string alphabet = std::string("aAbBzZ 09~_\t\x01\xe9\xff\0\0", 17);
  std::vector<std::string> lines;
  std::string input;
  for (int i = 0; i < 4000; ++i) {
    std::string l;
    // Mostly shared beginnings, so the deeper rounds of the sort are used.
    size_t len = rng() % 26;
    std::string stem = (rng() % 2) ? "commonprefix" : "";
    l = stem.substr(0, std::min(stem.size(), len));
    while (l.size() < len) l += alphabet[rng() % alphabet.size()];
    lines.push_back(l);
    input += l + ((rng() % 2) ? "\r\n" : "\n");
  }
  write_file(file("F"), input);
  struct Option {
    const char* line;
    bool reverse;
    size_t column;
  };
  for (const Option& o : {Option{"SORT <F >G", false, 0}, Option{"SORT /R <F >G", true, 0},
                          Option{"SORT /+5 <F >G", false, 4}, Option{"SORT /R/+13 <F >G", true, 12}}) {
    Result r = run(o.line);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(file("G")), reference_sort(lines, o.reverse, o.column)) << o.line;
  }
}
// clang-format on

// clang-format off
TEST_F(Reelcmd, SameFileSortKeepsEveryLine) {
  std::string input = "0312 900pm200HBOc\r\n0101 800am130TMCb\r\n0312 900pm200HBOc\r\n"
                      "0101 800am130TMCB\r\n1225 1200am100SHOz\n";
  write_file(file("SCHEDULE.DAT"), input);
  fs::permissions(file("SCHEDULE.DAT"), fs::perms(0640));
  Result r = run("SORT <SCHEDULE.DAT >SCHEDULE.DAT");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(file("SCHEDULE.DAT")),
            "0101 800am130TMCb\r\n0101 800am130TMCB\r\n0312 900pm200HBOc\r\n"
            "0312 900pm200HBOc\r\n1225 1200am100SHOz\r\n");
  EXPECT_EQ(fs::status(file("SCHEDULE.DAT")).permissions() & fs::perms::all, fs::perms(0640));
  r = run("SORT /R <SCHEDULE.DAT >SCHEDULE.DAT");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(file("SCHEDULE.DAT")),
            "1225 1200am100SHOz\r\n0312 900pm200HBOc\r\n0312 900pm200HBOc\r\n"
            "0101 800am130TMCb\r\n0101 800am130TMCB\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"SCHEDULE.DAT"});
}
// clang-format on

// clang-format off
TEST_F(Reelcmd, TypeWritesTheBytesUpToAByte26) {
  write_file(file("F"), std::string("one\r\n\x1b[31mtwo\x07\r\n\x1a" "after\r\n"));
  Result r = run("TYPE F");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "one\r\n\x1b[31mtwo\x07\r\n");  // no terminal: unchanged
  EXPECT_EQ(r.err, "");
}
// clang-format on

TEST_F(Reelcmd, FailuresSayWhatAndChangeNothing) {
  write_file(file("OUT"), "kept\r\n");
  struct Case {
    const char* line;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {"TYPE NOPE", "File not found - NOPE\n"},
      {"SORT <NOPE >OUT", "File not found - NOPE\n"},
      {"TYPE NOPE | SORT >OUT", "File not found - NOPE\n"},
      {"FROB x", "Bad command or file name\n"},
      {"TYPE OUT | FROB >OUT", "Bad command or file name\n"},
      {"SORT /Q <OUT >OUT", "Invalid switch - /Q\n"},
      {"TYPE", "Required parameter missing\n"},
      {"SORT <OUT >", "Syntax error\n"},
      {"SORT <OUT >NEW/X", "Invalid switch - /X\n"},  // a name ends at "/"
      {"TYPE NO\x1b[2J", "File not found - NO\xe2\x86\x90[2J\n"},  // the name made harmless
  };
  // clang-format on
  for (const auto& c : cases) {
    Result r = run(c.line);
    EXPECT_EQ(r.status, 1) << c.line;
    EXPECT_EQ(r.err, c.message) << c.line;
    EXPECT_EQ(r.out, "") << c.line;
    EXPECT_EQ(read_file(file("OUT")), "kept\r\n") << c.line;
    EXPECT_EQ(names(), std::vector<std::string>{"OUT"}) << c.line;
  }
}

TEST_F(Reelcmd, PipeOfTypeIntoSort) {
  write_file(file("F"), "b\r\nc\r\na\r\n\x1a");
  Result r = run("TYPE F | SORT /R | SORT >G");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(file("G")), "a\r\nb\r\nc\r\n");
  r = run("type F|sort");
  EXPECT_EQ(r.out, "a\r\nb\r\nc\r\n");
}

TEST_F(Reelcmd, AppendWritesOverATrailingByte26) {
  write_file(file("A"), "two\r\n");
  write_file(file("G"), "one\r\n\x1a");
  EXPECT_EQ(run("TYPE A >>G").status, 0);
  EXPECT_EQ(read_file(file("G")), "one\r\ntwo\r\n");
  EXPECT_EQ(run("TYPE A >>G").status, 0);
  EXPECT_EQ(read_file(file("G")), "one\r\ntwo\r\ntwo\r\n");
  EXPECT_EQ(run("TYPE A >> NEW").status, 0);
  EXPECT_EQ(read_file(file("NEW")), "two\r\n");
  // A command appending to its own input ends, with the file once more.
  EXPECT_EQ(run("TYPE A >>A").status, 0);
  EXPECT_EQ(read_file(file("A")), "two\r\ntwo\r\n");
}

TEST_F(Reelcmd, KillDuringASameFileSortLeavesAWholeFile) {
  std::string input;
  std::mt19937 rng(3);
  auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  for (int i = 0; i < 300000; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "%02u%02u%2u%02u%s100HBOTitle %06u\r\n", 1 + pick(12),
                  1 + pick(28), 1 + pick(12), pick(60), pick(2) ? "am" : "pm", pick(1000000));
    input += line;
  }
  write_file(file("ORIGINAL"), input);
  ASSERT_EQ(run("SORT <ORIGINAL >SORTED").status, 0);
  const std::string sorted = read_file(file("SORTED"));
  ASSERT_EQ(sorted.size(), input.size());

  // Kills at moments spread over the run: before the read, during the sort,
  // during the write and around the rename.
  // clang-format off
  for (int delay_ms : {0, 2, 5, 10, 20, 35, 50, 80, 120}) {
    write_file(file("SCHEDULE.DAT"), input);
    pid_t pid = ::fork();
    if (pid == 0) exec_child("SORT <SCHEDULE.DAT >SCHEDULE.DAT", {});
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(pid, SIGKILL);
    exit_status(pid);
    std::string now = read_file(file("SCHEDULE.DAT"));
    EXPECT_TRUE(now == input || now == sorted) << "after " << delay_ms << " ms: " << now.size()
                                               << " bytes";
    for (const auto& name : names()) {
      // A new file the kill left between its link and its rename.
      if (name.rfind("SCHEDULE.DAT.", 0) == 0 && name.ends_with(".new")) fs::remove(file(name));
    }
  }
  // clang-format on
}

// Where the file system has no unnamed files, the new file of ">" has its
// name from the start: a finished rewrite leaves the one file, and an ending
// signal at any moment takes the new file away again.
TEST_F(Reelcmd, WithoutUnnamedFilesARewriteLeavesNoNewFileBehind) {
  std::string input;
  for (int i = 0; i < 150000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%06d title\r\n", (i * 7919) % 150000);
    input += line;
  }
  const fs::path mark = dir_.parent_path() / (dir_.filename().string() + ".refused");
  const EnvChanges env = {
      {"LD_PRELOAD", (fs::path(reelcmd_path()).parent_path() / "libreel_no_tmpfile.so").string()},
      {"REEL_NO_TMPFILE_MARK", mark.string()}};
  write_file(file("SCHEDULE.DAT"), input);
  ASSERT_EQ(run("SORT <SCHEDULE.DAT >SCHEDULE.DAT", env).status, 0);
  ASSERT_TRUE(fs::exists(mark)) << "the unnamed file was not refused";
  fs::remove(mark);
  const std::string sorted = read_file(file("SCHEDULE.DAT"));
  ASSERT_EQ(sorted.size(), input.size());
  ASSERT_NE(sorted, input);
  EXPECT_EQ(names(), std::vector<std::string>{"SCHEDULE.DAT"});

  // clang-format off
  for (int delay_ms : {0, 2, 5, 10, 20, 35, 50, 80}) {
    write_file(file("SCHEDULE.DAT"), input);
    pid_t pid = ::fork();
    if (pid == 0) exec_child("SORT <SCHEDULE.DAT >SCHEDULE.DAT", env);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(pid, SIGTERM);
    exit_status(pid);
    const std::string now = read_file(file("SCHEDULE.DAT"));
    EXPECT_TRUE(now == input || now == sorted) << "after " << delay_ms << " ms: " << now.size() << " bytes";
    EXPECT_EQ(names(), std::vector<std::string>{"SCHEDULE.DAT"}) << "after " << delay_ms << " ms";
  }
  // clang-format on
  fs::remove(mark);
}

// An ending signal while a stage of a pipe writes a ">" file in a thread of
// its own: the signal is handled on the interpreter's main thread, which
// removes the stage's new file (named from the start where the file system
// has no unnamed files) before the program ends by the signal; a stage that
// has just given its file the name and not yet noted it is waited for.
// clang-format off
TEST_F(Reelcmd, AnEndingSignalWhileAStageThreadWritesLeavesNoNewFile) {
  std::string input;
  for (int i = 0; i < 1000000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%07lld title\r\n", (i * 7919LL) % 1000000);
    input += line;
  }
  write_file(file("SCHEDULE.DAT"), input);
  const fs::path mark = dir_.parent_path() / (dir_.filename().string() + ".refused");
  auto new_file_there = [&] {
    for (const auto& name : names()) {
      if (name.rfind("SORTED.", 0) == 0 && name.ends_with(".new")) return true;
    }
    return false;
  };
  struct Case {
    int pause_ms;    // how long the new file's open takes to return once it is there
    bool mid_write;  // the signal from within the stage's first long write to the file
  };
  // The signal at fixed points of the stage's work: as the new file appears,
  // between the file's appearing and its writer's noting it, and in the
  // middle of a write of the sorted lines (sent by the preloaded shim, half
  // the write done).
  const std::string shims = (fs::path(reelcmd_path()).parent_path() / "libreel_no_tmpfile.so").string();
  const std::string mid_write_shim = (fs::path(reelcmd_path()).parent_path() / "libreel_signal_in_write.so").string();
  for (const Case c : {Case{0, false}, Case{300, false}, Case{0, true}}) {
    EnvChanges env = {
        {"LD_PRELOAD", c.mid_write ? shims + ":" + mid_write_shim : shims},
        {"REEL_NO_TMPFILE_MARK", mark.string()},
        {"REEL_NEW_FILE_PAUSE_MS", std::to_string(c.pause_ms)}};
    if (c.mid_write) {
      env["REEL_SIGNAL_DIR"] = dir_.string();
      env["REEL_SIGNAL_AT"] = "4096";
      env["REEL_SIGNAL"] = std::to_string(SIGTERM);
    }
    const std::string when = "pause " + std::to_string(c.pause_ms) + " ms, " +
                             (c.mid_write ? "signal in a write" : "signal as the file appears");
    fs::remove(file("SORTED"));
    pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      exec_child("SORT <SCHEDULE.DAT >SORTED | MORE", env);
    }
    bool seen = c.mid_write;
    for (int i = 0; i < 20000 && !seen && !(seen = new_file_there()); ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (!c.mid_write) ::kill(pid, SIGTERM);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(seen) << "the stage's new file never appeared";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << when;
    std::vector<std::string> left = names();
    std::erase(left, "SORTED");  // put in place before the signal came
    EXPECT_EQ(left, std::vector<std::string>{"SCHEDULE.DAT"}) << when;
    if (c.mid_write) {
      EXPECT_FALSE(fs::exists(file("SORTED"))) << "a half-written SORTED was put in place";
    }
    if (fs::exists(file("SORTED"))) {
      EXPECT_EQ(fs::file_size(file("SORTED")), input.size()) << when;
    }
  }
  EXPECT_TRUE(fs::exists(mark)) << "the unnamed file was not refused";
  fs::remove(mark);
}
// clang-format on

TEST_F(Reelcmd, EdOpensTheFileInTheUsersEditor) {
  write_file(file("SCHEDULE.DAT"), "old\r\n");
  const std::string writer = "/bin/sh -c 'printf \"%s\" \"edited by $0\" >\"$1\"' ";
  struct Case {
    EnvChanges env;
    int status;
    std::string content;
    std::string err;
  };
  // clang-format off
  const Case cases[] = {
      {{{"VISUAL", std::nullopt}, {"EDITOR", writer + "EDITOR"}}, 0, "edited by EDITOR", ""},
      {{{"VISUAL", writer + "VISUAL"}, {"EDITOR", writer + "EDITOR"}}, 0, "edited by VISUAL", ""},
      // The user's editor that cannot be started is named, never replaced.
      {{{"VISUAL", "/nonexistent/editor -f"}, {"EDITOR", writer + "EDITOR"}}, 1, "old\r\n",
       "/nonexistent/editor: not found\n"},
      {{{"VISUAL", std::nullopt}, {"EDITOR", "nosuchedit"}}, 1, "old\r\n", "nosuchedit: not found\n"},
      {{{"VISUAL", "/etc/passwd"}, {"EDITOR", std::nullopt}}, 1, "old\r\n", "/etc/passwd: Permission denied\n"},
      {{{"VISUAL", "'vim"}, {"EDITOR", std::nullopt}}, 1, "old\r\n", "'vim: a quote is left open\n"},
      {{{"VISUAL", "  "}, {"EDITOR", writer + "EDITOR"}}, 0, "edited by EDITOR", ""},
      {{{"VISUAL", std::nullopt}, {"EDITOR", "/bin/sh -c 'exit 3'"}}, 1, "old\r\n", ""},
      // Neither set: the system's editors, and a message of their own when none starts.
      {{{"VISUAL", std::nullopt}, {"EDITOR", std::nullopt}, {"PATH", "/nonexistent"}},
       1, "old\r\n", "No editor could be started (set VISUAL or EDITOR)\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    write_file(file("SCHEDULE.DAT"), "old\r\n");
    Result r = run("ED SCHEDULE.DAT", c.env);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(read_file(file("SCHEDULE.DAT")), c.content);
    EXPECT_EQ(r.err, c.err);
  }
}

// clang-format off
TEST_F(Reelcmd, MoreWithoutATerminalCopies) {
  write_file(file("F"), "a\r\n\x1b[2Jb\r\n\x1a" "c\r\n");
  Result r = run("TYPE F | MORE >G");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(file("G")), "a\r\n\x1b[2Jb\r\n");
}
// clang-format on

// A session on a pseudo-terminal of rows x columns: the child has it as its
// controlling terminal, so /dev/tty is the terminal the test types into.
class PtySession {
 public:
  PtySession(const fs::path& dir, const std::string& line, unsigned short rows,
             unsigned short columns) {
    struct winsize ws {};
    ws.ws_row = rows;
    ws.ws_col = columns;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) exec_reelcmd(dir, line, {});
  }
  ~PtySession() {
    if (pid_ > 0 && status_ < -1) {
      ::kill(pid_, SIGKILL);
      finish();
    }
    if (master_ >= 0) ::close(master_);
  }

  // Reads until the output holds `text` (or the child has gone quiet for a
  // while); returns whether it appeared.
  bool read_until(const std::string& text) {
    for (int idle = 0; idle < 50 && output_.find(text, seen_) == std::string::npos;) {
      if (!read_some(100)) ++idle;
    }
    auto at = output_.find(text, seen_);
    if (at == std::string::npos) return false;
    seen_ = at + text.size();
    return true;
  }
  // Reads what arrives until the child has been quiet for a moment.
  void settle() {
    while (read_some(300)) {
    }
  }
  void type(const std::string& keys) { (void)!::write(master_, keys.data(), keys.size()); }
  int finish() {
    while (read_some(100)) {
    }
    status_ = exit_status(pid_);
    while (read_some(0)) {
    }
    return status_;
  }
  const std::string& output() const { return output_; }

 private:
  // clang-format off
  bool read_some(int timeout_ms) {
    struct pollfd p {master_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[4096];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, static_cast<size_t>(n));
    return true;
  }
  // clang-format on

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -2;
  std::string output_;
  size_t seen_ = 0;
};

// Space a screenful, Enter one more line, any other key a screenful, q the end.
TEST_F(Reelcmd, MorePagesAScreenfulLessOneRow) {
  std::string input;
  for (int i = 1; i <= 17; ++i) input += "line " + std::to_string(i) + "\r\n";
  write_file(file("F"), input);
  PtySession s(dir_, "TYPE F | MORE", 6, 40);
  // Too narrow for the keys: the prompt alone.
  ASSERT_TRUE(s.read_until("-- More --"));
  EXPECT_EQ(s.output().find("(Space"), std::string::npos);
  EXPECT_NE(s.output().find("line 5"), std::string::npos);
  EXPECT_EQ(s.output().find("line 6"), std::string::npos);
  s.type(" ");
  ASSERT_TRUE(s.read_until("line 10"));
  ASSERT_TRUE(s.read_until("-- More --"));
  EXPECT_EQ(s.output().find("line 11"), std::string::npos);
  s.type("\r");
  ASSERT_TRUE(s.read_until("line 11"));
  ASSERT_TRUE(s.read_until("-- More --"));
  s.settle();
  EXPECT_EQ(s.output().find("line 12"), std::string::npos);
  s.type("\x1b[B");  // an arrow key is one key: its "[B" does not turn the next page
  ASSERT_TRUE(s.read_until("line 16"));
  ASSERT_TRUE(s.read_until("-- More --"));
  s.settle();
  EXPECT_EQ(s.output().find("line 17"), std::string::npos);
  s.type("q");
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(s.output().find("line 17"), std::string::npos);
}

// Q ends it as done, the TYPE before it stopped without a message; the
// prompt names the keys where the terminal is wide enough.
TEST_F(Reelcmd, MoreEndsOnQAsDone) {
  std::string big;
  for (int i = 0; big.size() < (8u << 20); ++i)
    big += "0105 800pm130HBOTitle number " + std::to_string(i) + "\r\n";
  write_file(file("BIG"), big);
  PtySession s(dir_, "TYPE BIG | MORE", 25, 80);
  ASSERT_TRUE(s.read_until("-- More -- (Space page, Enter line, Q quit)"));
  s.type("Q");
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(s.output().find("Title number 24\r"), std::string::npos);
  EXPECT_EQ(s.output().find("pipe"), std::string::npos);
}

// The stages of a pipe run side by side: MORE shows its first page while
// TYPE is still reading (here from a FIFO whose writer has not finished).
TEST_F(Reelcmd, MoreShowsThePageBeforeTypeHasReadEverything) {
  ASSERT_EQ(::mkfifo(file("P").c_str(), 0600), 0);
  PtySession s(dir_, "TYPE P | MORE", 6, 40);
  // Opened read-write, so the open does not wait for TYPE.
  int writer = ::open(file("P").c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  std::string lines;
  for (int i = 1; i <= 8; ++i) lines += "line " + std::to_string(i) + "\r\n";
  ASSERT_EQ(::write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  EXPECT_TRUE(s.read_until("-- More --"));
  EXPECT_NE(s.output().find("line 5"), std::string::npos);
  s.type(" ");
  EXPECT_TRUE(s.read_until("line 8"));
  ::close(writer);
  EXPECT_EQ(s.finish(), 0);
}

// A stage that stops reading (MORE ended by Ctrl-C, SORT refusing its switch)
// ends the line at once; the stage before it stops without a message of its own.
// clang-format off
TEST_F(Reelcmd, AStageThatStopsReadingEndsTheStageBeforeIt) {
  std::string big;
  for (int i = 0; big.size() < (8u << 20); ++i) big += "0105 800pm130HBOTitle number " + std::to_string(i) + "\r\n";
  write_file(file("BIG"), big);
  write_file(file("OUT"), "kept\r\n");
  Result r = run("TYPE BIG | SORT /Q >OUT");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Invalid switch - /Q\n");
  EXPECT_EQ(read_file(file("OUT")), "kept\r\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"BIG", "OUT"}));

  PtySession s(dir_, "TYPE BIG | MORE", 6, 40);
  ASSERT_TRUE(s.read_until("-- More --"));
  s.type("\x03");
  EXPECT_EQ(s.finish(), 1);
  EXPECT_EQ(s.output().find("pipe"), std::string::npos) << s.output().substr(s.output().size() - 200);
}
// clang-format on

// TYPE's output goes through the pipe as it comes: the interpreter's memory
// stays far below the size of the file. Its high-water mark is read while it
// still runs, blocked on the last few megabytes that nobody reads yet.
TEST_F(Reelcmd, TypeIntoMoreHoldsLittleOfTheFile) {
  const size_t size = 64u << 20;
  {
    std::ofstream out(file("BIG"), std::ios::binary);
    const std::string line = std::string(62, 'x') + "\r\n";
    for (size_t written = 0; written < size; written += line.size()) out << line;
  }
  const size_t total = fs::file_size(file("BIG"));
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_fds[1], 1);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    exec_child("TYPE BIG | MORE", {});
  }
  ::close(pipe_fds[1]);
  std::vector<char> buffer(1 << 16);
  size_t got = 0;
  long peak_kib = -1;
  for (;;) {
    if (peak_kib < 0 && got + (8u << 20) >= total) {
      std::ifstream status("/proc/" + std::to_string(pid) + "/status");
      for (std::string field; status >> field;) {
        if (field == "VmHWM:") status >> peak_kib;
      }
    }
    ssize_t n = ::read(pipe_fds[0], buffer.data(), buffer.size());
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(pipe_fds[0]);
  EXPECT_EQ(exit_status(pid), 0);
  EXPECT_EQ(got, total);
  EXPECT_GT(peak_kib, 0);
  EXPECT_LT(peak_kib, 16 * 1024) << "peak resident set in KiB";
}

TEST_F(Reelcmd, MoreCountsWrappedRowsAndEndsOnCtrlC) {
  // 45 characters in 20 columns take three rows; a tab goes to column 8.
  std::string input = std::string(45, 'x') + "\r\n" + "a\tb\r\n";
  for (int i = 1; i <= 20; ++i) input += "row " + std::to_string(i) + "\r\n";
  write_file(file("F"), input);
  PtySession s(dir_, "MORE <F", 6, 20);
  ASSERT_TRUE(s.read_until("-- More --"));
  EXPECT_NE(s.output().find("a       b"), std::string::npos);
  EXPECT_NE(s.output().find("row 1"), std::string::npos);
  EXPECT_EQ(s.output().find("row 2"), std::string::npos);
  s.type("\x03");
  EXPECT_EQ(s.finish(), 1);
  EXPECT_EQ(s.output().find("row 2"), std::string::npos);
}

// clang-format off
TEST_F(Reelcmd, ATerminalGetsGlyphsInsteadOfControlBytes) {
  write_file(file("F"), std::string("A\x1b[2J\x07\x82\tB\r\n\x01\x7f\x1a" "after"));
  for (const char* line : {"TYPE F", "TYPE F | MORE", "SORT <F"}) {
    PtySession s(dir_, line, 25, 80);
    EXPECT_EQ(s.finish(), 0) << line;
    // ESC as its arrow, BEL as its dot, 0x82 as e acute; tab and line ends kept.
    EXPECT_NE(s.output().find("A\xe2\x86\x90[2J\xe2\x80\xa2\xc3\xa9"), std::string::npos) << line;
    EXPECT_NE(s.output().find("\xe2\x98\xba\xe2\x8c\x82"), std::string::npos) << line;
    EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << line;
    EXPECT_EQ(s.output().find('\x07'), std::string::npos) << line;
    EXPECT_EQ(s.output().find("after"), std::string::npos) << line;
  }
}
// clang-format on

}  // namespace

#include "platform/run_command.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "app/fatal_report.h"
#include "messages/old_runtime.h"
#include "platform/errors.h"

namespace platform {
namespace {

std::string failure_of(const std::string& line) {
  try {
    run_command(line);
  } catch (const platform::Error& e) {
    return messages::for_error(e);
  }
  return "";
}

struct Comspec {
  explicit Comspec(const char* value) { ::setenv("COMSPEC", value, 1); }
  ~Comspec() { ::unsetenv("COMSPEC"); }
};

TEST(RunCommand, LongLinesAndMissingInterpretersAreIllegalFunctionCalls) {
  Comspec shell("/bin/true");
  EXPECT_EQ(failure_of(std::string(124, 'x')), "");
  EXPECT_EQ(failure_of(std::string(125, 'x')), "Illegal function call");
  Comspec missing("/nonexistent/interpreter");
  EXPECT_EQ(failure_of("TYPE REELREGS.SCR"), "Illegal function call");
}

TEST(RunCommand, PassesSlashCAndTheLineAsTwoArgumentsWithoutAShell) {
  char dir[] = "/tmp/reel-run-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/interp";
  const std::string out = std::string(dir) + "/args";
  FILE* f = std::fopen(script.c_str(), "w");
  std::fprintf(f, "#!/bin/sh\nprintf '%%s|' \"$@\" > '%s'\n", out.c_str());
  std::fclose(f);
  ::chmod(script.c_str(), 0755);
  Comspec shell(script.c_str());
  EXPECT_EQ(failure_of("SORT <SCHEDULE.DAT >SCHEDULE.DAT; echo $HOME"), "");
  FILE* in = std::fopen(out.c_str(), "r");
  ASSERT_NE(in, nullptr);
  char buf[256] = {};
  std::fread(buf, 1, sizeof buf - 1, in);
  std::fclose(in);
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

TEST(FatalReport, TextAsTheRuntimePrintsIt) {
  const std::string text = app::fatal_report_text("File not found");
  const std::string head =
      "\r\nFile not found in line No line number in module REELREGS at address ";
  ASSERT_EQ(text.substr(0, head.size()), head);
  const std::string where = text.substr(head.size());
  ASSERT_EQ(where.size(), 9u + 2u);  // SSSS:OOOO and the line end
  EXPECT_EQ(where[4], ':');
  EXPECT_EQ(where.substr(9), "\r\n");
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8})
    EXPECT_TRUE(std::isxdigit(where[i]) && !std::islower(where[i])) << where;
  EXPECT_NE(app::fatal_report_text("").find("Unprintable error in "), std::string::npos);
}

}  // namespace
}  // namespace platform

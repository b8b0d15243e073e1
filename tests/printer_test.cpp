#include "platform/printer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "messages/old_runtime.h"
#include "platform/errors.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A directory put first on PATH, holding a stand-in `lp` written by the test.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dir =
        (std::filesystem::temp_directory_path() / ("reel-lp-" + std::string(6, 'X'))).string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir;
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    setenv("PATH", (dir_ + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }
  void lp(const std::string& body, mode_t mode = 0755) {
    const std::string file = dir_ + "/lp";
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    chmod(file.c_str(), mode);
  }
  std::string failure(const std::string& body, size_t bytes = 100) {
    lp(body);
    try {
      platform::Printer printer;
      printer.write(std::string(bytes, 'x'));
      printer.finish();
    } catch (const platform::Error& e) {
      return messages::for_error(e);
    }
    return "";
  }

  std::string dir_;
  std::string old_path_;
};

TEST_F(PrinterTest, SpoolerReceivesExactlyTheBytes) {
  lp("cat > '" + dir_ + "/job'");
  std::string raw("\x00\x1a\xff\r", 4);
  {
    platform::Printer printer;
    printer.write_line("first line");
    printer.write(raw);
    printer.write_line("");
    printer.finish();
  }
  EXPECT_EQ(slurp(dir_ + "/job"), "first line\r\n" + raw + "\r\n");
}

TEST_F(PrinterTest, LargeJobArrivesWhole) {
  lp("cat > '" + dir_ + "/job'");
  std::string expected;
  {
    platform::Printer printer;
    for (int i = 0; i < 20000; ++i) {
      std::string line = "line " + std::to_string(i);
      printer.write_line(line);
      expected += line + "\r\n";
    }
    printer.finish();
  }
  EXPECT_EQ(slurp(dir_ + "/job"), expected);
}

TEST_F(PrinterTest, SpoolerOutputReachesNeitherStdoutNorStderr) {
  lp("cat >/dev/null; echo 'request id is x-1'; echo 'lp: warning' >&2");
  const std::string capture = dir_ + "/captured";
  int file = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  fflush(stdout);
  fflush(stderr);
  int saved_out = dup(1), saved_err = dup(2);
  dup2(file, 1);
  dup2(file, 2);
  {
    platform::Printer printer;
    printer.write_line("report");
    printer.finish();
  }
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  close(file);
  EXPECT_EQ(slurp(capture), "");
}

// The one table of printer failures.
TEST_F(PrinterTest, FailuresGiveThePrinterMessages) {
  EXPECT_EQ(failure("cat >/dev/null; exit 1"), messages::kDeviceTimeout);
  EXPECT_EQ(failure("cat >/dev/null; exit 127"), messages::kDeviceTimeout);
  EXPECT_EQ(failure("cat >/dev/null; kill -9 $$"), messages::kDeviceFault);
  // Stops reading, yet claims success: more than a pipe holds cannot all have
  // been taken, and this program must not die of SIGPIPE.
  EXPECT_EQ(failure("exec 0<&-; exit 0", 4 << 20), messages::kDeviceIO);
  // Stops reading and fails: the spooler's outcome names the failure.
  EXPECT_EQ(failure("exec 0<&-; exit 2", 4 << 20), messages::kDeviceTimeout);
  EXPECT_EQ(failure("cat >/dev/null"), "");
}

TEST_F(PrinterTest, MissingOrUnusableSpoolerDoesNotAnswer) {
  auto expect_no_answer = [] {
    try {
      platform::Printer printer;
      ADD_FAILURE() << "the printer started";
    } catch (const platform::Error& e) {
      EXPECT_EQ(messages::for_error(e), messages::kDeviceTimeout);
    }
  };
  setenv("PATH", dir_.c_str(), 1);
  expect_no_answer();
  lp("cat >/dev/null", 0644);  // not executable, even for root
  expect_no_answer();
}

TEST_F(PrinterTest, AbandonedJobIsStoppedAndWaitedFor) {
  // A spooler that would only queue the job at the end of its input.
  lp("cat > '" + dir_ + "/part' && mv '" + dir_ + "/part' '" + dir_ + "/queued'");
  {
    platform::Printer printer;
    printer.write(std::string(200000, 'x'));
  }
  // Nothing of ours is still running, and no job was queued.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_NE(access((dir_ + "/queued").c_str(), F_OK), 0);
}

}  // namespace

#include "store/instance_lock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/link_target.h"
#include "platform/paths.h"
#include "store/temporary_files.h"

namespace store {
namespace {

namespace fs = std::filesystem;

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (fs::path* d : {&one_, &two_}) {
      std::string pattern = (fs::temp_directory_path() / "reel-lock-XXXXXX").string();
      ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
      *d = pattern;
    }
  }
  void TearDown() override {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    fs::remove_all(one_);
    fs::remove_all(two_);
  }
  // A process that holds the lock of `schedule` until it is killed.
  void hold_in_child(const std::string& schedule) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    child_ = ::fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      auto lock = InstanceLock::take(schedule, nullptr);
      char c = lock ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(c, 'y');
  }
  void kill_child() {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }

  fs::path one_, two_;
  pid_t child_ = -1;
};

TEST_F(InstanceLockTest, RefusedWhileHeldAndFreeOnceTheHolderIsKilled) {
  const std::string schedule = (one_ / "SCHEDULE.DAT").string();
  hold_in_child(schedule);
  pid_t holder = 0;
  EXPECT_FALSE(InstanceLock::take(schedule, &holder));
  EXPECT_EQ(holder, child_);
  // Another schedule of the same directory counts as the same.
  EXPECT_FALSE(InstanceLock::take((one_ / "OTHER.DAT").string(), &holder));
  EXPECT_TRUE(InstanceLock::take((two_ / "SCHEDULE.DAT").string(), &holder));
  kill_child();
  auto lock = InstanceLock::take(schedule, &holder);
  EXPECT_TRUE(lock);
  // Moved, it still holds; dropped, it is free.
  std::optional<InstanceLock> moved = std::move(lock);
  lock.reset();
  hold_in_child((two_ / "SCHEDULE.DAT").string());
  kill_child();
  moved.reset();
  EXPECT_TRUE(InstanceLock::take(schedule, &holder));
}

TEST_F(InstanceLockTest, ALinkLeadsToTheLockOfItsFile) {
  // A relative link, as users make them, through a chain of two.
  fs::create_symlink(fs::relative(one_ / "real.dat", two_), two_ / "hop");
  fs::create_symlink("hop", two_ / "SCHEDULE.DAT");
  const std::string linked = (two_ / "SCHEDULE.DAT").string();
  const std::string real = (one_ / "SCHEDULE.DAT").string();
  pid_t holder = 0;
  for (const auto& [held, asked] : {std::pair{real, linked}, std::pair{linked, real}}) {
    hold_in_child(held);
    EXPECT_FALSE(InstanceLock::take(asked, &holder)) << held << " then " << asked;
    EXPECT_EQ(holder, child_);
    kill_child();
  }
}

TEST(TemporaryNames, OnlyTheRewritesOwnNames) {
  long pid = 0;
  EXPECT_TRUE(is_temporary_name(".SCHEDULE.DAT.123-0", "SCHEDULE.DAT", &pid));
  EXPECT_EQ(pid, 123);
  EXPECT_TRUE(is_temporary_name("SCHEDULE.DAT.0123456789ab.new", "SCHEDULE.DAT", &pid));
  EXPECT_EQ(pid, 0);
  for (const char* other : {"SCHEDULE.DAT", ".SCHEDULE.DAT.", ".SCHEDULE.DAT.1-", ".SCHEDULE.DAT.-1",
                            ".SCHEDULE.DAT.1-2x", ".SCHEDULE.DATX1-2", "SCHEDULE.DAT.0123456789AB.new",
                            "SCHEDULE.DAT.0123456789a.new", "SCHEDULE.DAT.0123456789abc.new",
                            "OTHER.DAT.0123456789ab.new", ".OTHER.DAT.1-2", ".SCHEDULE.DAT.12345678901-0"}) {
    EXPECT_FALSE(is_temporary_name(other, "SCHEDULE.DAT", &pid)) << other;
  }
  // The names this build gives its new files are among them.
  EXPECT_TRUE(is_temporary_name(platform::name_part(platform::temporary_name("dir/SCHEDULE.DAT")), "SCHEDULE.DAT", &pid));
}

}  // namespace
}  // namespace store

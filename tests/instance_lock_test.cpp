#include "store/instance_lock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/rollback.h"
#include "store/schedule_lock.h"
#include "support/temp_dir.h"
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
  InstanceLock::Refusal holder;
  EXPECT_FALSE(InstanceLock::take(schedule, &holder));
  EXPECT_EQ(holder.holder.pid, child_);
  EXPECT_EQ(refusal_text(holder),
            "in use by Reel Register (process " + std::to_string(child_) + ")");
  // Another schedule of the same directory counts as the same.
  EXPECT_FALSE(InstanceLock::take((one_ / "OTHER.DAT").string(), &holder));
  EXPECT_TRUE(InstanceLock::take((two_ / "SCHEDULE.DAT").string(), &holder));
  kill_child();
  auto lock = InstanceLock::take(schedule, &holder);
  EXPECT_TRUE(lock);
  // Moved, it still holds; dropped, it is free.
  std::optional<InstanceLock> moved = std::move(lock);
  lock.reset();  // NOLINT(bugprone-use-after-move): the moved-from lock must hold nothing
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
  InstanceLock::Refusal holder;
  for (const auto& [held, asked] : {std::pair{real, linked}, std::pair{linked, real}}) {
    hold_in_child(held);
    EXPECT_FALSE(InstanceLock::take(asked, &holder)) << held << " then " << asked;
    EXPECT_EQ(holder.holder.pid, child_);
    kill_child();
  }
}

// The handed lock counts for the commands of its holder alone: a process it
// started (here by fork) claims the schedule's directory as its own, yet
// takes no second instance lock; a process that names a descriptor of its
// own in the variable, without holding the lock, is refused.
TEST_F(InstanceLockTest, AHandedLockCountsOnlyForTheHoldersCommands) {
  const std::string schedule = (one_ / "SCHEDULE.DAT").string();
  support::write_bytes(schedule, "0620 9:00pm130HBOKept\r\n");
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    auto lock = InstanceLock::take(schedule, nullptr);
    if (!lock) ::_exit(10);
    lock->hand_to_commands();
    const pid_t command = ::fork();
    if (command == 0) {
      if (!InstanceLock::claim(schedule, nullptr)) ::_exit(1);
      if (!InstanceLock::claim((one_ / "NEW.TXT").string(), nullptr)) ::_exit(2);
      ::_exit(InstanceLock::take(schedule, nullptr) ? 3 : 0);
    }
    int status = 0;
    ::waitpid(command, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 20);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  hold_in_child(schedule);
  const int own = ::open(one_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(own, 0);
  ::setenv(kHandedLockVariable, std::to_string(own).c_str(), 1);
  InstanceLock::Refusal why;
  EXPECT_FALSE(InstanceLock::claim(schedule, &why));
  EXPECT_EQ(why.holder.pid, child_);
  ::unsetenv(kHandedLockVariable);
  ::close(own);
}

// Holding the lock, the one call of every writer gives a lone OLD.DAT (a
// purge cut off after its rename) its name back; refused, it touches nothing.
TEST_F(InstanceLockTest, TakingTheScheduleGivesAStrandedScheduleItsNameBack) {
  const std::string schedule = (one_ / "SCHEDULE.DAT").string();
  const std::string old = old_file_beside(schedule);
  EXPECT_EQ(old, (one_ / "OLD.DAT").string());
  EXPECT_EQ(old_file_beside("SCHEDULE.DAT"), "OLD.DAT");
  support::write_bytes(old, "0620 9:00pm130HBOKept\r\n");
  hold_in_child(schedule);
  EXPECT_FALSE(take_schedule(schedule, nullptr, "test"));
  EXPECT_EQ(support::file_bytes(schedule), std::nullopt);
  kill_child();
  EXPECT_TRUE(take_schedule(schedule, nullptr, "test"));
  EXPECT_EQ(support::file_bytes(schedule), "0620 9:00pm130HBOKept\r\n");
  EXPECT_EQ(support::file_bytes(old), std::nullopt);
}

// A record left by a kill puts the file back exactly; one whose own bytes a
// kill cut short (its check fails) is no record, and the file, which the
// append never touched then, stays as it is.
TEST_F(InstanceLockTest, ARecordPutsTheFileBackAndATornRecordIsNone) {
  const std::string schedule = (one_ / "SCHEDULE.DAT").string();
  const std::string lock_file = (one_ / kLockFileName).string();
  const std::string old = "0101 800am130HBOA\r\n\x1a\x1a";
  for (const bool torn : {false, true}) {
    SCOPED_TRACE(torn ? "torn record" : "whole record");
    support::write_bytes(schedule, old);
    auto lock = InstanceLock::take(schedule, nullptr, "test");
    ASSERT_TRUE(lock);
    struct stat st {};
    ASSERT_EQ(::stat(schedule.c_str(), &st), 0);
    AppendRecord record = AppendRecord::before_append(schedule, st, 19, "\x1a\x1a", 40);
    ASSERT_GE(record.lock_file(), 0);
    record.forget();  // the process is killed: nobody clears it
    // The append got half way.
    support::write_bytes(schedule, "0101 800am130HBOA\r\n0102 9:0");
    if (torn) {
      const int fd = ::open(lock_file.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::pwrite(fd, "X", 1, 530), 1);
      ::close(fd);
    }
    roll_back_unfinished(one_.string());
    EXPECT_EQ(support::file_bytes(schedule), torn ? "0101 800am130HBOA\r\n0102 9:0" : old);
    // Carried out once: a second look finds nothing to do.
    support::write_bytes(schedule, "changed since\r\n");
    roll_back_unfinished(one_.string());
    EXPECT_EQ(support::file_bytes(schedule), "changed since\r\n");
  }
}

TEST(TemporaryNames, OnlyTheRewritesOwnNames) {
  long pid = 0;
  EXPECT_TRUE(is_temporary_name(".SCHEDULE.DAT.123-0", "SCHEDULE.DAT", &pid));
  EXPECT_EQ(pid, 123);
  EXPECT_TRUE(is_temporary_name("SCHEDULE.DAT.0123456789ab.new", "SCHEDULE.DAT", &pid));
  EXPECT_EQ(pid, 0);
  for (const char* other :
       {"SCHEDULE.DAT", ".SCHEDULE.DAT.", ".SCHEDULE.DAT.1-", ".SCHEDULE.DAT.-1",
        ".SCHEDULE.DAT.1-2x", ".SCHEDULE.DATX1-2", "SCHEDULE.DAT.0123456789AB.new",
        "SCHEDULE.DAT.0123456789a.new", "SCHEDULE.DAT.0123456789abc.new",
        "OTHER.DAT.0123456789ab.new", ".OTHER.DAT.1-2", ".SCHEDULE.DAT.12345678901-0"}) {
    EXPECT_FALSE(is_temporary_name(other, "SCHEDULE.DAT", &pid)) << other;
  }
  // The names this build gives its new files are among them.
  EXPECT_TRUE(is_temporary_name(
      platform::base_name_of(platform::temporary_name("dir/SCHEDULE.DAT")), "SCHEDULE.DAT", &pid));
}

}  // namespace
}  // namespace store

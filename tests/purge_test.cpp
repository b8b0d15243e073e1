#include "schedule/purge.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/main_menu.h"
#include "widgets/keys.h"
#include "messages/old_runtime.h"
#include "model/purge_rule.h"
#include "platform/errors.h"
#include "store/purge_files.h"
#include "support/picture.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"

namespace schedule {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The fixture's date.
constexpr model::CivilDate kToday{2026, 3, 5};

// Each test runs in a fresh directory of its own, as the current directory.
class PurgeTest : public ::testing::Test {
 protected:
  // What row 24 said and whether OLD.DAT was there at one present, so a test
  // can tell what the user saw before the file work began.
  struct Seen {
    std::string status;
    bool old_file_present;
  };
  void SetUp() override {
    f_.backend.on_present = [this](const console::Screen& screen) {
      std::string row;
      for (int c = 1; c <= 79; ++c) row += static_cast<char>(screen.cell(24, c).ch);
      seen.push_back({row, fs::exists("OLD.DAT")});
    };
  }

  static void put(const std::string& name, const std::string& bytes) {
    support::write_bytes(name, bytes);
  }
  static std::optional<std::string> get(const std::string& name) {
    return support::file_bytes(name);
  }
  Lines names() const { return dir_.names(); }
  // Runs the purge of the current directory in a child process that
  // `prepare` has set up (fewer rights, a file-size limit), and expects it to
  // fail with `message`.
  static void expect_purge_failure_in_child(const std::function<void()>& prepare,
                                            const std::string& message) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      prepare();
      try {
        purge_files("SCHEDULE.DAT", "OLD.DAT", kToday);
      } catch (const platform::Error& e) {
        ::_exit(messages::for_error(e) == message ? 0 : 1);
      }
      ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << message;
  }
  widgets::ScreenId run(const std::string& keys) {
    backend.type(keys);
    return purge_confirmation(p);
  }
  const console::Cell& at(int r, int c) const { return f_.at(r, c); }
  std::string text(int row, int from, int to) const { return f_.text(row, from, to); }

  support::TempDir dir_{"reel-purge-"};
  support::ScreenFixture f_{"03-05-2026"};
  console::MemoryBackend& backend = f_.backend;
  widgets::Program& p = f_.p;
  std::vector<Seen> seen;
};

// A real month and day is dated by the year nearest to today, as every tool
// dates it, and stays unless that date is before today; any other line keeps
// the text rule (its first four characters against today's "MMDD").
TEST(PurgeRule, NearestYearForRealDatesTextForTheRest) {
  struct Case {
    model::CivilDate today;
    std::string line;
    bool stays;
  };
  const Case cases[] = {
      {{2026, 3, 5}, "0305 830pm159HBOToday", true},
      {{2026, 3, 5}, "0306 830pm159HBOTomorrow", true},
      {{2026, 3, 5}, "0304 830pm159HBOYesterday", false},
      {{2026, 3, 5}, "0228 830pm159HBOFebruary", false},
      {{2026, 3, 5}, "0131 830pm159HBOJanuary", false},
      {{2026, 3, 5}, "0903 830pm159HBOSix months on", true},    // 182 days ahead
      {{2026, 3, 5}, "0904 830pm159HBOLast September", false},  // 182 days back
      {{2026, 3, 5}, "1231 830pm159HBOLast December", false},   // was kept as text
      {{2026, 3, 5}, "0305", true},                             // the key alone
      {{2026, 3, 5}, std::string("0310\0x", 6), true},          // the key is all that counts
      // Across the year end.
      {{2026, 12, 28}, "0103 800pm130HBONext week", true},
      {{2026, 12, 28}, "0627 800pm130HBONext June", true},
      {{2026, 12, 28}, "0701 800pm130HBOLast July", false},
      {{2026, 12, 28}, "1228 800pm130HBOToday", true},
      {{2026, 12, 28}, "1227 800pm130HBOYesterday", false},
      {{2027, 1, 4}, "1224 800pm130HBOChristmas Eve", false},
      {{2027, 1, 4}, "1231 800pm130HBONew Year's Eve", false},
      {{2027, 1, 4}, "0103 800pm130HBOYesterday", false},
      {{2027, 1, 4}, "0104 800pm130HBOToday", true},
      {{2027, 1, 4}, "0105 800pm130HBOTomorrow", true},
      // 29 February: real where a year next to today has one.
      {{2027, 12, 28}, "0229 800pm130HBOLeap day of 2028", true},
      {{2028, 3, 1}, "0229 800pm130HBOYesterday", false},
      {{2026, 12, 28}, "0229 800pm130HBONo leap year near", false},  // text: 0229 < 1228
      {{2026, 1, 4}, "0229 800pm130HBONo leap year near", true},     // text: 0229 > 0104
      // Not a real month and day: the text rule, unchanged.
      {{2026, 12, 28}, "0231 800pm130HBO31 February", false},
      {{2027, 1, 4}, "0231 800pm130HBO31 February", true},
      {{2026, 12, 28}, "1331 800pm130HBOMonth 13", true},
      {{2027, 1, 4}, "0001 800pm130HBONo month", false},
      {{2027, 1, 4}, "0100 800pm130HBODay 0", false},
      {{2026, 12, 28}, "", false},                  // empty line
      {{2026, 12, 28}, "Hand-written note", true},  // letters sort after digits
      {{2026, 3, 5}, "030", false},                 // a beginning of today's key is smaller
      {{2026, 3, 5}, "031", true},                  // shorter, but greater at its third character
      {{2026, 3, 5}, " 305 830pm", false},          // a blank sorts before the digits
      {{2026, 3, 5}, "\xE9t\xE9", true},            // codes above 127 are large, not negative
      {{2027, 1, 4}, "01 5 800pm", false},          // "01 5" < "0104"
  };
  for (const Case& c : cases) {
    const model::PurgeRule rule(c.today);
    EXPECT_EQ(rule.keeps(c.line), c.stays)
        << c.today.year << "-" << c.today.month << "-" << c.today.day << " [" << c.line << "]";
  }
}

TEST_F(PurgeTest, ConfirmationCellsAndNLeavesFilesAlone) {
  const std::string schedule = "0301 830pm159HBOGone\r\n0310 830pm159HBOStays";
  const std::string old = "unrelated\r\n";
  put("SCHEDULE.DAT", schedule);
  put("OLD.DAT", old);
  EXPECT_EQ(f_.run(app::main_menu, "p"), widgets::ScreenId::PurgeConfirmation);
  EXPECT_EQ(run("N"), widgets::ScreenId::MainMenu);
  support::expect_golden(f_.screen(), "purge_confirmation");
  EXPECT_EQ(backend.beeps(), 0);
  EXPECT_EQ(get("SCHEDULE.DAT"), schedule);
  EXPECT_EQ(get("OLD.DAT"), old);
  EXPECT_EQ(names(), (Lines{"OLD.DAT", "SCHEDULE.DAT"}));
}

TEST_F(PurgeTest, OtherKeysBeepAndNComesBeforeY) {
  put("SCHEDULE.DAT", "0301 830pm159HBOGone\r\n");
  backend.type("x1 ");
  backend.press(std::string(1, '\r'));
  backend.press_extended(console::scan::kF1);
  backend.type("nY");
  EXPECT_EQ(purge_confirmation(p), widgets::ScreenId::MainMenu);
  EXPECT_EQ(backend.beeps(), 5);
  EXPECT_TRUE(backend.keys_left());  // the Y was never read
  EXPECT_EQ(get("SCHEDULE.DAT"), "0301 830pm159HBOGone\r\n");
}

TEST_F(PurgeTest, YKeepsTodayAndLaterByteForByte) {
  const std::string nul("0310\0x", 6);
  put("SCHEDULE.DAT",
      "0305 830pm159HBOToday\r\n"
      "0228 830pm159HBOFebruary\r\n"
      "\r\n"
      "0306 9:05am045HBOTomorrow with LF\n"
      "0304 830pm159HBOYesterday\r\n"
      "Hand edited line \r\n"
      "030\r\n"
      "031\r\n"
      "0101 830pm159HBOJanuary\r\n" +
          nul + "\r\n" +
          "0831 830pm159HBOLast, no line end\x1a"
          "0401 after the end mark\r\n");
  ::chmod("SCHEDULE.DAT", 0640);
  EXPECT_EQ(run("y"), widgets::ScreenId::MainMenu);
  EXPECT_EQ(get("SCHEDULE.DAT"),
            "0305 830pm159HBOToday\r\n"
            "0306 9:05am045HBOTomorrow with LF\r\n"
            "Hand edited line \r\n"
            "031\r\n" +
                nul + "\r\n" + "0831 830pm159HBOLast, no line end\r\n" +
                // behind the end mark: the user's, kept as it was
                "\x1a"
                "0401 after the end mark\r\n");
  EXPECT_EQ(names(), Lines{"SCHEDULE.DAT"});  // no OLD.DAT, no stray file
  struct stat st {};
  ASSERT_EQ(::stat("SCHEDULE.DAT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Lines of every kind, kept and purged in runs of all lengths, across many
// reads of the file (lines longer than one read included): the new file holds
// exactly the lines the purge rule keeps, each ended by CR LF, in their order.
TEST_F(PurgeTest, EveryKeptLineAndOnlyThoseAcrossManyReads) {
  const model::PurgeRule rule(kToday);
  std::mt19937 random(7);
  const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r\r\n"};
  std::string schedule, expected;
  for (int i = 0; i < 60000; ++i) {
    std::string line;
    switch (random() % 8) {
      case 0: line = ""; break;
      case 1: line = std::to_string(random() % 10); break;
      case 2: line = "030"; break;
      case 3: line = "0305"; break;
      case 4: line = "0305 830pm159HBO" + std::string(20, 'x'); break;
      default:
        line = (random() % 2 ? "03" : "04") + std::to_string(10 + random() % 20) + " 830pm159HBOT";
    }
    // Runs of kept and of purged lines, long and short; now and then a line
    // longer than one read.
    if (i % 997 < 400) line = "0401" + line;
    if (i % 9973 == 4) line = (i % 2 ? "0201" : "0401") + std::string(300000, 'y');
    const std::string end = ends[random() % 5];
    schedule += line + end;
    // The reader's line ends at the LF, without the CR right before it.
    const std::string read = end == "\r\r\n" ? line + "\r" : line;
    if (rule.keeps(read)) expected += read + "\r\n";
  }
  // The last line has no LF; the CR that ends the content ends it.
  schedule += "0401 the last line, no line end\r";
  expected += "0401 the last line, no line end\r\n";
  put("SCHEDULE.DAT", schedule);
  purge_files("SCHEDULE.DAT", "OLD.DAT", kToday);
  const std::optional<std::string> got = get("SCHEDULE.DAT");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), expected.size());
  EXPECT_TRUE(*got == expected);
}

TEST_F(PurgeTest, WorkingNoticeIsShownBeforeTheFileWork) {
  put("SCHEDULE.DAT", "0305 830pm159HBOToday\r\n");
  run("Y");
  const std::string notice = "Working ... Please Wait ...";
  auto shown = std::find_if(seen.begin(), seen.end(), [&](const auto& s) {
    return s.status.find(notice) != std::string::npos;
  });
  ASSERT_NE(shown, seen.end());
  EXPECT_FALSE(shown->old_file_present);       // presented before the rename
  EXPECT_EQ(shown->status.find(notice), 25u);  // columns 26-52
  EXPECT_EQ(at(24, 26).fg, 8);
}

// Next year's January stays in December (it is next week, not last year's).
TEST_F(PurgeTest, YearEndKeepsNextJanuary) {
  set_today(p.dates, "12-20-2026");
  put("SCHEDULE.DAT", "0103 830pm159HBOJanuary\r\n1220 830pm159HBOToday\r\n1219 x\r\n1231 y\r\n");
  run("Y");
  EXPECT_EQ(text(8, 17, 62), "Purge ALL entries prior to December 20 (Today)");
  EXPECT_EQ(get("SCHEDULE.DAT"), "0103 830pm159HBOJanuary\r\n1220 830pm159HBOToday\r\n1231 y\r\n");
}

TEST_F(PurgeTest, EmptyScheduleStaysEmpty) {
  put("SCHEDULE.DAT", "");
  run("Y");
  EXPECT_EQ(get("SCHEDULE.DAT"), "");
  EXPECT_EQ(names(), Lines{"SCHEDULE.DAT"});
}

// A purge cut off after the rename left the whole schedule in OLD.DAT.
TEST_F(PurgeTest, OnlyOldFileIsRecovered) {
  put("OLD.DAT", "0301 gone\r\n0305 stays\r\n0402 stays\r\n");
  run("Y");
  EXPECT_EQ(get("SCHEDULE.DAT"), "0305 stays\r\n0402 stays\r\n");
  EXPECT_EQ(names(), Lines{"SCHEDULE.DAT"});
}

// The schedule is purged on its own; the OLD.DAT beside it is not touched.
TEST_F(PurgeTest, BothFilesPurgeTheScheduleAndKeepOldFile) {
  const std::string old = "0101 the user's own file\r\n0601 whatever\r\n";
  put("SCHEDULE.DAT", "0301 gone\r\n0310 new entry\r\n0305 today");
  put("OLD.DAT", old);
  run("Y");
  EXPECT_EQ(get("SCHEDULE.DAT"), "0310 new entry\r\n0305 today\r\n");
  EXPECT_EQ(get("OLD.DAT"), old);
  EXPECT_EQ(names(), (Lines{"OLD.DAT", "SCHEDULE.DAT"}));
}

TEST_F(PurgeTest, NeitherFileMeansNothingToPurge) {
  EXPECT_EQ(run("Y"), widgets::ScreenId::MainMenu);
  EXPECT_TRUE(names().empty());
}

// A failure ends with its message, and the schedule stays whole. Checked in
// a child that runs without the power to ignore file permissions.
TEST_F(PurgeTest, ReadOnlyDirectoryFailsWithoutLoss) {
  const std::string schedule = "0301 gone\r\n0310 stays\r\n";
  put("SCHEDULE.DAT", schedule);
  ::chmod(dir_.path().c_str(), 0555);
  expect_purge_failure_in_child(
      [] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
      },
      "Path/File access error");
  EXPECT_EQ(get("SCHEDULE.DAT"), schedule);
  EXPECT_EQ(names(), Lines{"SCHEDULE.DAT"});
}

// A copy that fails (a full disk) gives the schedule its name back before the
// failure is reported: no entry is left stranded in OLD.DAT.
TEST_F(PurgeTest, FailedCopyPutsTheScheduleBack) {
  std::string schedule;
  for (int i = 0; i < 2000; ++i) schedule += "0310 9:00pm130HBOA title of some length\r\n";
  put("SCHEDULE.DAT", schedule);
  expect_purge_failure_in_child(
      [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = schedule.size() / 2;
        ::setrlimit(RLIMIT_FSIZE, &limit);
      },
      "Disk full");
  EXPECT_EQ(get("SCHEDULE.DAT"), schedule);
  EXPECT_EQ(names(), Lines{"SCHEDULE.DAT"});
}

TEST_F(PurgeTest, RecoverScheduleOnlyRenamesAStrandedOldFile) {
  put("OLD.DAT", "0310 stranded\r\n");
  store::recover_schedule("SCHEDULE.DAT", "OLD.DAT");
  EXPECT_EQ(get("SCHEDULE.DAT"), "0310 stranded\r\n");
  EXPECT_EQ(names(), Lines{"SCHEDULE.DAT"});
  put("OLD.DAT", "0101 the user's own\r\n");
  store::recover_schedule("SCHEDULE.DAT", "OLD.DAT");  // both present: nothing changes
  EXPECT_EQ(get("SCHEDULE.DAT"), "0310 stranded\r\n");
  EXPECT_EQ(get("OLD.DAT"), "0101 the user's own\r\n");
}

// Kills a purging process at random moments. After every kill each entry is
// whole in SCHEDULE.DAT or OLD.DAT, and the next purge completes the job.
TEST_F(PurgeTest, KilledAtAnyMomentLosesNothing) {
  const model::PurgeRule rule(kToday);
  std::string original, purged;
  for (int i = 0; i < 100000; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%02d%02d 830pm159HBOMovie number %06d\r\n", i % 12 + 1,
                  i % 28 + 1, i);
    original += line;
    if (rule.keeps(std::string_view(line, 4))) purged += line;
  }
  std::chrono::steady_clock::time_point started;
  const auto purge_in_child = [&]() -> pid_t {
    put("SCHEDULE.DAT", original);
    started = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child == 0) {
      backend.type("Y");
      try {
        purge_confirmation(p);
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    return child;
  };

  // Purges run to their end set the range of the random moments.
  std::chrono::microseconds span = std::chrono::seconds(10);
  for (int run = 0; run < 3; ++run) {
    pid_t child = purge_in_child();
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(get("SCHEDULE.DAT"), purged);
    span = std::min(span, std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - started));
  }

  std::mt19937 random(20260305);
  int states[4] = {};
  for (int round = 0; round < 30; ++round) {
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove(e.path());
    pid_t child = purge_in_child();
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<long>(0, span.count())(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    const auto schedule = get("SCHEDULE.DAT");
    const auto old = get("OLD.DAT");
    // Before the rename; the whole schedule in OLD.DAT; the new file in place
    // before OLD.DAT went; done.
    const bool untouched = schedule == original && !old;
    const bool renamed = !schedule && old == original;
    const bool replaced = schedule == purged && old == original;
    const bool done = schedule == purged && !old;
    ASSERT_TRUE(untouched || renamed || replaced || done) << "round " << round;
    ++states[untouched ? 0 : renamed ? 1 : replaced ? 2 : 3];

    purge_files("SCHEDULE.DAT", "OLD.DAT", kToday);
    EXPECT_EQ(get("SCHEDULE.DAT"), purged) << "round " << round;
    // A stray OLD.DAT beside a schedule file is left alone.
    EXPECT_EQ(get("OLD.DAT"), replaced ? old : std::nullopt) << "round " << round;
  }
  std::cout << "[ states  ] span " << span.count() << " us: untouched " << states[0] << ", renamed "
            << states[1] << ", replaced " << states[2] << ", done " << states[3] << "\n";
}

}  // namespace
}  // namespace schedule

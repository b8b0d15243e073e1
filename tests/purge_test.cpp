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

#include "console/keys.h"
#include "console/memory_backend.h"
#include "platform/errors.h"

namespace schedule {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Records at each present what row 24 says and what the schedule file holds,
// so a test can tell what the user saw before the file work began.
class WatchingBackend : public console::MemoryBackend {
 public:
  struct Seen {
    std::string status;
    bool old_file_present;
  };
  void present(console::Screen& screen) override {
    std::string row;
    for (int c = 1; c <= 79; ++c) row += static_cast<char>(screen.cell(24, c).ch);
    seen.push_back({row, fs::exists("OLD.DAT")});
    MemoryBackend::present(screen);
  }
  std::vector<Seen> seen;
};

// Each test runs in a fresh directory of its own, as the current directory.
class PurgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / ("reel-purge-" + std::string(6, 'X'))).string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
    p.schedule_file = "SCHEDULE.DAT";
    p.old_file = "OLD.DAT";
    fill_month_names(p.dates);
    set_today(p.dates, "03-05-2026");
    p.ui.layout.highlight_length = 1;  // as the main menu leaves it
  }
  void TearDown() override {
    fs::current_path(home_);
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::optional<std::string> get(const std::string& name) {
    if (!fs::exists(name)) return std::nullopt;
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  Lines names() const {
    Lines out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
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
        purge_files("SCHEDULE.DAT", "OLD.DAT", "0305");
      } catch (const platform::RuntimeError& e) {
        ::_exit(e.message() == message ? 0 : 1);
      }
      ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << message;
  }
  model::ScreenId run(const std::string& keys) {
    backend.type(keys);
    return purge_confirmation(p);
  }
  const console::Cell& at(int r, int c) const { return con.screen().cell(r, c); }
  std::string text(int row, int from, int to) const {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(at(row, c).ch);
    return s;
  }

  fs::path home_, dir_;
  WatchingBackend backend;
  console::Console con{backend};
  model::Program p{con, [] { return std::string("03-05-2026"); }};
};

TEST(PurgeKeeps, DateKeysComparedAsText) {
  struct Case {
    const char* today;
    std::string line;
    bool stays;
  };
  const Case cases[] = {
      {"0305", "0305 830pm159HBOToday", true},
      {"0305", "0306 830pm159HBOTomorrow", true},
      {"0305", "1231 830pm159HBOLater month", true},
      {"0305", "0304 830pm159HBOYesterday", false},
      {"0305", "0228 830pm159HBOFebruary", false},
      {"0305", "0131 830pm159HBOJanuary", false},
      {"0305", "", false},                 // empty line
      {"0305", "Hand-written note", true},  // letters sort after digits
      {"0305", "0305", true},              // the key alone
      {"0305", "030", false},              // a beginning of today's key is smaller
      {"0305", "031", true},               // shorter, but greater at its third character
      {"0305", " 305 830pm", false},       // a blank sorts before the digits
      {"0305", "\xE9t\xE9", true},         // codes above 127 are large, not negative
      {"1220", "0103 830pm159HBOJanuary", false},  // no year: January goes in December
      {"1220", "1220 830pm159HBOToday", true},
      {"1220", "1219 830pm159HBOYesterday", false},
      {"1220", "1231 830pm159HBOLater", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(purge_keeps(c.line, c.today), c.stays) << c.today << " [" << c.line << "]";
}

// One row of a cell table: columns from-to hold `text` (or one repeated
// character) in fg on bg.
struct CellRun {
  int row, from, to;
  std::string text;
  int fg, bg;
};

TEST_F(PurgeTest, ConfirmationCellsAndNLeavesFilesAlone) {
  const std::string schedule = "0301 830pm159HBOGone\r\n0310 830pm159HBOStays";
  const std::string old = "unrelated\r\n";
  put("SCHEDULE.DAT", schedule);
  put("OLD.DAT", old);
  EXPECT_EQ(run("N"), model::ScreenId::MainMenu);

  const std::string shade = "\xB0", dbl = "\xCD";
  const std::vector<CellRun> runs = {
      {2, 31, 31, "\xD5", 12, 4}, {2, 32, 47, dbl, 12, 4}, {2, 48, 48, "\xB8", 12, 4},
      {3, 31, 32, "\xB3 ", 12, 4}, {3, 33, 46, "PURGE SCHEDULE", 15, 4},
      {3, 47, 48, " \xB3", 12, 4}, {3, 49, 50, shade, 4, 0},
      {4, 31, 31, "\xD4", 12, 4}, {4, 48, 48, "\xBE", 12, 4}, {4, 49, 50, shade, 4, 0},
      {5, 31, 32, " ", 4, 0}, {5, 33, 50, shade, 4, 0},
      {7, 17, 17, "\xD5", 12, 4}, {7, 18, 62, dbl, 12, 4}, {7, 63, 63, "\xB8", 12, 4},
      {8, 17, 18, "\xB3 ", 12, 4},
      {8, 19, 61, "Purge ALL entries prior to March 05 (Today)", 15, 4},
      {8, 62, 63, " \xB3", 12, 4}, {8, 64, 65, shade, 4, 0},
      {9, 17, 17, "\xD4", 12, 4}, {9, 63, 63, "\xBE", 12, 4},
      {10, 17, 18, " ", 4, 0}, {10, 19, 65, shade, 4, 0},
      {12, 32, 32, "\xD5", 12, 4}, {12, 48, 48, "\xB8", 12, 4},
      {13, 34, 46, "Are you sure?", 15, 4}, {13, 49, 50, shade, 4, 0},
      {15, 32, 33, " ", 4, 0}, {15, 34, 50, shade, 4, 0},
      {17, 37, 37, "\xD5", 12, 4}, {17, 38, 42, dbl, 12, 4}, {17, 43, 43, "\xB8", 12, 4},
      {18, 37, 38, "\xB3 ", 12, 4}, {18, 39, 39, "Y", 14, 4}, {18, 40, 41, "es", 15, 4},
      {18, 42, 43, " \xB3", 12, 4}, {18, 44, 45, shade, 4, 0},
      {19, 39, 39, "N", 14, 4}, {19, 40, 41, "o ", 15, 4}, {19, 44, 45, shade, 4, 0},
      {20, 37, 37, "\xD4", 12, 4}, {20, 38, 42, dbl, 12, 4}, {20, 43, 43, "\xBE", 12, 4},
      {20, 44, 45, shade, 4, 0}, {21, 37, 38, " ", 4, 0}, {21, 39, 45, shade, 4, 0},
  };
  for (const CellRun& r : runs) {
    for (int c = r.from; c <= r.to; ++c) {
      const char want = r.text.size() == 1 ? r.text[0] : r.text[c - r.from];
      EXPECT_EQ(at(r.row, c).ch, static_cast<uint8_t>(want)) << "row " << r.row << " col " << c;
      EXPECT_EQ(at(r.row, c).fg, r.fg) << "row " << r.row << " col " << c;
      EXPECT_EQ(at(r.row, c).bg, r.bg) << "row " << r.row << " col " << c;
    }
  }
  for (int row : {1, 6, 11, 16, 22, 23, 24, 25})
    EXPECT_EQ(text(row, 1, 80), std::string(80, ' ')) << "row " << row;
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
  EXPECT_EQ(purge_confirmation(p), model::ScreenId::MainMenu);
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
          "1231 830pm159HBOLast, no line end\x1a"
          "0401 after the end mark\r\n");
  ::chmod("SCHEDULE.DAT", 0640);
  EXPECT_EQ(run("y"), model::ScreenId::MainMenu);
  EXPECT_EQ(get("SCHEDULE.DAT"),
            "0305 830pm159HBOToday\r\n"
            "0306 9:05am045HBOTomorrow with LF\r\n"
            "Hand edited line \r\n"
            "031\r\n" +
                nul + "\r\n" + "1231 830pm159HBOLast, no line end\r\n");
  EXPECT_EQ(names(), Lines{"SCHEDULE.DAT"});  // no OLD.DAT, no stray file
  struct stat st {};
  ASSERT_EQ(::stat("SCHEDULE.DAT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(PurgeTest, WorkingNoticeIsShownBeforeTheFileWork) {
  put("SCHEDULE.DAT", "0305 830pm159HBOToday\r\n");
  run("Y");
  const std::string notice = "Working ... Please Wait ...";
  auto shown = std::find_if(backend.seen.begin(), backend.seen.end(), [&](const auto& s) {
    return s.status.find(notice) != std::string::npos;
  });
  ASSERT_NE(shown, backend.seen.end());
  EXPECT_FALSE(shown->old_file_present);  // presented before the rename
  EXPECT_EQ(shown->status.find(notice), 25u);  // columns 26-52
  EXPECT_EQ(at(24, 26).fg, 8);
}

TEST_F(PurgeTest, YearWrapInDecember) {
  set_today(p.dates, "12-20-2026");
  put("SCHEDULE.DAT", "0103 830pm159HBOJanuary\r\n1220 830pm159HBOToday\r\n1219 x\r\n1231 y\r\n");
  run("Y");
  EXPECT_EQ(text(8, 17, 62), "Purge ALL entries prior to December 20 (Today)");
  EXPECT_EQ(get("SCHEDULE.DAT"), "1220 830pm159HBOToday\r\n1231 y\r\n");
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
  EXPECT_EQ(run("Y"), model::ScreenId::MainMenu);
  EXPECT_TRUE(names().empty());
}

// A failure ends with its message, and the schedule stays whole. Checked in
// a child that runs without the power to ignore file permissions.
TEST_F(PurgeTest, ReadOnlyDirectoryFailsWithoutLoss) {
  const std::string schedule = "0301 gone\r\n0310 stays\r\n";
  put("SCHEDULE.DAT", schedule);
  ::chmod(dir_.c_str(), 0555);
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
  recover_schedule("SCHEDULE.DAT", "OLD.DAT");
  EXPECT_EQ(get("SCHEDULE.DAT"), "0310 stranded\r\n");
  EXPECT_EQ(names(), Lines{"SCHEDULE.DAT"});
  put("OLD.DAT", "0101 the user's own\r\n");
  recover_schedule("SCHEDULE.DAT", "OLD.DAT");  // both present: nothing changes
  EXPECT_EQ(get("SCHEDULE.DAT"), "0310 stranded\r\n");
  EXPECT_EQ(get("OLD.DAT"), "0101 the user's own\r\n");
}

// Kills a purging process at random moments. After every kill each entry is
// whole in SCHEDULE.DAT or OLD.DAT, and the next purge completes the job.
TEST_F(PurgeTest, KilledAtAnyMomentLosesNothing) {
  std::string original, purged;
  for (int i = 0; i < 100000; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%02d%02d 830pm159HBOMovie number %06d\r\n", i % 12 + 1,
                  i % 28 + 1, i);
    original += line;
    if (std::string_view(line, 4) >= "0305") purged += line;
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
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    pid_t child = purge_in_child();
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<long>(0, span.count())(random)));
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

    purge_files("SCHEDULE.DAT", "OLD.DAT", "0305");
    EXPECT_EQ(get("SCHEDULE.DAT"), purged) << "round " << round;
    // A stray OLD.DAT beside a schedule file is left alone.
    EXPECT_EQ(get("OLD.DAT"), replaced ? old : std::nullopt) << "round " << round;
  }
  std::cout << "[ states  ] span " << span.count() << " us: untouched " << states[0] << ", renamed " << states[1]
            << ", replaced " << states[2] << ", done " << states[3] << "\n";
}

}  // namespace
}  // namespace schedule

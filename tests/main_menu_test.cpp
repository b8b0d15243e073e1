#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/keys.h"
#include "console/memory_backend.h"

namespace app {
namespace {

using console::MemoryBackend;
using model::Program;
using model::ScreenId;

struct Fixture {
  MemoryBackend backend;
  console::Console con{backend};
  std::string date = "03-05-2026";
  Program p{con, [this] { return date; }};
  Fixture() {
    p.schedule_file = "SCHEDULE.DAT";
    p.old_file = "OLD.DAT";
    model::fill_month_names(p.dates);
    model::set_today(p.dates, "03-05-2026");
  }
  const console::Cell& at(int r, int c) const { return con.screen().cell(r, c); }
  std::string text(int row, int from, int to) const {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(at(row, c).ch);
    return s;
  }
};

// One row of a cell table: columns from-to hold `text` (or one repeated
// character) in fg on bg.
struct Run {
  int row, from, to;
  std::string text;
  int fg, bg;
};

void expect_runs(const Fixture& f, const std::vector<Run>& runs) {
  for (const Run& r : runs) {
    for (int c = r.from; c <= r.to; ++c) {
      const char want = r.text.size() == 1 ? r.text[0] : r.text[c - r.from];
      EXPECT_EQ(f.at(r.row, c).ch, static_cast<uint8_t>(want)) << "row " << r.row << " col " << c;
      EXPECT_EQ(f.at(r.row, c).fg, r.fg) << "row " << r.row << " col " << c;
      EXPECT_EQ(f.at(r.row, c).bg, r.bg) << "row " << r.row << " col " << c;
    }
  }
}

TEST(MainMenu, CellsAndColours) {
  Fixture f;
  f.backend.type("Q");
  EXPECT_EQ(main_menu(f.p), ScreenId::QuitConfirmation);
  const std::string shade = "\xB0", dbl = "\xCD";
  expect_runs(f, {
      {2, 29, 29, "\xD5", 9, 1}, {2, 30, 50, dbl, 9, 1}, {2, 51, 51, "\xB8", 9, 1},
      {3, 29, 30, "\xB3 ", 9, 1}, {3, 31, 49, "Reel Register v1.01", 15, 1},
      {3, 50, 51, " \xB3", 9, 1}, {3, 52, 53, shade, 1, 0},
      {4, 29, 29, "\xD4", 9, 1}, {4, 30, 50, dbl, 9, 1}, {4, 51, 51, "\xBE", 9, 1},
      {4, 52, 53, shade, 1, 0}, {5, 29, 30, " ", 1, 0}, {5, 31, 53, shade, 1, 0},
      {7, 34, 34, "\xD5", 9, 1}, {7, 35, 45, dbl, 9, 1}, {7, 46, 46, "\xB8", 9, 1},
      {8, 34, 35, "\xB3 ", 9, 1}, {8, 36, 44, "MAIN MENU", 14, 1}, {8, 45, 46, " \xB3", 9, 1},
      {8, 47, 48, shade, 1, 0}, {9, 34, 34, "\xD4", 9, 1}, {9, 35, 45, dbl, 9, 1},
      {9, 47, 48, shade, 1, 0}, {10, 34, 35, " ", 1, 0}, {10, 36, 48, shade, 1, 0},
      {12, 31, 31, "\xD5", 9, 1}, {12, 32, 48, dbl, 9, 1}, {12, 49, 49, "\xB8", 9, 1},
      {13, 33, 33, "P", 14, 1}, {13, 34, 47, "urge Schedule ", 15, 1},
      {14, 33, 33, "M", 14, 1}, {14, 34, 47, "odify Schedule", 15, 1},
      {15, 33, 33, "O", 14, 1}, {15, 34, 47, "utput Schedule", 15, 1},
      {16, 33, 33, "Q", 14, 1}, {16, 34, 47, "uit to MS-DOS ", 15, 1},
      {16, 31, 32, "\xB3 ", 9, 1}, {16, 48, 49, " \xB3", 9, 1}, {16, 50, 51, shade, 1, 0},
      {17, 31, 31, "\xD4", 9, 1}, {17, 32, 48, dbl, 9, 1}, {17, 49, 49, "\xBE", 9, 1},
      {17, 50, 51, shade, 1, 0}, {18, 31, 32, " ", 1, 0}, {18, 33, 51, shade, 1, 0},
      {24, 1, 23, " ", 8, 0}, {24, 24, 54, "Press the Key of your Selection", 8, 0},
      {24, 55, 79, " ", 8, 0},
  });
  // Nothing right of the top borders, nothing on rows 1, 6, 11, 19-23, 25.
  for (int row : {1, 6, 11, 19, 20, 21, 22, 23, 25})
    EXPECT_EQ(f.text(row, 1, 80), std::string(80, ' ')) << row;
  EXPECT_EQ(f.at(2, 52).ch, ' ');
  EXPECT_FALSE(f.con.screen().cursor_visible());
  EXPECT_EQ(f.con.screen().fg(), 1);
  EXPECT_EQ(f.con.screen().bg(), 0);
}

TEST(MainMenu, KeysInOrderAndBeepsAtOthers) {
  struct Case {
    std::string keys;
    ScreenId next;
    int beeps;
  };
  const Case cases[] = {
      {"p", ScreenId::PurgeConfirmation, 0}, {"M", ScreenId::ModifyMenu, 0},
      {"o", ScreenId::OutputScreen, 0},      {"q", ScreenId::QuitConfirmation, 0},
      {"1 \r\x1bxQ", ScreenId::QuitConfirmation, 5},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.backend.type(c.keys);
    EXPECT_EQ(main_menu(f.p), c.next) << c.keys;
    EXPECT_EQ(f.backend.beeps(), c.beeps) << c.keys;
  }
  Fixture f;
  f.backend.press_extended(console::scan::kF1);
  f.backend.press_extended(console::scan::kUp);
  f.backend.type("m");
  EXPECT_EQ(main_menu(f.p), ScreenId::ModifyMenu);
  EXPECT_EQ(f.backend.beeps(), 2);
}

TEST(QuitConfirmation, CellsAndAnswers) {
  Fixture f;
  f.p.ui.layout.highlight_length = 1;  // as the main menu leaves it
  f.backend.type("xn");
  EXPECT_EQ(quit_confirmation(f.p), ScreenId::MainMenu);
  EXPECT_EQ(f.backend.beeps(), 1);
  expect_runs(f, {
      {2, 31, 31, "\xD5", 12, 4}, {2, 32, 47, "\xCD", 12, 4}, {2, 48, 48, "\xB8", 12, 4},
      {3, 33, 46, "QUIT TO MS-DOS", 15, 4}, {3, 49, 50, "\xB0", 4, 0},
      {5, 31, 32, " ", 4, 0}, {5, 33, 50, "\xB0", 4, 0},
      {7, 32, 32, "\xD5", 12, 4}, {8, 34, 46, "Are you sure?", 15, 4},
      {10, 34, 50, "\xB0", 4, 0},
      {12, 37, 37, "\xD5", 12, 4}, {12, 38, 42, "\xCD", 12, 4}, {12, 43, 43, "\xB8", 12, 4},
      {13, 39, 39, "Y", 14, 4}, {13, 40, 41, "es", 15, 4},
      {14, 39, 39, "N", 14, 4}, {14, 40, 41, "o ", 15, 4},
      {15, 37, 37, "\xD4", 12, 4}, {15, 44, 45, "\xB0", 4, 0},
      {16, 37, 38, " ", 4, 0}, {16, 39, 45, "\xB0", 4, 0},
  });
  EXPECT_EQ(f.text(24, 1, 80), std::string(80, ' '));

  Fixture g;
  g.backend.type("y");
  EXPECT_EQ(quit_confirmation(g.p), ScreenId::End);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(g.text(row, 1, 80), std::string(80, ' '));
}

TEST(ScreenLoop, TripsDoNotNest) {
  // Many trips through the main menu and the quit confirmation end cleanly:
  // each screen returns to the loop instead of calling the next.
  Fixture f;
  for (int i = 0; i < 5000; ++i) f.backend.type("qn");
  f.backend.type("qy");
  run_screens(f.p, ScreenId::MainMenu);
  EXPECT_FALSE(f.backend.keys_left());
}

TEST(StartUp, DatesAndIntroductionPrompt) {
  Fixture f;
  std::vector<std::string> commands;
  f.p.run_command = [&](const std::string& line) { commands.push_back(line); };
  f.backend.press_extended(console::scan::kF1 + 4);  // any key, extended too, goes on
  f.date = "12-07-2026";
  start_up(f.p);
  EXPECT_EQ(commands, std::vector<std::string>{"TYPE REELREGS.SCR"});
  EXPECT_EQ(f.p.schedule_file, "SCHEDULE.DAT");
  EXPECT_EQ(f.p.old_file, "OLD.DAT");
  EXPECT_EQ(f.p.dates.today_key(), "1207");
  EXPECT_EQ(f.p.dates.today_month, 12);
  EXPECT_EQ(f.p.dates.today_day, 7);
  EXPECT_EQ(f.p.dates.movie_month, 12);
  EXPECT_EQ(f.p.dates.month_name(12), "December");
  EXPECT_EQ(f.p.dates.month_name(0), "");
  EXPECT_EQ(f.text(24, 25, 54), "Press <ANY KEY> to continue...");
  EXPECT_EQ(f.at(24, 25).fg, 8);
  EXPECT_EQ(f.con.screen().fg(), 0);  // frame colour 0: the status line leaves 0 on 0
  EXPECT_EQ(f.con.screen().bg(), 0);
}

// A purge cut off after its rename left the whole schedule in OLD.DAT:
// start-up gives it its name back, so the next entry joins it.
TEST(StartUp, GivesAScheduleStrandedByACutOffPurgeItsNameBack) {
  namespace fs = std::filesystem;
  const fs::path home = fs::current_path();
  std::string dir = (fs::temp_directory_path() / ("reel-start-" + std::string(6, 'X'))).string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  fs::current_path(dir);
  std::ofstream("OLD.DAT", std::ios::binary) << "0620 9:00pm130HBOKept\r\n";
  {
    Fixture f;
    f.backend.type(" ");
    f.date = "06-15-2026";
    start_up(f.p);
  }
  EXPECT_TRUE(fs::exists("SCHEDULE.DAT"));
  EXPECT_FALSE(fs::exists("OLD.DAT"));
  std::ifstream in("SCHEDULE.DAT", std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "0620 9:00pm130HBOKept\r\n");
  fs::current_path(home);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace app

#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "widgets/keys.h"
#include "store/schedule_file.h"
#include "support/picture.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"

namespace app {
namespace {

using support::ScreenFixture;
using widgets::ScreenId;

TEST(MainMenu, CellsAndColours) {
  ScreenFixture f;
  EXPECT_EQ(f.run(main_menu, "Q"), ScreenId::QuitConfirmation);
  EXPECT_EQ(f.backend.beeps(), 0);
  support::expect_golden(f.screen(), "main_menu");
}

TEST(MainMenu, KeysInOrderAndBeepsAtOthers) {
  struct Case {
    std::string keys;
    ScreenId next;
    int beeps;
  };
  const Case cases[] = {
      {"p", ScreenId::PurgeConfirmation, 0},
      {"M", ScreenId::ModifyMenu, 0},
      {"o", ScreenId::OutputScreen, 0},
      {"q", ScreenId::QuitConfirmation, 0},
      {"1 \r\x1bxQ", ScreenId::QuitConfirmation, 5},
  };
  for (const Case& c : cases) {
    ScreenFixture f;
    EXPECT_EQ(f.run(main_menu, c.keys), c.next) << c.keys;
    EXPECT_EQ(f.backend.beeps(), c.beeps) << c.keys;
  }
  ScreenFixture f;
  f.backend.press_extended(console::scan::kF1);
  f.backend.press_extended(console::scan::kUp);
  EXPECT_EQ(f.run(main_menu, "m"), ScreenId::ModifyMenu);
  EXPECT_EQ(f.backend.beeps(), 2);
}

TEST(QuitConfirmation, CellsAndAnswers) {
  ScreenFixture f;
  EXPECT_EQ(f.run(main_menu, "q"), ScreenId::QuitConfirmation);
  EXPECT_EQ(f.run(quit_confirmation, "xn"), ScreenId::MainMenu);
  EXPECT_EQ(f.backend.beeps(), 1);
  support::expect_golden(f.screen(), "quit_confirmation");

  ScreenFixture g;
  EXPECT_EQ(g.run(quit_confirmation, "y"), ScreenId::End);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(g.text(row, 1, 80), std::string(80, ' '));
}

// Notes how deep the stack stands at every wait for a key.
class DepthBackend : public console::MemoryBackend {
 public:
  std::optional<std::string> read_key(int timeout_ms) override {
    const auto depth = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    lowest = std::min(lowest, depth);
    highest = std::max(highest, depth);
    return MemoryBackend::read_key(timeout_ms);
  }
  std::uintptr_t lowest = UINTPTR_MAX;
  std::uintptr_t highest = 0;
};

TEST(ScreenLoop, TripsDoNotNest) {
  // Many trips through the main menu and the quit confirmation end cleanly,
  // and the stack stands as deep at the last wait as at the first: each
  // screen returns to the loop instead of calling the next.
  DepthBackend backend;
  console::Console con(backend);
  widgets::Program p(con, [] { return std::string("03-05-2026"); });
  for (int i = 0; i < 5000; ++i) backend.type("qn");
  backend.type("qy");
  run_screens(p, ScreenId::MainMenu);
  EXPECT_FALSE(backend.keys_left());
  // Screens that called each other would stand 10000 frames deep by the end.
  EXPECT_LT(backend.highest - backend.lowest, 4096u);
}

TEST(StartUp, DatesAndIntroductionPrompt) {
  support::TempDir dir("reel-start-");
  ScreenFixture f("12-07-2026");
  std::vector<std::string> commands;
  f.p.run_command = [&](const std::string& line) {
    commands.push_back(line);
    return 0;
  };
  f.p.dates = model::Dates{};
  f.backend.press_extended(console::scan::kF1 + 4);  // any key, extended too, goes on
  start_up(f.p);
  EXPECT_EQ(commands, std::vector<std::string>{"TYPE REELREGS.SCR"});
  EXPECT_EQ(f.p.schedule_file, "SCHEDULE.DAT");
  EXPECT_EQ(store::old_file_beside(f.p.schedule_file), "OLD.DAT");
  EXPECT_EQ(f.p.dates.today_key(), "1207");
  EXPECT_EQ(f.p.dates.today_month, 12);
  EXPECT_EQ(f.p.dates.today_day, 7);
  EXPECT_EQ(f.p.dates.movie_month, 12);
  EXPECT_EQ(f.p.dates.month_name(12), "December");
  EXPECT_EQ(f.p.dates.month_name(0), "");
  EXPECT_EQ(f.text(24, 25, 54), "Press <ANY KEY> to continue...");
  EXPECT_EQ(f.at(24, 25).fg, 8);
  EXPECT_EQ(f.screen().fg(), 0);  // no frame colour yet: the status line leaves 0 on 0
  EXPECT_EQ(f.screen().bg(), 0);
}

}  // namespace
}  // namespace app

// Every screen as the user sees it, reached from the main menu through the
// screen loop as in use, compared with its golden picture (tests/golden).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/main_menu.h"
#include "schedule/purge.h"
#include "support/picture.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"

namespace {

using widgets::ScreenId;

// Two dates and three movies in the fixed-column record form, with channels of one, two and three
// characters padded to three.
const char kSchedule[] =
    "0305 800pm215HBONight Harbor\r\n"
    "03061130am1454  The Long Road\r\n"
    "03061200pm13056 Blue Hills\r\n";

// The typical entry, up to its first question.
const std::string kEntry = "Casablanca\r145hbo5\r8\r3\rP";

// One picture: the keys lead from the main menu to the moment at which the screen is compared.
struct Case {
  const char* golden;
  std::string keys;  // typed at the main menu and after
  // The picture is taken while the command line runs, not when the keys run out.
  bool at_command = false;
};

TEST(ScreenPictures, EveryScreenLooksAsItsGoldenPicture) {
  // Keys add up along the path: "m" opens the modify menu and "ma" the entry form from there.
  // Leaving the final P off kEntry stops the form at the half-of-day field, one key before its
  // question.
  const Case cases[] = {
      {"main_menu", ""},
      {"main_menu_after_quit_confirmation", "qn"},
      {"main_menu_after_output_screen", "oq"},
      {"quit_confirmation", "q"},
      {"quit_yes", "qy"},
      {"purge_confirmation", "p"},
      {"main_menu_after_purge", "py"},
      {"modify_menu", "m"},
      {"modify_menu_after_movie_month", "mca\r"},
      {"sort_screen", "ms"},
      {"sort_normal_running", "msn", true},
      {"sort_reverse_running", "msr", true},
      {"sort_screen_after_sort", "msn"},
      {"raw_file_view", "mt"},
      {"raw_file_edit_running", "me", true},
      {"movie_month", "mc"},
      {"movie_month_moved", "mcaaaz"},
      {"entry_form", "ma"},
      {"entry_form_typing", "maCasa"},
      {"entry_form_half_of_day", "ma" + kEntry.substr(0, kEntry.size() - 1)},
      {"entry_form_question", "ma" + kEntry},
      {"entry_form_more_on_this_channel", "ma" + kEntry + "YY"},
      {"entry_form_after_midnight", "maCasablanca\r145hbo5\r2\r\rX"},
      {"entry_form_another_channel", "ma" + kEntry + "YNY"},
      {"output_screen", "o"},
      {"output_file_name", "of"},
      {"output_file_name_typing", "ofout.t"},
      {"output_screen_after_file", "ofout.txt\r"},
      {"output_report_on_screen", "os"},
      {"output_report_continue_again", "osx"},
  };
  // Each case gets its own directory, schedule and fixture, so that a purge or a sort in one can't
  // alter the picture of another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    support::TempDir dir("reel-pictures-");
    support::write_bytes("SCHEDULE.DAT", kSchedule);
    support::ScreenFixture f;
    std::optional<console::Screen> at_command;
    // Stands in for the real command: nothing is run, but the screen is copied at that moment,
    // since the program draws over it once the call returns.
    f.p.run_command = [&](const std::string&) {
      at_command = f.con.screen();
      return 0;
    };
    f.backend.type(c.keys);
    try {
      // All keys are queued beforehand, so running out of them is the usual way out of the loop;
      // the screen then shows what the last key led to.
      app::run_screens(f.p, ScreenId::MainMenu);
    } catch (const console::InputEnded&) {
    }
    if (c.at_command) {
      // Without this a case whose command was never reached would read an empty optional.
      ASSERT_TRUE(at_command.has_value());
      support::expect_golden(*at_command, c.golden);
    } else {
      support::expect_golden(f.screen(), c.golden);
    }
  }
}

TEST(ScreenPictures, StartUpAndThePurgeNotice) {
  support::TempDir dir("reel-pictures-");
  {
    support::ScreenFixture f;
    // Puts a line on the screen as a start-up command would, so the picture includes its output.
    f.p.run_command = [&](const std::string&) {
      f.con.write_line("Welcome to Reel Register");
      return 0;
    };
    // No keys were typed, so the program ends at its first wait for input.
    EXPECT_THROW(app::start_up(f.p), console::InputEnded);
    support::expect_golden(f.screen(), "start_up");
  }
  support::write_bytes("SCHEDULE.DAT", kSchedule);
  support::ScreenFixture f;
  // Calls the screens one by one instead of through run_screens, so the main menu is not drawn
  // again and the purge's own notice is still there to compare.
  EXPECT_EQ(f.run(app::main_menu, "p"), ScreenId::PurgeConfirmation);
  EXPECT_EQ(f.run(schedule::purge_confirmation, "y"), ScreenId::MainMenu);
  support::expect_golden(f.screen(), "purge_working");
}

}  // namespace

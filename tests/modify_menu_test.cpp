/*
 * Drives the modify menu, the sort screen and the raw-file screens with scripted keys, and checks
 * the cells they draw, the screen they name as next and the command lines they issue. No command
 * really runs: the fixture puts a recorder in its place that notes the line, copies the screen and
 * returns a chosen exit status. Keys have to be queued before a screen is called. A test either
 * supplies enough of them for the screen to return, or lets them run out to look at what was
 * drawn. The console lasts as long as its fixture, so a second screen draws over what the first
 * one left.
 */
#include "schedule/modify_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/keys.h"
#include "support/screen_fixture.h"

namespace schedule {
namespace {

using console::Screen;
using widgets::ScreenId;

// The command hook captures this, so a Fixture has to stay where it was built; the tests make each
// one as a local and pass it by reference.
struct Fixture : support::ScreenFixture {
  std::vector<std::string> lines;
  // A copy, because the screen may be changed again once the command ends. After several commands
  // it holds the state at the last one, while lines keeps them all.
  Screen at_command;  // the screen model as it stood when the command started
  // Set it before calling the screen; any value but 0 stands for a failed command.
  int status = 0;     // the exit status the commands end with

  explicit Fixture(int movie_month = 1) {
    p.dates.movie_month = movie_month;
    p.run_command = [this](const std::string& line) {
      lines.push_back(line);
      at_command = con.screen();
      return status;
    };
  }
  // The screen as it stands now, in contrast to the copy in at_command.
  const Screen& s() const { return con.screen(); }
};

// Rows and columns count from 1, so text(s, 24, 1, 80) is the whole of row 24. Callers keep the
// range within the row.
std::string text(const Screen& s, int row, int from, int length) {
  std::string out;
  for (int c = from; c < from + length; ++c) out += static_cast<char>(s.cell(row, c).ch);
  return out;
}

// Runs a screen until its key script runs out; true when it ran out.
template <typename Fn>
bool runs_out(Fn fn, Fixture& f) {
  // The run gives the next screen if the function returned, and no value if it was still waiting
  // when the keys ended.
  return !f.run(fn).has_value();
}

// The position is printed on failure because many calls sit inside loops.
void expect_colour(const Screen& s, int row, int col, int fg, int bg) {
  EXPECT_EQ(s.cell(row, col).fg, fg) << row << "," << col;
  EXPECT_EQ(s.cell(row, col).bg, bg) << row << "," << col;
}

TEST(ModifyMenu, DrawsMenuAndMovieMonth) {
  Fixture f(1);
  // With no keys queued, the menu draws itself and stops at its first wait.
  EXPECT_TRUE(runs_out(modify_menu, f));
  const Screen& s = f.s();
  EXPECT_EQ(text(s, 3, 33, 15), "MODIFY SCHEDULE");
  EXPECT_EQ(s.cell(2, 31).ch, 0xD5);
  expect_colour(s, 3, 33, 15, 2);
  expect_colour(s, 3, 31, 10, 2);
  // "Current Movie Month: January" is 28 characters: box at column 24.
  EXPECT_EQ(text(s, 8, 26, 28), "Current Movie Month: January");
  EXPECT_EQ(s.cell(7, 24).ch, 0xD5);
  // The text takes columns 26 to 53; a blank on either side puts the frame at 24 and 55.
  EXPECT_EQ(s.cell(7, 55).ch, 0xB8);
  const char* items[] = {"Add New Movie Data", "Change movie month", "Sort Schedule Data",
                         "Type Raw Data File", "Edit Raw Data File", "Quit to Main Menu "};
  EXPECT_EQ(s.cell(12, 29).ch, 0xD5);
  EXPECT_EQ(s.cell(19, 29).ch, 0xD4);
  EXPECT_EQ(s.cell(20, 31).ch, 0xB0);
  for (int i = 0; i < 6; ++i) {
    const int row = 13 + i;
    EXPECT_EQ(s.cell(row, 29).ch, 0xB3) << row;
    EXPECT_EQ(text(s, row, 31, 18), items[i]);
    // The first letter of each item is the key that selects it, so it has a colour of its own.
    expect_colour(s, row, 31, 14, 2);
    expect_colour(s, row, 32, 15, 2);
    EXPECT_EQ(s.cell(row, 50).ch, 0xB3) << row;
    EXPECT_EQ(s.cell(row, 51).ch, 0xB0) << row;
  }
  EXPECT_EQ(text(s, 24, 24, 31), "Press the Key of your Selection");
  expect_colour(s, 24, 24, 8, 0);
}

TEST(ModifyMenu, MonthBoxCentresOnTheName) {
  struct Case {
    int month;
    const char* name;
    int left;
  };
  // The fixed part is 21 characters and the left edge is 38 minus half the whole length, rounded
  // down: May gives 24 and 38 - 12 = 26, September 30 and 38 - 15 = 23, December 29 and 38 - 14 =
  // 24.
  const Case cases[] = {{5, "May", 26}, {9, "September", 23}, {12, "December", 24}};
  for (const Case& c : cases) {
    Fixture f(c.month);
    runs_out(modify_menu, f);
    const std::string want = std::string("Current Movie Month: ") + c.name;
    EXPECT_EQ(f.s().cell(7, c.left).ch, 0xD5) << c.name;
    EXPECT_EQ(text(f.s(), 8, c.left + 2, static_cast<int>(want.size())), want);
  }
}

TEST(ModifyMenu, KeysInEitherCase) {
  struct Case {
    char key;
    ScreenId next;
  };
  const Case cases[] = {{'A', ScreenId::EntryForm},   {'c', ScreenId::MovieMonth},
                        {'S', ScreenId::SortScreen},  {'s', ScreenId::SortScreen},
                        {'t', ScreenId::RawFileView}, {'E', ScreenId::RawFileEdit},
                        {'q', ScreenId::MainMenu},    {'Q', ScreenId::MainMenu}};
  for (const Case& c : cases) {
    Fixture f;
    f.backend.type(std::string(1, c.key));
    EXPECT_EQ(modify_menu(f.p), c.next) << c.key;
    EXPECT_EQ(f.backend.beeps(), 0);
    // The menu only names the next screen; the commands are issued by the screens it leads to.
    EXPECT_TRUE(f.lines.empty());
  }
}

TEST(ModifyMenu, OtherKeysBeepOnceEachWithoutRedrawing) {
  Fixture f;
  f.backend.press_extended(console::scan::kUp);
  f.backend.press_extended(console::scan::kF1);
  f.backend.type("x1");
  f.backend.press(std::string(1, '\r'));
  f.backend.press(std::string(1, '\x1b'));
  EXPECT_TRUE(runs_out(modify_menu, f));
  // Two extended keys, two typed characters, Enter and Escape: six keys, one beep each.
  EXPECT_EQ(f.backend.beeps(), 6);
  EXPECT_EQ(f.backend.last_touched(), 0);
  EXPECT_EQ(text(f.s(), 13, 31, 18), "Add New Movie Data");
}

TEST(SortScreen, DrawsTitleAndMenu) {
  Fixture f;
  EXPECT_TRUE(runs_out(sort_screen, f));
  const Screen& s = f.s();
  EXPECT_EQ(s.cell(1, 29).ch, 0xD5);
  EXPECT_EQ(text(s, 2, 31, 18), "SORT SCHEDULE DATA");
  expect_colour(s, 2, 31, 15, 6);
  expect_colour(s, 2, 29, 14, 6);
  EXPECT_EQ(s.cell(4, 31).ch, 0xB0);
  EXPECT_EQ(s.cell(6, 32).ch, 0xD5);
  const char* items[] = {"Normal sort ", "Reverse sort", "Quit Sorting"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.cell(7 + i, 32).ch, 0xB3);
    EXPECT_EQ(text(s, 7 + i, 34, 12), items[i]);
    expect_colour(s, 7 + i, 34, 14, 6);
    expect_colour(s, 7 + i, 35, 15, 6);
  }
  EXPECT_EQ(s.cell(10, 32).ch, 0xD4);
  EXPECT_EQ(s.cell(11, 34).ch, 0xB0);
  EXPECT_EQ(text(s, 24, 24, 31), "Press the Key of your Selection");
  // Nothing below the menu until a sort starts.
  EXPECT_EQ(s.cell(13, 21).ch, ' ');
}

TEST(SortScreen, SortsShowTheirBoxThenComeBack) {
  struct Case {
    char key;
    const char* title;
    const char* line;
  };
  const Case cases[] = {
      {'N', "Sorting NORMAL Chronological Order", "SORT <SCHEDULE.DAT >SCHEDULE.DAT"},
      {'n', "Sorting NORMAL Chronological Order", "SORT <SCHEDULE.DAT >SCHEDULE.DAT"},
      {'R', "Sorting REVERSE Chronological Order", "SORT /R <SCHEDULE.DAT >SCHEDULE.DAT"},
      {'r', "Sorting REVERSE Chronological Order", "SORT /R <SCHEDULE.DAT >SCHEDULE.DAT"}};
  for (const Case& c : cases) {
    Fixture f;
    f.backend.type(std::string(1, c.key));
    // A sort names its own screen as the next one, so the loop draws the menu afresh after it.
    EXPECT_EQ(sort_screen(f.p), ScreenId::SortScreen) << c.key;
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_EQ(f.lines[0], c.line);
    // The box is below the menu, rows 13-16, while the command runs.
    const Screen& s = f.at_command;
    // 35 is the length of the REVERSE title, which gives 38 - 17 = 21. The NORMAL title has 34
    // characters and halves to 17 as well, so both boxes start in the same column.
    const int left = 38 - 35 / 2;
    EXPECT_EQ(s.cell(13, left).ch, 0xD5) << c.key;
    // Reads the width of the longer title and cuts it to the length of the expected one.
    EXPECT_EQ(text(s, 14, left + 2, 35).substr(0, std::string(c.title).size()), c.title);
    expect_colour(s, 14, left + 2, 15, 6);
    EXPECT_EQ(s.cell(15, left).ch, 0xD4);
    EXPECT_EQ(s.cell(16, left + 2).ch, 0xB0);
    EXPECT_EQ(text(s, 24, 24, 31), "Press the Key of your Selection");
    EXPECT_EQ(text(s, 7, 34, 12), "Normal sort ");
  }
}

TEST(SortScreen, OtherKeysBeepAndQuitLeaves) {
  Fixture f;
  f.backend.press_extended(console::scan::kDown);
  f.backend.press_extended(console::scan::kF12);
  // S opens this screen from the modify menu but means nothing once inside it.
  f.backend.type("S");
  EXPECT_TRUE(runs_out(sort_screen, f));
  EXPECT_EQ(f.backend.beeps(), 3);
  EXPECT_EQ(f.backend.last_touched(), 0);
  EXPECT_TRUE(f.lines.empty());

  Fixture g;
  g.backend.type("q");
  EXPECT_EQ(sort_screen(g.p), ScreenId::ModifyMenu);
  EXPECT_TRUE(g.lines.empty());
}

TEST(ModifyMenu, CommandLinesFollowTheFileName) {
  EXPECT_EQ(view_command("SCHEDULE.DAT"), "TYPE SCHEDULE.DAT | MORE");
  EXPECT_EQ(edit_command("SCHEDULE.DAT"), "ED SCHEDULE.DAT");
  EXPECT_EQ(sort_command("SCHEDULE.DAT"), "SORT <SCHEDULE.DAT >SCHEDULE.DAT");
  EXPECT_EQ(reverse_sort_command("SCHEDULE.DAT"), "SORT /R <SCHEDULE.DAT >SCHEDULE.DAT");

  Fixture f;
  // A name other than the default shows that the screens take the file from the program's state
  // when they are called.
  f.p.schedule_file = "X.DAT";
  f.backend.type("N");
  sort_screen(f.p);
  f.backend.type("R");
  sort_screen(f.p);
  // The view waits for a key after its command, so it needs one queued; the editor screen doesn't
  // when its command succeeds.
  f.backend.type("k");
  raw_file_view(f.p);
  raw_file_edit(f.p);
  const std::vector<std::string> want = {"SORT <X.DAT >X.DAT", "SORT /R <X.DAT >X.DAT",
                                         "TYPE X.DAT | MORE", "ED X.DAT"};
  EXPECT_EQ(f.lines, want);
}

TEST(RawFileView, ClearsRunsThenPromptsOnRow24) {
  Fixture f;
  f.backend.type("T");
  // The menu is drawn first so that the blank cells checked below prove that the view cleared it.
  ASSERT_EQ(modify_menu(f.p), ScreenId::RawFileView);
  f.backend.press_extended(console::scan::kF1);
  EXPECT_EQ(raw_file_view(f.p), ScreenId::ModifyMenu);
  ASSERT_EQ(f.lines, std::vector<std::string>{"TYPE SCHEDULE.DAT | MORE"});
  // The menu was cleared before the command, which started in 7 on 0.
  EXPECT_EQ(f.at_command.cell(13, 31).ch, ' ');
  EXPECT_EQ(f.at_command.cell(24, 24).ch, ' ');
  EXPECT_EQ(f.at_command.fg(), 7);
  EXPECT_EQ(f.at_command.bg(), 0);
  const Screen& s = f.s();
  EXPECT_EQ(text(s, 24, 1, 30), "Press Any Key to Continue ... ");
  for (int c = 1; c <= 30; ++c) expect_colour(s, 24, c, 7, 0);
  EXPECT_EQ(s.cursor_row(), 24);
  // The prompt fills columns 1 to 30, its trailing blank included, so the cursor waits in 31.
  EXPECT_EQ(s.cursor_col(), 31);
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_EQ(f.backend.beeps(), 0);
}

TEST(RawFileView, AnyKeyReturns) {
  for (const std::string& key : {std::string("\x1b"), std::string("\r"), std::string("z"),
                                 console::extended_key(console::scan::kLeft)}) {
    Fixture f;
    f.backend.press(key);
    EXPECT_EQ(raw_file_view(f.p), ScreenId::ModifyMenu);
    // An extended key also has to be taken whole, with nothing left over for the next screen.
    EXPECT_FALSE(f.backend.keys_left());
  }
}

TEST(RawFileEdit, NoticeOverTheMenuThenEditor) {
  Fixture f;
  f.backend.type("e");
  ASSERT_EQ(modify_menu(f.p), ScreenId::RawFileEdit);
  EXPECT_EQ(raw_file_edit(f.p), ScreenId::ModifyMenu);
  ASSERT_EQ(f.lines, std::vector<std::string>{"ED SCHEDULE.DAT"});
  const Screen& s = f.at_command;
  EXPECT_EQ(text(s, 13, 31, 18), "Add New Movie Data");
  EXPECT_EQ(text(s, 24, 16, 47), "Loading Raw Data File ... One Moment Please ...");
  expect_colour(s, 24, 16, 8, 0);
  EXPECT_EQ(s.cell(24, 15).ch, ' ');
  // The one key taken is the e given to the menu; the editor screen asked for none.
  EXPECT_EQ(f.backend.keys_taken(), 1);
}

// A command that failed leaves what it wrote under a prompt until a key is
// pressed; the next screen is drawn only after that key. One that worked, and
// the raw-file view (which has its own prompt), go on as before.
TEST(FailedCommand, WaitsForAKeyBeforeTheNextScreen) {
  struct Case {
    const char* name;
    widgets::ScreenFn screen;
    // The x after a sort letter is there for the prompt. A screen that didn't wait would leave it
    // in the queue, and the keys_left check would fail.
    const char* keys;
    // 128 + 9 is how a shell reports a command ended by signal 9.
    int status;
    bool waits;
  };
  const Case cases[] = {
      {"normal sort fails", sort_screen, "Nx", 1, true},
      {"reverse sort fails", sort_screen, "Rx", 1, true},
      {"sort killed by a signal", sort_screen, "Nx", 128 + 9, true},
      {"edit fails", raw_file_edit, "x", 1, true},
      {"sort works", sort_screen, "N", 0, false},
      {"edit works", raw_file_edit, "", 0, false},
      {"view fails: its own prompt", raw_file_view, "x", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.status = c.status;
    f.backend.type(c.keys);
    c.screen(f.p);
    EXPECT_FALSE(f.backend.keys_left());
    EXPECT_EQ(f.lines.size(), 1u);
    const std::string row24 = text(f.s(), 24, 1, 80);
    // The search is case-sensitive, so the view's own "Press Any Key to Continue ... " doesn't
    // count as this prompt.
    EXPECT_EQ(row24.find("Press <ANY KEY> to continue...") != std::string::npos, c.waits) << row24;
    if (c.waits) {
      EXPECT_EQ(text(f.s(), 24, 25, 30), "Press <ANY KEY> to continue...");
      expect_colour(f.s(), 24, 25, 8, 0);
      EXPECT_EQ(f.backend.beeps(), 0);
    }
  }
}

}  // namespace
}  // namespace schedule

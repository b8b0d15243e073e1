/*
 * Drives the movie month screen with scripted keys, then checks the cells it left and the month it
 * stored. A test builds a Fixture with a starting month, queues keys in its backend and runs
 * change_movie_month, which returns on Return or throws InputEnded when the script is used up. The
 * screen still holds the last drawing then, and text and marked_month read it back. Keys have to
 * be queued before the run, since running out of them ends it.
 */
#include "schedule/movie_month.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/keys.h"
#include "support/screen_fixture.h"
#include "schedule/modify_menu.h"

namespace schedule {
namespace {

using console::Screen;
using widgets::ScreenId;

struct Fixture : support::ScreenFixture {
  // This month is the line marked at first and the one Escape goes back to; the screen changes the
  // stored value on Return alone.
  explicit Fixture(int movie_month) { p.dates.movie_month = movie_month; }
  const Screen& s() const { return con.screen(); }
  // Runs the screen until the key script runs out.
  void run_out() { EXPECT_THROW(change_movie_month(p), console::InputEnded); }
};

std::string text(const Screen& s, int row, int from, int length) {
  std::string out;
  for (int c = from; c < from + length; ++c) out += static_cast<char>(s.cell(row, c).ch);
  return out;
}

// Marker and dot both fill three cells, columns 33 to 35, so writing one over the other leaves
// nothing of the old one behind.
const std::string kMarker = "\xAF->";
const std::string kDot = "  \xFA";

// The month whose line carries the marker, 0 for none.
int marked_month(const Screen& s) {
  // A second marker turns the result into -1, and further ones keep it there, so a marker left
  // behind on an old line never passes for a month.
  int found = 0;
  for (int m = 1; m <= 12; ++m)
    if (text(s, m + 6, 33, 3) == kMarker) found = found ? -1 : m;
  return found;
}

TEST(MovieMonth, DrawsTheListAndMarksTheMovieMonth) {
  Fixture f(3);
  f.run_out();
  const Screen& s = f.s();
  EXPECT_EQ(s.cell(1, 29).ch, 0xD5);
  EXPECT_EQ(text(s, 2, 31, 18), "CHANGE MOVIE MONTH");
  EXPECT_EQ(s.cell(2, 31).fg, 15);
  EXPECT_EQ(s.cell(2, 31).bg, 4);
  EXPECT_EQ(s.cell(6, 31).ch, 0xD5);
  EXPECT_EQ(s.cell(19, 31).ch, 0xD4);
  EXPECT_EQ(s.cell(20, 33).ch, 0xB0);
  const char* names[] = {"January  ", "February ", "March    ", "April    ",
                         "May      ", "June     ", "July     ", "August   ",
                         "September", "October  ", "November ", "December "};
  for (int m = 1; m <= 12; ++m) {
    const int row = m + 6;
    EXPECT_EQ(s.cell(row, 31).ch, 0xB3) << m;
    EXPECT_EQ(s.cell(row, 31).fg, 12) << m;
    EXPECT_EQ(text(s, row, 33, 3), m == 3 ? kMarker : kDot) << m;
    EXPECT_EQ(text(s, row, 36, 2), "  ");
    EXPECT_EQ(text(s, row, 38, 9), names[m - 1]);
    for (int c = 33; c <= 37; ++c) {
      EXPECT_EQ(s.cell(row, c).fg, 14) << m << "," << c;
      EXPECT_EQ(s.cell(row, c).bg, 4) << m << "," << c;
    }
    EXPECT_EQ(s.cell(row, 38).fg, 15) << m;
    EXPECT_EQ(s.cell(row, 47).ch, ' ') << m;
    EXPECT_EQ(s.cell(row, 48).ch, 0xB3) << m;
    EXPECT_EQ(s.cell(row, 49).ch, 0xB0) << m;
  }
  EXPECT_EQ(text(s, 24, 10, 60), "Use A and Z to Select, <ESC> for Default, <RETURN> when Done");
  EXPECT_EQ(s.cell(24, 10).fg, 8);
  EXPECT_EQ(f.p.dates.movie_month, 3);
}

TEST(MovieMonth, KeysMoveTheMarker) {
  const std::string esc = "\x1b";
  struct Case {
    int start;
    std::string keys;
    int marked;
  };
  // The marker wraps at both ends: from 2, aaa goes 1, 12, 11. Escape moves it back without ending
  // the screen: from 4, the keys A, Escape, Z go 3, 4, 5.
  const Case cases[] = {
      {1, "A", 12},   {12, "Z", 1},         {6, "AAZ", 5},           {6, "zz", 8},
      {2, "aaa", 11}, {4, "ZZZZ" + esc, 4}, {4, "A" + esc + "Z", 5}, {7, "5x\t ", 7},
  };
  for (const Case& c : cases) {
    Fixture f(c.start);
    f.backend.type(c.keys);
    f.run_out();
    EXPECT_EQ(marked_month(f.s()), c.marked) << c.start << " " << c.keys;
    EXPECT_EQ(f.p.dates.movie_month, c.start) << "only Return sets it";
    EXPECT_EQ(f.backend.beeps(), 0);
  }
}

TEST(MovieMonth, ReturnSetsTheMarkedMonth) {
  // Kept as a string of its own: inside a literal, an A right after \x1b would be read as one more
  // hex digit of the escape.
  const std::string esc = "\x1b";
  struct Case {
    int start;
    std::string keys;
    int result;
  };
  // In the last case ZZ goes from 9 to 11, Escape back to 9, A to 8, and Return stores 8.
  const Case cases[] = {{1, "A\r", 12},
                        {12, "Z\r", 1},
                        {3, "\r", 3},
                        {3, "ZZZ" + esc + "\r", 3},
                        {9, "ZZ" + esc + "A\r", 8}};
  for (const Case& c : cases) {
    Fixture f(c.start);
    f.backend.type(c.keys);
    EXPECT_EQ(change_movie_month(f.p), ScreenId::ModifyMenu) << c.keys;
    EXPECT_EQ(f.p.dates.movie_month, c.result) << c.start << " " << c.keys;
    EXPECT_FALSE(f.backend.keys_left());
    EXPECT_EQ(f.s().fg(), 4);
    EXPECT_EQ(f.s().bg(), 0);
  }
}

TEST(MovieMonth, MenuShowsTheNewMonthOnBlack) {
  Fixture f(1);
  f.backend.type("A\r");
  ASSERT_EQ(change_movie_month(f.p), ScreenId::ModifyMenu);
  EXPECT_THROW(modify_menu(f.p), console::InputEnded);
  // "Current Movie Month: December" is 29 characters: box at column 24.
  EXPECT_EQ(text(f.s(), 8, 26, 29), "Current Movie Month: December");
  EXPECT_EQ(f.s().cell(1, 1).bg, 0);
  EXPECT_EQ(f.s().cell(11, 70).bg, 0);
}

TEST(MovieMonth, OtherKeysMoveNothingAndDoNotBeep) {
  Fixture f(5);
  f.backend.press_extended(console::scan::kUp);
  f.backend.press_extended(console::scan::kDown);
  f.backend.press_extended(console::scan::kF1);
  f.backend.type("Q1");
  f.run_out();
  EXPECT_EQ(f.backend.beeps(), 0);
  EXPECT_EQ(marked_month(f.s()), 5);
  // Only the marker's own line was written again.
  EXPECT_EQ(f.backend.last_touched_rows(), std::vector<int>{11});
  EXPECT_EQ(text(f.s(), 11, 33, 14), kMarker + "  May      ");
}

TEST(MovieMonth, MarkerLeavesTheLineWhole) {
  Fixture f(1);
  f.backend.type("A");
  f.run_out();
  const Screen& s = f.s();
  // One step up from January wraps to December, so row 1 + 6 = 7 gets its dot back and row 12 + 6
  // = 18 the marker.
  EXPECT_EQ(text(s, 7, 33, 14), kDot + "  January  ");
  EXPECT_EQ(text(s, 18, 33, 14), kMarker + "  December ");
  for (int c = 33; c <= 35; ++c) {
    EXPECT_EQ(s.cell(18, c).fg, 14);
    EXPECT_EQ(s.cell(18, c).bg, 4);
    EXPECT_EQ(s.cell(7, c).fg, 14);
    EXPECT_EQ(s.cell(7, c).bg, 4);
  }
}

}  // namespace
}  // namespace schedule

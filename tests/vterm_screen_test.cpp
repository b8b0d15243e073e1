#include "console/vterm_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/picture.h"

namespace console {
namespace {

using support::row_text;

TEST(VtermScreen, ACommandsOutputBecomesCellsOfTheScreen) {
  Screen s;
  s.set_colour(7, 0);
  s.clear();
  s.cursor_to(5, 10, CursorVisibility::Hide);
  s.write("the program's");
  VtermScreen vt(kRows, kCols);
  vt.start_from(s, 1, 1, 0, 0);
  // Colours, attributes, a character beyond the code page, a wide one and a
  // combining mark; a bell.
  vt.write("\x1b[1;31mred\x1b[0m \x1b[7mrev\x1b[27m \xc5\x82 \xe4\xb8\xad e\xcc\x81\a");
  EXPECT_EQ(vt.copy_changes(s), 1);
  ASSERT_NE(s.hosted(1, 1), nullptr);
  EXPECT_EQ(s.hosted(1, 1)->chars[0], U'r');
  EXPECT_EQ(s.hosted(1, 1)->fg, TermColour::indexed(1));
  EXPECT_EQ(s.hosted(1, 1)->attrs, attr::kBold);
  EXPECT_EQ(s.hosted(1, 5)->attrs, attr::kReverse);
  EXPECT_EQ(s.hosted(1, 9)->chars[0], U'\u0142');
  EXPECT_FALSE(s.hosted_in_code_page(1, 9));
  EXPECT_EQ(s.cell(1, 9).ch, '?');  // as the code page has it
  EXPECT_EQ(s.hosted(1, 11)->width, 2);
  EXPECT_EQ(s.hosted(1, 12)->width, 0);
  EXPECT_EQ(s.hosted(1, 14)->chars[1], U'\u0301');
  // The program's cells it did not write stay the program's.
  EXPECT_EQ(s.hosted(5, 10), nullptr);
  EXPECT_EQ(row_text(s, 5), "         the program's");
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 15);
  EXPECT_TRUE(s.cursor_visible());
}

// A console that shrinks from 25 rows to 24 keeps the cursor's row: the rows
// above move up, row 25 of the screen goes blank; grown again, the new row
// is blank and a query of the size answers 25.
TEST(VtermScreen, ResizedItKeepsTheCursorsRowAndBlanksWhatIsBelow) {
  Screen s;
  s.clear();
  VtermScreen vt(kRows, kCols);
  vt.start_from(s, 1, 1, 0, 0);
  std::string page;
  for (int i = 1; i <= 24; ++i) page += "line " + std::to_string(i) + "\r\n";
  vt.write(page + "-- More --");
  vt.copy_changes(s);
  ASSERT_EQ(row_text(s, 25), "-- More --");
  vt.resize(24);
  vt.copy_changes(s);
  EXPECT_EQ(row_text(s, 1), "line 2");
  EXPECT_EQ(row_text(s, 23), "line 24");
  EXPECT_EQ(row_text(s, 24), "-- More --");
  EXPECT_EQ(row_text(s, 25), "");
  EXPECT_EQ(s.cursor_row(), 24);
  EXPECT_EQ(s.cursor_col(), 11);
  vt.write("\x1b[999;999H\x1b[6n");
  EXPECT_EQ(vt.take_answers(), "\x1b[24;80R");
  vt.resize(kRows);
  vt.write("\x1b[999;999H\x1b[6n");
  EXPECT_EQ(vt.take_answers(), "\x1b[25;80R");
  vt.copy_changes(s);
  EXPECT_EQ(row_text(s, 24), "-- More --");
  EXPECT_EQ(row_text(s, 25), "");
}

TEST(VtermScreen, AnswersQueriesAndTellsTheKeyModes) {
  Screen s;
  s.clear();
  VtermScreen vt(24, kCols);
  vt.start_from(s, 3, 7, 0, 0);
  vt.write("\x1b[6n");
  EXPECT_EQ(vt.take_answers(), "\x1b[3;7R");
  EXPECT_EQ(vt.take_answers(), "");
  // The size a command finds (the cursor sent to the far corner) is the
  // console's.
  vt.write("\x1b[999;999H\x1b[6n");
  EXPECT_EQ(vt.take_answers(), "\x1b[24;80R");
  EXPECT_EQ(vt.input_modes(), InputModes{});
  vt.write("\x1b[?1h\x1b=\x1b[?2004h");
  EXPECT_EQ(vt.input_modes(), (InputModes{true, true, true}));
  // Looking at them answers nothing to the command.
  EXPECT_EQ(vt.take_answers(), "");
  vt.write("\x1b[?1l\x1b>\x1b[?2004l");
  EXPECT_EQ(vt.input_modes(), InputModes{});
}

TEST(VtermScreen, RowsItScrollsMoveInTheScreen) {
  Screen s;
  s.set_colour(7, 0);
  s.clear();
  VtermScreen vt(kRows, kCols);
  vt.start_from(s, 1, 1, 0, 0);
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
  vt.write(lines);
  vt.copy_changes(s);
  // 30 lines and the cursor's row on 25 rows: lines 7-30 on rows 1-24.
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(row_text(s, r), "line " + std::to_string(r + 6));
  EXPECT_EQ(row_text(s, 25), "");
  // An editor's deleted line in the middle of a region moves the rest up.
  vt.write("\x1b[5;20r\x1b[5;1H\x1b[M");
  vt.copy_changes(s);
  EXPECT_EQ(row_text(s, 4), "line 10");
  EXPECT_EQ(row_text(s, 5), "line 12");
  EXPECT_EQ(row_text(s, 19), "line 26");
  EXPECT_EQ(row_text(s, 20), "");
  EXPECT_EQ(row_text(s, 21), "line 27");
}

}  // namespace
}  // namespace console

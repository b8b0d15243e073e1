/*
 * Checks where command_place puts a command's output: at the cursor with no row range (0, 0) on a
 * clean screen, otherwise from the row below the drawing down to row 23, which leaves the status
 * line on row 24 alone.
 */
#include "console/command_place.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(CommandPlace, FromTheCursorOnACleanScreenElseBelowTheDrawing) {
  struct Case {
    const char* name;
    int drawn_to;  // the last row drawn on (0: none), besides row 24
    bool status_line;
    int rows;
    CommandPlace want;
  };
  const Case cases[] = {
      {"cleared (the introduction, the raw-file view)", 0, false, 25, {1, 1, 0, 0}},
      {"cleared, 80x24", 0, false, 24, {1, 1, 0, 0}},
      {"a sort under its box", 16, true, 25, {17, 1, 17, 23}},
      {"the editor under the menu", 20, true, 24, {21, 1, 21, 23}},
      {"only the status line", 0, true, 25, {1, 1, 1, 23}},
      {"drawn down to row 23", 23, true, 25, {23, 1, 23, 23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.set_colour(7, 0);
    s.clear();
    // Only every third row is drawn, so the last drawn row must be found past blank ones: for 16
    // these are rows 2, 5, 8, 11 and 14, then the shadow on 16.
    for (int r = 2; r <= c.drawn_to; r += 3) {
      s.cursor_to(r, 30);
      s.write("box");
    }
    if (c.drawn_to > 0) {
      s.cursor_to(c.drawn_to, 30);
      s.set_colour(1, 0);
      s.write("\xb0\xb0");  // a shadow
    }
    if (c.status_line) {
      s.cursor_to(24, 25);
      s.write("status");
    }
    s.cursor_to(1, 1);
    const CommandPlace got = command_place(s, c.rows);
    EXPECT_EQ(got.row, c.want.row);
    EXPECT_EQ(got.col, c.want.col);
    EXPECT_EQ(got.first_row, c.want.first_row);
    EXPECT_EQ(got.last_row, c.want.last_row);
  }
  // A row whose only mark is a background colour counts as drawn.
  Screen s;
  s.set_colour(7, 4);
  s.clear();
  s.set_colour(7, 0);
  s.cursor_to(1, 1);
  // Every row is coloured here, so the start is held at 23.
  EXPECT_EQ(command_place(s, 25).first_row, 23);
}

}  // namespace
}  // namespace console

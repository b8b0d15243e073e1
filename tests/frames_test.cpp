/*
 * Checks, cell by cell on an in-memory console, where boxes and the status line land and which
 * colours they use. title_box and menu_box draw at frame.row and then move it down, so the
 * caller's Frame carries the position on to the next box; status_line writes to row 24 whatever
 * frame.row says.
 */
#include "widgets/frames.h"

#include <gtest/gtest.h>

#include "console/memory_backend.h"

namespace widgets {
namespace {

using namespace console;

struct Fixture {
  MemoryBackend backend;
  Console con{backend};
};

std::string row_text(const Screen& s, int row, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) out += static_cast<char>(s.cell(row, c).ch);
  return out;
}

TEST(Frames, BoxAndStatusGeometry) {
  struct Case {
    // The table fits box_left = (77 - length) / 2 rounded down, and status_first = (80 - length) /
    // 2 with halves to even: length 9 gives 35.5, so 36, while 15 gives 32.5, so 32.
    int length, box_left, status_first;
  };
  // Status columns: halves go to the even neighbour.
  const Case cases[] = {{3, 37, 38},  {9, 34, 36},  {13, 32, 34}, {14, 31, 33}, {15, 31, 32},
                        {19, 29, 30}, {26, 25, 27}, {27, 25, 26}, {29, 24, 26}, {30, 23, 25},
                        {31, 23, 24}, {33, 22, 24}, {35, 21, 22}, {39, 19, 20}, {40, 18, 20},
                        {45, 16, 18}, {47, 15, 16}, {53, 12, 14}, {60, 8, 10},  {66, 5, 7}};
  for (const Case& c : cases) {
    EXPECT_EQ(box_column(c.length), c.box_left) << c.length;
    EXPECT_EQ(status_column(c.length), c.status_first) << c.length;
  }
}

TEST(Frames, TitleBoxCellsAndFrameRow) {
  Fixture f;
  Frame frame{.row = 2, .colour = 1};
  title_box(f.con, frame, "Reel Register v1.01");
  const Screen& s = f.con.screen();
  EXPECT_EQ(frame.row, 7);
  EXPECT_EQ(frame.colour, 1);
  EXPECT_EQ(s.cell(2, 29).ch, 0xD5);
  EXPECT_EQ(s.cell(2, 51).ch, 0xB8);
  EXPECT_EQ(s.cell(2, 52).ch, ' ');  // nothing right of the top border
  EXPECT_EQ(row_text(s, 3, 31, 49), "Reel Register v1.01");
  EXPECT_EQ(s.cell(3, 31).fg, 15);
  EXPECT_EQ(s.cell(3, 31).bg, 1);
  EXPECT_EQ(s.cell(3, 29).fg, 9);
  EXPECT_EQ(s.cell(3, 52).ch, 0xB0);
  EXPECT_EQ(s.cell(3, 52).fg, 1);
  EXPECT_EQ(s.cell(3, 52).bg, 0);
  EXPECT_EQ(s.cell(5, 30).ch, ' ');
  // The 0xB0 cells under the box sit two columns further right than its borders: 31 against 29,
  // and 53 against 51.
  EXPECT_EQ(s.cell(5, 31).ch, 0xB0);
  EXPECT_EQ(s.cell(5, 53).ch, 0xB0);
  EXPECT_FALSE(s.cursor_visible());
  EXPECT_EQ(s.fg(), 1);
  EXPECT_EQ(s.bg(), 0);
}

TEST(Frames, MenuLineHighlightAndSingleLineBox) {
  Fixture f;
  Frame frame{.row = 7, .colour = 4};
  menu_box(f.con, frame, 5, {"  \xFA  January  "});
  const Screen& s = f.con.screen();
  EXPECT_EQ(frame.row, 12);
  // The text is 14 characters long, which puts the left border at 31 and the text at 33 to 46. The
  // argument 5 sets apart its first five cells, 33 to 37.
  for (int c = 33; c <= 37; ++c) EXPECT_EQ(s.cell(8, c).fg, 14) << c;
  for (int c = 38; c <= 46; ++c) EXPECT_EQ(s.cell(8, c).fg, 15) << c;
  EXPECT_EQ(s.cell(8, 35).ch, 0xFA);
  EXPECT_EQ(s.cell(10, 32).ch, ' ');
  EXPECT_EQ(s.cell(10, 33).ch, 0xB0);
}

TEST(Frames, StatusLineLeavesColumn80AndHidesCursor) {
  Fixture f;
  // The x in the last column and the visible cursor are set up first, so the checks below show
  // that status_line spares the one and hides the other.
  f.con.cursor_to(24, 80);
  f.con.write("x");
  f.con.cursor_to(1, 1, CursorVisibility::Show);
  status_line(f.con, Frame{.row = 0, .colour = 2}, "Press the Key of your Selection");
  const Screen& s = f.con.screen();
  EXPECT_EQ(s.cell(24, 80).ch, 'x');
  EXPECT_EQ(row_text(s, 24, 24, 54), "Press the Key of your Selection");
  EXPECT_EQ(s.cell(24, 1).fg, 8);
  EXPECT_EQ(s.cell(24, 79).fg, 8);
  EXPECT_FALSE(s.cursor_visible());
  EXPECT_EQ(s.fg(), 2);
  EXPECT_EQ(s.cursor_row(), 24);
}

}  // namespace
}  // namespace widgets

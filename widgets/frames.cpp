#include "widgets/frames.h"

namespace widgets {

using console::Console;
using console::CursorVisibility;
namespace colour = console::colour;

namespace {

int length_of(std::string_view s) { return static_cast<int>(s.size()); }

void border(Console& con, const Frame& f) { con.set_colour(f.colour + colour::kBright, f.colour); }
void shadow(Console& con, const Frame& f) { con.set_colour(f.colour, colour::kBlack); }

// "╒═══╕" or "╘═══╛" around a text of `length` characters.
void rule(Console& con, char left, char right, int length) {
  std::string row(1, left);
  row.append(static_cast<size_t>(length) + 2, glyph::kHorizontal);
  row += right;
  con.write(row);
}

// The shadow to the right of a box row.
void side_shadow(Console& con, const Frame& f) {
  shadow(con, f);
  con.write(std::string(2, glyph::kShade));
}

// The shadow row below a box: two black blanks, then the shade.
void shadow_row(Console& con, const Frame& f, int row, int col, int length) {
  shadow(con, f);
  con.cursor_to(row, col);
  std::string text = "  ";
  text.append(static_cast<size_t>(length) + 4, glyph::kShade);
  con.write(text);
}

// One text row of a box at `col`: its first `highlight` characters in yellow,
// the rest in white.
void box_line(Console& con, const Frame& f, int row, int col, int highlight,
              std::string_view text) {
  const size_t h = static_cast<size_t>(highlight < 0 ? 0 : highlight);
  border(con, f);
  con.cursor_to(row, col);
  con.write(std::string{glyph::kVertical, ' '});
  con.set_colour(colour::kYellow, f.colour);
  con.write(text.substr(0, h));
  con.set_colour(colour::kWhite, f.colour);
  if (text.size() > h) con.write(text.substr(h));
  border(con, f);
  con.write(std::string{' ', glyph::kVertical});
  side_shadow(con, f);
}

// The bottom border of a box of text length `length` on `row`, and the
// shadow row below it.
void box_bottom(Console& con, const Frame& f, int row, int col, int length) {
  border(con, f);
  con.cursor_to(row, col);
  rule(con, glyph::kBottomLeft, glyph::kBottomRight, length);
  side_shadow(con, f);
  shadow_row(con, f, row + 1, col, length);
}

}  // namespace

int box_column(int length) { return 38 - length / 2; }

int status_column(int length) {
  if (length % 2 == 0) return 40 - length / 2;
  int low = 40 - (length + 1) / 2;  // 40 - L/2 lies halfway between low and low + 1
  return (low % 2 == 0) ? low : low + 1;
}

Frame begin_screen(Console& con, int row, int colour) {
  con.clear();
  return Frame{row, colour};
}

void title_box(Console& con, Frame& frame, std::string_view text) {
  const int length = length_of(text);
  const int x = box_column(length);
  const int y = frame.row;
  border(con, frame);
  con.cursor_to(y, x, CursorVisibility::Hide);
  rule(con, glyph::kTopLeft, glyph::kTopRight, length);
  // The whole text is white: no character is highlighted.
  box_line(con, frame, y + 1, x, 0, text);
  box_bottom(con, frame, y + 2, x, length);
  frame.row += 5;
}

void menu_box(Console& con, Frame& frame, int highlight, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  const int length = length_of(lines.front());
  const int x = box_column(length);
  border(con, frame);
  con.cursor_to(frame.row, x);
  rule(con, glyph::kTopLeft, glyph::kTopRight, length);
  frame.row += 1;
  for (const std::string& line : lines) {
    box_line(con, frame, frame.row, x, highlight, line);
    frame.row += 1;
  }
  box_bottom(con, frame, frame.row, x, length);
  frame.row += 3;
}

void status_line(Console& con, const Frame& frame, std::string_view text) {
  con.set_colour(colour::kDarkGrey, colour::kBlack);
  con.cursor_to(24, 1, CursorVisibility::Hide);
  con.write(std::string(79, ' '));
  con.cursor_to(24, status_column(length_of(text)), CursorVisibility::Hide);
  con.write(text);
  shadow(con, frame);
}

}  // namespace widgets

/*
 * Draws title boxes, menu boxes and the status line from the shared layout state, with a shaded
 * shadow to the right of and below each box. The top of a menu box records the column and text
 * width that its lines and bottom reuse, so the order is top, lines, bottom. Each box moves the
 * frame row past itself, so a screen can stack boxes after begin_screen has set the first row and
 * the colour.
 */
#include "console/frames.h"

namespace console {
namespace {

int length_of(const std::string& s) { return static_cast<int>(s.size()); }

// The border is the bright form of its own background, so frame_colour must lie in 0 to 7.
void border(Ui& ui) { ui.con.set_colour(ui.layout.frame_colour + 8, ui.layout.frame_colour); }
void shadow(Ui& ui) { ui.con.set_colour(ui.layout.frame_colour, 0); }

// Spans length + 4 columns: two corners, and the blank on either side of the text.
void rule(Ui& ui, char left, char right, int length) {
  std::string row(1, left);
  row.append(length + 2, glyph::kHorizontal);
  row += right;
  ui.con.write(row);
}

void shadow_row(Ui& ui, int row, int col, int length) {
  shadow(ui);
  ui.con.cursor_to(row, col);
  std::string text = "  ";
  text.append(length + 4, glyph::kShade);
  ui.con.write(text);
}

}  // namespace

// Centres box and shadow together on 80 columns: length 20 gives column 28, with the box on 28 to
// 51 and the shadow on 52 and 53, leaving 27 columns free on both sides.
int box_column(int length) { return 38 - length / 2; }

// Length 5 has low 37 and takes 38; length 7 has low 36 and keeps it.
int status_column(int length) {
  if (length % 2 == 0) return 40 - length / 2;
  int low = 40 - (length + 1) / 2;  // 40 - L/2 lies halfway between low and low + 1
  return (low % 2 == 0) ? low : low + 1;
}

void status_line(Ui& ui) {
  const std::string& text = ui.layout.frame_text;
  ui.con.set_colour(8, 0);
  ui.con.cursor_to(24, 1, CursorVisibility::Hide);
  // Blanked first, so that a shorter text leaves no remains of a longer one.
  ui.con.write(std::string(79, ' '));
  ui.con.cursor_to(24, status_column(length_of(text)), CursorVisibility::Hide);
  ui.con.write(text);
  shadow(ui);
}

void title_box(Ui& ui) {
  Layout& l = ui.layout;
  const int length = length_of(l.frame_text);
  const int x = box_column(length);
  const int y = l.frame_row;
  l.frame_text_length = length;
  l.frame_column = x;

  border(ui);
  ui.con.cursor_to(y, x, CursorVisibility::Hide);
  rule(ui, glyph::kTopLeft, glyph::kTopRight, length);

  border(ui);
  ui.con.cursor_to(y + 1, x);
  ui.con.write(std::string{glyph::kVertical, ' '});
  ui.con.set_colour(15, l.frame_colour);
  ui.con.write(l.frame_text);
  border(ui);
  ui.con.write(std::string{' ', glyph::kVertical});
  shadow(ui);
  ui.con.write(std::string(2, glyph::kShade));

  border(ui);
  ui.con.cursor_to(y + 2, x);
  rule(ui, glyph::kBottomLeft, glyph::kBottomRight, length);
  shadow(ui);
  ui.con.write(std::string(2, glyph::kShade));

  shadow_row(ui, y + 3, x, length);
  // Four rows are drawn, shadow included, and one stays blank below them.
  l.frame_row += 5;
}

void menu_box_top(Ui& ui) {
  Layout& l = ui.layout;
  const int length = length_of(l.frame_text);
  l.frame_text_length = length;
  l.frame_column = box_column(length);
  border(ui);
  ui.con.cursor_to(l.frame_row, l.frame_column);
  rule(ui, glyph::kTopLeft, glyph::kTopRight, length);
  l.frame_row += 1;
  menu_box_line(ui);
}

// The text is not padded, so it must be as long as the first line for the right border to stay
// straight.
void menu_box_line(Ui& ui) {
  Layout& l = ui.layout;
  const std::string& text = l.frame_text;
  const size_t h = static_cast<size_t>(l.highlight_length < 0 ? 0 : l.highlight_length);
  border(ui);
  ui.con.cursor_to(l.frame_row, l.frame_column);
  ui.con.write(std::string{glyph::kVertical, ' '});
  ui.con.set_colour(14, l.frame_colour);
  ui.con.write(text.substr(0, h));
  ui.con.set_colour(15, l.frame_colour);
  // substr throws when its start lies past the end, so a text shorter than the highlight must not
  // get here.
  if (text.size() > h) ui.con.write(text.substr(h));
  border(ui);
  ui.con.write(std::string{' ', glyph::kVertical});
  shadow(ui);
  ui.con.write(std::string(2, glyph::kShade));
  l.frame_row += 1;
}

void menu_box_bottom(Ui& ui) {
  Layout& l = ui.layout;
  border(ui);
  ui.con.cursor_to(l.frame_row, l.frame_column);
  rule(ui, glyph::kBottomLeft, glyph::kBottomRight, l.frame_text_length);
  shadow(ui);
  ui.con.write(std::string(2, glyph::kShade));
  l.frame_row += 1;
  shadow_row(ui, l.frame_row, l.frame_column, l.frame_text_length);
  // Top at row 7 with three lines: bottom rule on 11, shadow on 12, next box at 14.
  l.frame_row += 2;
}

void begin_screen(Ui& ui, int frame_row, int frame_colour) {
  ui.con.clear();
  ui.layout.frame_row = frame_row;
  ui.layout.frame_colour = frame_colour;
}

// Needs at least one line, since the first sets the column and width used by the bottom.
void menu_box(Ui& ui, std::initializer_list<std::string_view> lines) {
  bool first = true;
  for (std::string_view line : lines) {
    ui.layout.frame_text = line;
    if (first) {
      menu_box_top(ui);
    } else {
      menu_box_line(ui);
    }
    first = false;
  }
  menu_box_bottom(ui);
}

void status_line(Ui& ui, const std::string& text) {
  ui.layout.frame_text = text;
  status_line(ui);
}
void title_box(Ui& ui, const std::string& text) {
  ui.layout.frame_text = text;
  title_box(ui);
}
void menu_box_top(Ui& ui, const std::string& text) {
  ui.layout.frame_text = text;
  menu_box_top(ui);
}
void menu_box_line(Ui& ui, const std::string& text) {
  ui.layout.frame_text = text;
  menu_box_line(ui);
}

}  // namespace console

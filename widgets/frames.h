// The framed look of every screen: title boxes and menu boxes stacked down the
// screen, and the status line on row 24. A screen begins its frame, and each
// box it draws moves the frame down to where the next box goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/colours.h"
#include "console/console.h"

namespace widgets {

// Box-drawing characters of the code page.
namespace glyph {
constexpr char kTopLeft = '\xD5';         // ╒
constexpr char kHorizontal = '\xCD';      // ═
constexpr char kTopRight = '\xB8';        // ╕
constexpr char kVertical = '\xB3';        // │
constexpr char kBottomLeft = '\xD4';      // ╘
constexpr char kBottomRight = '\xBE';     // ╛
constexpr char kShade = '\xB0';           // ░
constexpr char kMiddleDot = '\xFA';       // ·
constexpr char kFullBlock = '\xDB';       // █
constexpr char kRightGuillemet = '\xAF';  // »
}  // namespace glyph

// Where a screen draws its next box, and the screen's colour C (0-7), from
// which every box colour follows: borders C + 8 on C, text 15 on C,
// highlighted characters 14 on C, shadows C on 0.
struct Frame {
  int row = 0;
  int colour = 0;
};

// Left column of a box whose text has `length` characters.
int box_column(int length);
// First column of a status text of `length` characters (halves go to even).
int status_column(int length);

// Clears the screen for a screen whose first box goes on `row`.
Frame begin_screen(console::Console& con, int row, int colour);

// A box of one line of white text; the next box goes 5 rows further down.
// Hides the cursor.
void title_box(console::Console& con, Frame& frame, std::string_view text);

// A box of menu lines, the first `highlight` characters of each in yellow;
// the next box goes n + 4 rows further down. All lines have the length of
// the first: each line's right side stands right after its text.
void menu_box(console::Console& con, Frame& frame, int highlight,
              const std::vector<std::string>& lines);

// The dim prompt line on row 24, centred; column 80 stays as it was. Hides
// the cursor and leaves the colour at the frame's colour on black.
void status_line(console::Console& con, const Frame& frame, std::string_view text);

}  // namespace widgets

// The framed look of every screen: title box, menu box (top, line, bottom) and
// the status line on row 24. All inputs come from the layout state.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "console/ui.h"

namespace console {

// Box-drawing characters of the code page.
namespace glyph {
constexpr char kTopLeft = '\xD5';      // ╒
constexpr char kHorizontal = '\xCD';   // ═
constexpr char kTopRight = '\xB8';     // ╕
constexpr char kVertical = '\xB3';     // │
constexpr char kBottomLeft = '\xD4';   // ╘
constexpr char kBottomRight = '\xBE';  // ╛
constexpr char kShade = '\xB0';        // ░
constexpr char kMiddleDot = '\xFA';    // ·
constexpr char kFullBlock = '\xDB';    // █
constexpr char kRightGuillemet = '\xAF';  // »
}  // namespace glyph

// Left column of a box whose text has `length` characters.
int box_column(int length);
// First column of a status text of `length` characters (halves go to even).
int status_column(int length);

void status_line(Ui& ui);
void title_box(Ui& ui);
void menu_box_top(Ui& ui);
void menu_box_line(Ui& ui);
void menu_box_bottom(Ui& ui);

// A screen starts on a cleared screen with its frame row and frame colour.
void begin_screen(Ui& ui, int frame_row, int frame_colour);
// A whole menu box: menu box top with the first line, a menu box line for
// each further one, menu box bottom.
void menu_box(Ui& ui, std::initializer_list<std::string_view> lines);

// Convenience: set the frame text, then draw.
void status_line(Ui& ui, const std::string& text);
void title_box(Ui& ui, const std::string& text);
void menu_box_top(Ui& ui, const std::string& text);
void menu_box_line(Ui& ui, const std::string& text);

}  // namespace console

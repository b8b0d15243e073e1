#include "console/screen.h"

#include <algorithm>

namespace console {

Screen::Screen() { touched_.fill(false); }

void Screen::clear() {
  Cell blank{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
  cells_.fill(blank);
  // A clear makes every cell known; the presenter sends the clear itself, so
  // no single cell counts as touched.
  touched_.fill(false);
  cleared_ = true;
  scrolls_ = 0;
  row_ = 1;
  col_ = 1;
}

void Screen::set_colour(int fg, int bg) {
  fg_ = std::clamp(fg, 0, 15);
  bg_ = std::clamp(bg, 0, 7);
}

void Screen::cursor_to(int row, int col, CursorVisibility vis) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  if (vis == CursorVisibility::Show) visible_ = true;
  if (vis == CursorVisibility::Hide) visible_ = false;
}

void Screen::put(uint8_t ch) {
  if (col_ > kCols) new_line();
  int i = index(row_, col_);
  cells_[i] = Cell{ch, static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
  touched_[i] = true;
  ++col_;  // may stand at 81 until the next character wraps it
}

void Screen::write(std::string_view text) {
  for (unsigned char c : text) put(c);
}

void Screen::write_line(std::string_view text) {
  write(text);
  new_line();
}

void Screen::new_line() {
  col_ = 1;
  if (row_ >= kScrollRows) {
    if (row_ == kScrollRows) scroll_up();
    // Row 25 never moves: a line end there stays on it.
  } else {
    ++row_;
  }
}

void Screen::scroll_up() {
  std::move(cells_.begin() + kCols, cells_.begin() + kScrollRows * kCols, cells_.begin());
  std::move(touched_.begin() + kCols, touched_.begin() + kScrollRows * kCols, touched_.begin());
  Cell blank{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
  std::fill(cells_.begin() + (kScrollRows - 1) * kCols, cells_.begin() + kScrollRows * kCols, blank);
  std::fill(touched_.begin() + (kScrollRows - 1) * kCols, touched_.begin() + kScrollRows * kCols, true);
  ++scrolls_;
}

void Screen::mark_presented() {
  touched_.fill(false);
  cleared_ = false;
  scrolls_ = 0;
}

}  // namespace console

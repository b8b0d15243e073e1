#include "console/command_place.h"

#include <algorithm>

namespace console {
namespace {

// Whether a row holds anything drawn: a character or a background other
// than black (a command's cells as the code page has them).
bool drawn(const Screen& screen, int row) {
  for (int c = 1; c <= kCols; ++c) {
    const Cell& cell = screen.cell(row, c);
    if (cell.bg != 0 || (cell.ch != ' ' && cell.ch != 0)) return true;
  }
  return false;
}

}  // namespace

CommandPlace command_place(const Screen& screen, int rows) {
  // The status line's row stays the program's.
  const int last = kScrollRows - 1;
  int lowest = 0;
  for (int r = 1; r <= std::min(rows, kRows); ++r)
    if (drawn(screen, r) && r <= last) lowest = r;
  bool any = lowest > 0;
  for (int r = last + 1; !any && r <= std::min(rows, kRows); ++r) any = drawn(screen, r);
  if (!any) return CommandPlace{screen.cursor_row(), std::min(screen.cursor_col(), kCols), 0, 0};
  const int first = std::min(lowest + 1, last);
  return CommandPlace{first, 1, first, last};
}

}  // namespace console

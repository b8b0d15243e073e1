#include "console/screen.h"

#include <algorithm>
#include <cstdlib>

#include "charset/cp437.h"

namespace console {

Screen::Screen() {
  touched_.fill(false);
  row_touched_.fill(false);
}

void Screen::clear() {
  Cell blank{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
  cells_.fill(blank);
  // A clear makes every cell known; the presenter sends the clear itself, so
  // no single cell counts as touched.
  touched_.fill(false);
  row_touched_.fill(false);
  hosted_.fill(kProgram);
  cleared_ = true;
  scrolls_ = 0;
  move_count_ = 0;
  moves_lost_ = false;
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
  if (hosted_[i] != kProgram) {
    // Over half of a command's wide character: the other half goes blank,
    // as a terminal shows it.
    const HostedCell& h = hosted_cells_[i];
    if (h.width == 0 && col_ > 1) blank_half(i - 1);
    if (h.width == 2 && col_ < kCols) blank_half(i + 1);
  }
  cells_[i] = Cell{ch, static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
  touched_[i] = true;
  row_touched_[static_cast<size_t>(row_ - 1)] = true;
  hosted_[i] = kProgram;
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
  shift_rows(1, kScrollRows, 1);
  ++scrolls_;
}

void Screen::move_rows(int top, int bottom, int lines) {
  top = std::clamp(top, 1, kRows);
  bottom = std::clamp(bottom, top, kRows);
  if (lines == 0) return;
  shift_rows(top, bottom, std::clamp(lines, -(bottom - top + 1), bottom - top + 1));
}

void Screen::shift_rows(int top, int bottom, int lines) {
  const int n = std::abs(lines);
  const int height = bottom - top + 1;
  // The rows that stay, moved as a block.
  auto move_block = [&](auto& cells, size_t per_row) {
    const auto first = cells.begin() + static_cast<ptrdiff_t>((top - 1) * per_row);
    const auto last = cells.begin() + static_cast<ptrdiff_t>(bottom * per_row);
    const auto span = static_cast<ptrdiff_t>(n * per_row);
    if (n >= height) return;
    if (lines > 0) {
      std::move(first + span, last, first);
    } else {
      std::move_backward(first, last - span, last);
    }
  };
  move_block(cells_, kCols);
  move_block(touched_, kCols);
  move_block(hosted_, kCols);
  move_block(hosted_cells_, kCols);
  move_block(row_touched_, 1);
  // The rows left blank.
  const int first_new = lines > 0 ? std::max(bottom - n + 1, top) : top;
  const int last_new = lines > 0 ? bottom : std::min(top + n - 1, bottom);
  const Cell blank{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
  for (int r = first_new; r <= last_new; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const int i = index(r, c);
      cells_[i] = blank;
      touched_[i] = true;
      hosted_[i] = kProgram;
    }
    row_touched_[static_cast<size_t>(r - 1)] = true;
  }
  note_move(top, bottom, lines);
}

void Screen::note_move(int top, int bottom, int lines) {
  if (move_count_ > 0) {
    RowMove& last = moves_[static_cast<size_t>(move_count_ - 1)];
    if (last.top == top && last.bottom == bottom && (last.lines > 0) == (lines > 0)) {
      last.lines += lines;
      return;
    }
  }
  if (move_count_ == kMaxMoves) {
    moves_lost_ = true;
    return;
  }
  moves_[static_cast<size_t>(move_count_++)] = RowMove{top, bottom, lines};
}

namespace {

// The PC colour nearest to a terminal colour: the sixteen ANSI colours are
// the PC ones in another order; the others count as the default.
int pc_colour(const TermColour& c, int fallback) {
  static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (c.kind != TermColour::Kind::kIndexed || c.index > 15) return fallback;
  return kPc[c.index & 7] + (c.index >= 8 ? 8 : 0);
}

}  // namespace

void Screen::put_hosted(int row, int col, const HostedCell& cell) {
  const int i = index(row, col);
  if (hosted_[i] != kProgram) {
    // Over half of a wide character, unless it takes the same half of
    // another: the other half goes blank, as a terminal shows it.
    const HostedCell& old = hosted_cells_[i];
    if (old.width == 0 && cell.width != 0 && col > 1) blank_half(i - 1);
    if (old.width == 2 && cell.width != 2 && col < kCols) blank_half(i + 1);
  }
  const char32_t ch = cell.chars[0] == 0 ? U' ' : cell.chars[0];
  const auto code = cell.width == 1 ? cp437::from_unicode(ch) : std::nullopt;
  int fg = pc_colour(cell.fg, 7);
  int bg = pc_colour(cell.bg, 0) & 7;
  if (cell.attrs & attr::kReverse) {
    std::swap(fg, bg);
    bg &= 7;
  }
  cells_[i] = Cell{code ? *code : static_cast<uint8_t>(cell.width == 0 ? ' ' : '?'),
                   static_cast<uint8_t>(fg), static_cast<uint8_t>(bg)};
  touched_[i] = true;
  row_touched_[static_cast<size_t>(row - 1)] = true;
  hosted_cells_[i] = cell;
  hosted_[i] = code && cell.chars[1] == 0 ? kCodePage : kOther;
}

void Screen::blank_half(int i) {
  if (hosted_[i] == kProgram) return;
  HostedCell& half = hosted_cells_[i];
  half.chars = {U' '};
  half.width = 1;
  cells_[i].ch = ' ';
  touched_[i] = true;
  row_touched_[static_cast<size_t>(i / kCols)] = true;
  hosted_[i] = kCodePage;
}

void Screen::mark_presented() {
  touched_.fill(false);
  row_touched_.fill(false);
  cleared_ = false;
  scrolls_ = 0;
  move_count_ = 0;
  moves_lost_ = false;
}

}  // namespace console

#include "console/screen.h"

#include <algorithm>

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
  std::move(cells_.begin() + kCols, cells_.begin() + kScrollRows * kCols, cells_.begin());
  std::move(touched_.begin() + kCols, touched_.begin() + kScrollRows * kCols, touched_.begin());
  std::move(hosted_.begin() + kCols, hosted_.begin() + kScrollRows * kCols, hosted_.begin());
  std::move(hosted_cells_.begin() + kCols, hosted_cells_.begin() + kScrollRows * kCols, hosted_cells_.begin());
  std::fill(hosted_.begin() + (kScrollRows - 1) * kCols, hosted_.begin() + kScrollRows * kCols, kProgram);
  Cell blank{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
  std::fill(cells_.begin() + (kScrollRows - 1) * kCols, cells_.begin() + kScrollRows * kCols, blank);
  std::fill(touched_.begin() + (kScrollRows - 1) * kCols, touched_.begin() + kScrollRows * kCols, true);
  std::move(row_touched_.begin() + 1, row_touched_.begin() + kScrollRows, row_touched_.begin());
  row_touched_[kScrollRows - 1] = true;
  ++scrolls_;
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
  cells_[i] = Cell{code ? *code : static_cast<uint8_t>(cell.width == 0 ? ' ' : '?'), static_cast<uint8_t>(fg),
                   static_cast<uint8_t>(bg)};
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
}

}  // namespace console

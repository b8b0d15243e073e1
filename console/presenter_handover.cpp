// The presenter at the edges of its work: the sequences that start and end
// the program's use of the terminal, the terminal's size and the notice
// of a terminal too small, and the hand-over around commands.
#include "console/presenter.h"

#include <algorithm>
#include <string>

#include "console/escapes.h"

namespace console {

std::string_view start_sequence() {
  static const std::string sequence =
      std::string(esc::kAlternateScreenEnter) + std::string(esc::kAutowrapOff) + std::string(esc::kCursorHide);
  return sequence;
}

// The colours are reset once more after leaving the alternate screen: a
// terminal that restores the cursor saved on entry restores its colours too.
// G0 goes back to ASCII, should a batch have been cut off inside the
// line-drawing set.
std::string_view restore_sequence() {
  static const std::string sequence = std::string(esc::kAttributesReset) + std::string(esc::kScrollRegionReset) +
                                      std::string(esc::kAutowrapOn) + std::string(esc::kAlternateScreenLeave) +
                                      std::string(esc::kAttributesReset) + std::string(esc::kCharsetAscii) +
                                      std::string(esc::kCursorShow);
  return sequence;
}

void Presenter::set_size(int rows, int cols) {
  term_rows_ = rows > 0 ? rows : kRows;
  term_cols_ = cols > 0 ? cols : kCols;
  rows_ = std::min(term_rows_, kRows);
  cols_ = std::min(term_cols_, kCols);
  const bool small = term_rows_ < kRows || term_cols_ < kCols;
  // Into the notice or out of it: the next present starts from a clear.
  if (small || too_small_) repaint_all_ = true;
  too_small_ = small;
}

void Presenter::notice(std::string& out) {
  // One line on a black screen, cut at the terminal's width; the screen
  // itself stays unknown to the terminal until it is drawn whole again.
  if (sgr_bg_ != 0 || sgr_fg_ != 7) {
    out += esc::kCsi;
    out += "0;" + std::to_string(sgr_foreground(7)) + ";" + std::to_string(sgr_background(0));
    out += esc::kGraphicsFinal;
    sgr_fg_ = 7;
    sgr_bg_ = 0;
  }
  out += esc::kClearScreen;
  out += esc::kCursorHome;
  std::string text = "Reel Register needs at least 80x25; the terminal is " + std::to_string(term_cols_) +
                     "x" + std::to_string(term_rows_);
  if (text.size() > static_cast<size_t>(term_cols_)) text.resize(static_cast<size_t>(term_cols_));
  glyphs_.put_text(text, out);
  cur_row_ = cur_col_ = 0;
  if (cursor_shown_ != 0) out += esc::kCursorHide;
  cursor_shown_ = 0;
  forget_front();
}

void Presenter::started() {
  forget_front();
  forget_terminal_state();
  cursor_shown_ = 0;
}

void Presenter::release(const Screen& screen, std::string& out) {
  // The child writes in the colours the program has set (start-up sets 7 on
  // 0 for the introduction), never in the terminal's default colours.
  out += term_rows_ > kRows ? esc::kScrollRows1To25 : esc::kScrollRegionReset;
  out += esc::kCsi;
  out += "0;" + std::to_string(sgr_foreground(screen.fg())) + ";" + std::to_string(sgr_background(screen.bg()));
  out += esc::kGraphicsFinal;
  out += esc::kAutowrapOn;
  forget_terminal_state();
  move_to(std::min(screen.cursor_row(), rows_), std::min(screen.cursor_col(), cols_), out);
  if (cursor_shown_ != 1) out += esc::kCursorShow;
  cursor_shown_ = 1;
  forget_front();
  cur_row_ = cur_col_ = 0;
}

void Presenter::reclaim(const Screen& screen, std::string& out) {
  out += esc::kAutowrapOff;
  out += screen.cursor_visible() ? esc::kCursorShow : esc::kCursorHide;
  cursor_shown_ = screen.cursor_visible() ? 1 : 0;
  forget_front();
  forget_terminal_state();
  reassert_ = true;
  command_output_ = true;
}

void Presenter::after_restore() {
  forget_front();
  forget_terminal_state();
  cursor_shown_ = 1;
  reenter_ = true;
  reassert_ = true;
  repaint_all_ = true;
}

}  // namespace console

// The presenter at the edges of its work: the sequences that start and end
// the program's use of the terminal, the terminal's size and the notice of a
// terminal too small, and the terminal given back to the shell at a stop.
#include "console/presenter.h"

#include <algorithm>
#include <string>

#include "console/escapes.h"

namespace console {

std::string_view start_sequence() {
  static const std::string sequence = std::string(esc::kAlternateScreenEnter) +
                                      std::string(esc::kAutowrapOff) +
                                      std::string(esc::kCursorHide);
  return sequence;
}

// The colours are reset once more after leaving the alternate screen: a
// terminal that restores the cursor saved on entry restores its colours too.
// G0 goes back to ASCII, should a batch have been cut off inside the
// line-drawing set.
std::string_view restore_sequence() {
  static const std::string sequence =
      std::string(esc::kAttributesReset) + std::string(esc::kScrollRegionReset) +
      std::string(esc::kAutowrapOn) + std::string(esc::kCursorKeysNormal) +
      std::string(esc::kKeypadNormal) + std::string(esc::kBracketedPasteOff) +
      std::string(esc::kAlternateScreenLeave) + std::string(esc::kAttributesReset) +
      std::string(esc::kCharsetAscii) + std::string(esc::kCursorShow);
  return sequence;
}

void Presenter::set_size(int rows, int cols) {
  term_rows_ = rows > 0 ? rows : kRows;
  term_cols_ = cols > 0 ? cols : kCols;
  rows_ = std::min(term_rows_, kRows);
  cols_ = std::min(term_cols_, kCols);
  const bool small = term_rows_ < kMinRows || term_cols_ < kMinCols;
  // Into the notice or out of it: the next present starts from a clear.
  if (small || too_small_) repaint_all_ = true;
  too_small_ = small;
}

void Presenter::notice(std::string& out) {
  // One line on a black screen, cut at the terminal's width; the screen
  // itself stays unknown to the terminal until it is drawn whole again.
  const Pen grey{TermColour::indexed(7), TermColour::indexed(0), 0};
  if (!pen_.fg_known() || !pen_.bg_known() || !(pen_.pen() == grey)) {
    reset_to_pc_colours(7, 0, out);
    pen_.know(grey);
  }
  out += esc::kClearScreen;
  out += esc::kCursorHome;
  std::string text = "Reel Register needs at least " + std::to_string(kMinCols) + "x" +
                     std::to_string(kMinRows) + "; the terminal is " + std::to_string(term_cols_) +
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

void Presenter::after_restore() {
  forget_front();
  forget_terminal_state();
  cursor_shown_ = 1;
  reenter_ = true;
  reassert_ = true;
  repaint_all_ = true;
}

}  // namespace console

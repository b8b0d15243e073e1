// The presenter: turns the cell model into the bytes that make a terminal show
// it. It keeps a copy of what the terminal shows (the front) and sends only the
// cells that differ, row by row, with the shortest cursor moves and one
// combined colour sequence per change. It never writes to a file descriptor
// itself, so it can be tested on plain strings.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "charset/terminal_charset.h"
#include "console/screen.h"

namespace console {

// SGR numbers of the PC colours (PC numbers swap red and blue against ANSI).
int sgr_foreground(int pc_colour);  // 30-37, 90-97
int sgr_background(int pc_colour);  // 40-47

// Entered while the program runs: alternate screen, autowrap off, cursor hidden.
std::string_view start_sequence();
// The fixed restore: colours reset, scroll region reset, autowrap on, the
// alternate screen left, the cursor shown.
std::string_view restore_sequence();

class Presenter {
 public:
  Presenter();

  // Appends to out what makes the terminal show the screen, and the bells
  // queued since the last present; then marks the screen presented.
  void present(Screen& screen, std::string& out);
  void queue_bell() { ++bells_; }

  // The terminal's character set (UTF-8 until set): glyphs it lacks go
  // through the line-drawing set or become '?'.
  void set_charset(const charset::TerminalCharset& charset);

  // The terminal's size. A size of 0 counts as 80x25 (unknown). A terminal
  // smaller than 80x25 shows a one-line notice instead of the screen; once
  // it is large enough again the next present draws the whole screen.
  void set_size(int rows, int cols);
  bool too_small() const { return too_small_; }
  // The console a command gets: 80x25, or less when the terminal is smaller.
  int command_rows() const { return rows_; }
  int command_cols() const { return cols_; }

  // The next present clears the terminal and draws every cell of the model.
  void repaint_all() { repaint_all_ = true; }
  // A command has written on the screen since the last clear: a repaint from
  // the model would wipe what it left there.
  bool command_output_shown() const { return command_output_; }
  // The terminal's modes may have been changed by someone else: the next
  // clear sends them again.
  void reassert_modes() { reassert_ = true; }
  // Only the start sequence has been sent: nothing else about the terminal
  // is known except that the cursor is hidden.
  void started();

  // Before a child gets the terminal: scroll region reset (on a terminal of
  // more than 25 rows, set to rows 1-25, so that what the command writes
  // scrolls as on 80x25), colours reset,
  // autowrap on, the cursor where the model has it, shown. Afterwards the
  // front is unknown: the child writes on the screen.
  void release(const Screen& screen, std::string& out);
  // The terminal is back: autowrap off, the cursor's visibility as the model
  // has it. Cells the child may have written are repainted only when the
  // program writes them again; the next clear re-asserts the modes.
  void reclaim(const Screen& screen, std::string& out);
  // After the restore sequence went out (a stop): as after a hand-over, and
  // the next present repaints everything in the program's modes.
  void after_restore();

 private:
  static int index(int row, int col) { return (row - 1) * kCols + (col - 1); }
  void forget_front();
  void forget_terminal_state();
  void clear(const Screen& screen, std::string& out);
  void scroll(const Screen& screen, int lines, std::string& out);
  void move_to(int row, int col, std::string& out);
  bool colours_fit(const Cell& cell) const;
  void set_colours(const Cell& cell, std::string& out);
  void put(int row, int col, const Cell& cell, std::string& out);
  bool gap_reusable(int row, int from, int to, const Screen& screen, size_t limit) const;
  void place_cursor(const Screen& screen, std::string& out);
  void notice(std::string& out);

  std::array<Cell, kRows * kCols> front_{};
  std::array<bool, kRows * kCols> known_{};
  int rows_ = kRows;  // the terminal's size, at most 80x25
  int cols_ = kCols;
  int term_rows_ = kRows;  // the terminal's whole size
  int term_cols_ = kCols;
  bool too_small_ = false;
  int sgr_fg_ = -1;  // -1: unknown
  int sgr_bg_ = -1;
  int cur_row_ = 0;  // 0: unknown
  int cur_col_ = 0;
  int cursor_shown_ = -1;  // -1 unknown, 0 hidden, 1 shown
  bool region_set_ = false;
  bool reassert_ = false;
  bool reenter_ = false;  // the alternate screen was left by the restore
  bool command_output_ = false;
  bool repaint_all_ = false;
  int bells_ = 0;
  charset::GlyphWriter glyphs_;
};

}  // namespace console

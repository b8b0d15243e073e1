// The presenter: turns the cell model into the bytes that make a terminal show
// it. It keeps a copy of what the terminal shows (the front) and sends only the
// cells that differ, row by row, with the shortest cursor moves and one
// combined colour sequence per change. The program's own cells and those of a
// command hosted on the console go out the same way, through the terminal's
// character set. It never writes to a file descriptor itself, so it can be
// tested on plain strings.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "charset/terminal_charset.h"
#include "console/colour_depth.h"
#include "console/input_modes.h"
#include "console/pen.h"
#include "console/screen.h"

namespace console {

// Entered while the program runs: alternate screen, autowrap off, cursor hidden.
std::string_view start_sequence();
// The fixed restore: colours reset, scroll region reset, autowrap on, the key
// modes a hosted command may have asked for off, the alternate screen left,
// the cursor shown.
std::string_view restore_sequence();

// The smallest terminal the program runs on: 80x24 shows every screen (row
// 25 is never written).
inline constexpr int kMinRows = kScrollRows;
inline constexpr int kMinCols = kCols;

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
  // smaller than 80x24 shows a one-line notice instead of the screen; once
  // it is large enough again the next present draws the whole screen.
  void set_size(int rows, int cols);
  bool too_small() const { return too_small_; }
  // The console a command gets: 80x25, or 80x24 on a terminal of 24 rows.
  int command_rows() const { return term_rows_ >= kRows ? kRows : kScrollRows; }
  int command_cols() const { return kCols; }

  // How many colours the terminal shows (all, until set): a command's
  // colours beyond them go as the nearest it has.
  void set_colour_depth(int depth) { colour_depth_ = depth; }

  // The key modes the terminal should be in (a hosted command's; off for
  // the program's own screens); the next present sends what changed.
  void set_input_modes(const InputModes& modes) { input_modes_ = modes; }

  // The next present clears the terminal and draws every cell of the model.
  void repaint_all() { repaint_all_ = true; }
  // Only the start sequence has been sent: nothing else about the terminal
  // is known except that the cursor is hidden.
  void started();
  // After the restore sequence went out (a stop): the terminal is as the
  // shell left it; the next present enters the program's modes again and
  // repaints everything.
  void after_restore();

 private:
  // A cell as the terminal shows it: what the front holds and what is
  // compared and sent.
  struct Look {
    // A code page glyph (0-255), or one of these.
    static constexpr uint16_t kOther = 256;      // chars holds it (Unicode)
    static constexpr uint16_t kRightHalf = 257;  // the right half of a wide one
    uint16_t code = ' ';
    uint8_t width = 1;
    std::array<char32_t, HostedCell::kMaxChars> chars{};
    Pen pen;
  };

  static int index(int row, int col) { return (row - 1) * kCols + (col - 1); }
  Look look_at(const Screen& screen, int row, int col) const;
  static bool blank(const Look& look) { return look.code == ' ' || look.code == 0; }
  static bool fg_matters(const Look& look);
  static bool looks_same(const Look& a, const Look& b);
  void forget_front();
  void forget_terminal_state();
  void send_input_modes(std::string& out);
  void clear(const Screen& screen, std::string& out);
  // Makes the terminal move the rows as the screen moved them; false when
  // it cannot (the move is then left to the diff).
  bool replay(const Screen& screen, const RowMove& move, std::string& out);
  void move_to(int row, int col, std::string& out);
  // Sends one cell (at a wide character, both of its columns); returns the
  // number of columns it took.
  int put(int row, int col, const Look& look, std::string& out);
  bool gap_reusable(int row, int from, int to, const Screen& screen, size_t limit) const;
  void place_cursor(const Screen& screen, std::string& out);
  void notice(std::string& out);

  std::array<Look, kRows * kCols> front_{};
  std::array<bool, kRows * kCols> known_{};
  int rows_ = kRows;  // the terminal's size, at most 80x25
  int cols_ = kCols;
  int term_rows_ = kRows;  // the terminal's whole size
  int term_cols_ = kCols;
  bool too_small_ = false;
  TerminalPen pen_;
  int cur_row_ = 0;  // 0: unknown
  int cur_col_ = 0;
  int cursor_shown_ = -1;  // -1 unknown, 0 hidden, 1 shown
  int region_top_ = 0;     // the scroll region set; 0: none (the whole terminal)
  int region_bottom_ = 0;
  bool reassert_ = false;
  bool reenter_ = false;  // the alternate screen was left by the restore
  bool repaint_all_ = false;
  int colour_depth_ = kTrueColour;
  InputModes input_modes_;
  InputModes sent_modes_;  // the terminal's
  int bells_ = 0;
  charset::GlyphWriter glyphs_;
};

}  // namespace console

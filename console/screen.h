// The 80x25 text screen as a grid of cells: what the program has drawn, kept
// apart from any terminal. Every screen of the program draws here; a presenter
// makes a terminal show it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/hosted_cell.h"

namespace console {

constexpr int kRows = 25;
constexpr int kCols = 80;
// Rows 1-24 scroll; row 25 never moves.
constexpr int kScrollRows = 24;

struct Cell {
  uint8_t ch = ' ';  // CP437 code
  uint8_t fg = 7;    // 0-15
  uint8_t bg = 0;    // 0-7
  bool operator==(const Cell&) const = default;
};

enum class CursorVisibility { Keep, Show, Hide };

// Whole rows moved together: rows top..bottom shifted up by `lines` (down
// when it is negative), the rows they leave blank.
struct RowMove {
  int top = 1;
  int bottom = kScrollRows;
  int lines = 1;
};

class Screen {
 public:
  Screen();

  // Every cell blank in the current colours, cursor to row 1, column 1.
  void clear();
  // Foreground 0-15, background 0-7, used from then on.
  void set_colour(int fg, int bg);
  // Rows and columns count from 1.
  void cursor_to(int row, int col, CursorVisibility vis = CursorVisibility::Keep);
  // CP437 characters at the cursor in the current colours; a character that
  // would fall beyond column 80 goes to column 1 of the next row.
  void write(std::string_view text);
  // As write, then the cursor goes to column 1 of the next row; on row 24 rows
  // 1-24 scroll up by one.
  void write_line(std::string_view text);

  // A cell a command hosted on the console wrote: it shows as the command
  // wrote it, until the program writes there. cell() reads it as the code
  // page has it (its character where the code page has one, else '?', in the
  // nearest PC colours).
  void put_hosted(int row, int col, const HostedCell& cell);
  // The command's cell where one stands, else nullptr.
  const HostedCell* hosted(int row, int col) const {
    const int i = index(row, col);
    return hosted_[i] != kProgram ? &hosted_cells_[i] : nullptr;
  }
  // Rows top..bottom move up by `lines` (down when negative), as a command's
  // terminal scrolled them; the rows left behind are blank in the current
  // colours until the command's cells arrive there.
  void move_rows(int top, int bottom, int lines);

  // Whether a command's cell holds one code page character, cell().ch, one
  // column wide and without combining marks.
  bool hosted_in_code_page(int row, int col) const { return hosted_[index(row, col)] == kCodePage; }

  const Cell& cell(int row, int col) const { return cells_[index(row, col)]; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  bool cursor_visible() const { return visible_; }
  int fg() const { return fg_; }
  int bg() const { return bg_; }

  // Change tracking for a presenter: cells written since the last present, a
  // clear since then, how many times rows 1-24 scrolled since then, and the
  // moves of rows since then, in order (the program's scrolls among them);
  // when there were more than kMaxMoves, moves_lost() (a presenter then
  // compares every row).
  bool touched(int row, int col) const { return touched_[index(row, col)]; }
  // Whether any cell of the row was written since the last present.
  bool row_touched(int row) const { return row_touched_[static_cast<size_t>(row - 1)]; }
  bool cleared_since_present() const { return cleared_; }
  int scrolls_since_present() const { return scrolls_; }
  static constexpr int kMaxMoves = 16;
  const std::array<RowMove, kMaxMoves>& moves() const { return moves_; }
  int move_count() const { return move_count_; }
  bool moves_lost() const { return moves_lost_; }
  void mark_presented();

 private:
  static int index(int row, int col) { return (row - 1) * kCols + (col - 1); }
  void put(uint8_t ch);
  void blank_half(int i);
  void new_line();
  void scroll_up();
  void shift_rows(int top, int bottom, int lines);
  void note_move(int top, int bottom, int lines);

  // Who wrote each cell: the program, or a command (as a code page
  // character or not).
  enum Writer : uint8_t { kProgram, kCodePage, kOther };

  std::array<Cell, kRows * kCols> cells_{};
  std::array<bool, kRows * kCols> touched_{};
  std::array<bool, kRows> row_touched_{};
  std::array<Writer, kRows * kCols> hosted_{};
  std::array<HostedCell, kRows * kCols> hosted_cells_{};
  int row_ = 1;
  int col_ = 1;
  bool visible_ = true;
  int fg_ = 7;
  int bg_ = 0;
  bool cleared_ = false;
  int scrolls_ = 0;
  std::array<RowMove, kMaxMoves> moves_{};
  int move_count_ = 0;
  bool moves_lost_ = false;
};

}  // namespace console

#include "console/presenter.h"

#include <algorithm>

#include "charset/cp437.h"
#include "console/escapes.h"

namespace console {
namespace {

constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A blank shows only its background: its foreground does not matter.
bool blank(uint8_t ch) { return ch == ' ' || ch == 0; }

bool looks_same(const Cell& a, const Cell& b) {
  return a.ch == b.ch && a.bg == b.bg && (a.fg == b.fg || blank(a.ch));
}

void append_number(std::string& out, int n) { out += std::to_string(n); }

int digits(int n) { return n >= 10 ? 2 : 1; }

}  // namespace

int sgr_foreground(int pc) {
  pc = std::clamp(pc, 0, 15);
  return pc < 8 ? 30 + kAnsi[pc] : 90 + kAnsi[pc - 8];
}

int sgr_background(int pc) { return 40 + kAnsi[std::clamp(pc, 0, 7)]; }

namespace {
const charset::TerminalCharset& utf8_charset() {
  static const charset::TerminalCharset utf8;
  return utf8;
}
}  // namespace

Presenter::Presenter() : glyphs_(utf8_charset()) { forget_front(); }

void Presenter::set_charset(const charset::TerminalCharset& charset) { glyphs_ = charset::GlyphWriter(charset); }

void Presenter::forget_front() { known_.fill(false); }

void Presenter::forget_terminal_state() {
  glyphs_.forget();
  sgr_fg_ = sgr_bg_ = -1;
  cur_row_ = cur_col_ = 0;
  region_set_ = false;
}

void Presenter::move_to(int row, int col, std::string& out) {
  if (cur_row_ == row && cur_col_ == col) return;
  auto to_column = [&] {
    if (col == 1) {
      out += '\r';
    } else {
      out += esc::kCsi;
      append_number(out, col);
      out += esc::kCursorColumnFinal;
    }
  };
  const size_t full_move = 3 + digits(row) + (col == 1 ? 0 : 1 + digits(col));
  const size_t column_move = col == 1 ? 1 : 3 + digits(col);
  if (cur_row_ == row && cur_col_ != 0) {
    to_column();
  } else if (cur_row_ != 0 && row == cur_row_ + 1 && cur_row_ < kScrollRows &&
             (col == 1 ? 0 : column_move) + 2 < full_move) {
    // A line feed above row 24 only moves down (below it, it could scroll).
    out += "\r\n";
    if (col != 1) to_column();
  } else {
    out += esc::kCsi;
    append_number(out, row);
    if (col != 1) {
      out += ';';
      append_number(out, col);
    }
    out += esc::kCursorPositionFinal;
  }
  cur_row_ = row;
  cur_col_ = col;
}

bool Presenter::colours_fit(const Cell& cell) const {
  return sgr_bg_ == cell.bg && (blank(cell.ch) || sgr_fg_ == cell.fg);
}

void Presenter::set_colours(const Cell& cell, std::string& out) {
  if (colours_fit(cell)) return;
  bool fg = sgr_fg_ != cell.fg && (!blank(cell.ch) || sgr_fg_ < 0);
  bool bg = sgr_bg_ != cell.bg;
  out += esc::kCsi;
  if (fg) append_number(out, sgr_foreground(cell.fg));
  if (fg && bg) out += ';';
  if (bg) append_number(out, sgr_background(cell.bg));
  out += esc::kGraphicsFinal;
  if (fg) sgr_fg_ = cell.fg;
  if (bg) sgr_bg_ = cell.bg;
}

void Presenter::put(int row, int col, const Cell& cell, std::string& out) {
  move_to(row, col, out);
  set_colours(cell, out);
  glyphs_.put(cell.ch, out);
  int i = index(row, col);
  front_[i] = Cell{cell.ch, static_cast<uint8_t>(sgr_fg_), static_cast<uint8_t>(sgr_bg_)};
  known_[i] = true;
  if (col < cols_) {
    ++cur_col_;
  } else {
    // At the right margin with autowrap off terminals differ on where the
    // cursor stands: send a full move next time.
    cur_row_ = cur_col_ = 0;
  }
}

// Whether the cells from..to of a row may be sent again as they are (known,
// unchanged, in the colours already set) in fewer than limit bytes.
bool Presenter::gap_reusable(int row, int from, int to, const Screen& screen, size_t limit) const {
  size_t bytes = 0;
  for (int c = from; c <= to; ++c) {
    int i = index(row, c);
    const Cell& want = screen.cell(row, c);
    if (!known_[i] || !looks_same(front_[i], want) || !colours_fit(want)) return false;
    if (!glyphs_.fits(want.ch)) return false;
    bytes += glyphs_.charset().glyph(want.ch).bytes.size();
    if (bytes >= limit) return false;
  }
  return true;
}

void Presenter::clear(const Screen& screen, std::string& out) {
  if (reenter_) {
    // After a stop the restore has left the alternate screen: enter it as at
    // the start, saving the cursor of the shell.
    out += esc::kAlternateScreenEnter;
    reenter_ = false;
  } else if (reassert_) {
    // A child may have left the alternate screen (an editor's own
    // ESC [ ? 1049 l). Mode 1047 goes back to it without saving the cursor,
    // and does nothing on the alternate screen: the cursor saved on entry,
    // with the shell's colours, stays the one restored at the end.
    out += esc::kAlternateScreenBack;
  }
  if (reassert_) {
    // A child may also have left autowrap, bracketed paste, application
    // cursor keys or the application keypad on.
    out += esc::kAutowrapOff;
    out += esc::kBracketedPasteOff;
    out += esc::kCursorKeysNormal;
    out += esc::kKeypadNormal;
    reassert_ = false;
  }
  // The clear fills with the current background: make it black first.
  if (sgr_bg_ != 0) {
    Cell black{'x', static_cast<uint8_t>(sgr_fg_ >= 0 ? sgr_fg_ : screen.fg()), 0};
    set_colours(black, out);
  }
  out += esc::kClearScreen;
  front_.fill(Cell{' ', static_cast<uint8_t>(sgr_fg_), 0});
  known_.fill(true);
}

void Presenter::scroll(const Screen& screen, int lines, std::string& out) {
  if (!region_set_) {
    out += esc::kScrollRows1To24;
    region_set_ = true;
    cur_row_ = cur_col_ = 0;  // setting the region homes the cursor
  }
  move_to(kScrollRows, 1, out);
  out.append(static_cast<size_t>(lines), '\n');
  std::move(front_.begin() + lines * kCols, front_.begin() + kScrollRows * kCols, front_.begin());
  std::move(known_.begin() + lines * kCols, known_.begin() + kScrollRows * kCols, known_.begin());
  // Terminals differ in the colour of the rows a scroll brings in: erase
  // them in the background the model most likely has there.
  const Cell& fill = screen.cell(kScrollRows, kCols);
  set_colours(Cell{' ', fill.fg, fill.bg}, out);
  for (int r = kScrollRows - lines + 1; r <= kScrollRows; ++r) {
    move_to(r, 1, out);
    out += esc::kClearLine;
    for (int c = 1; c <= kCols; ++c) {
      front_[index(r, c)] = Cell{' ', static_cast<uint8_t>(sgr_fg_), static_cast<uint8_t>(sgr_bg_)};
      known_[index(r, c)] = true;
    }
  }
}

void Presenter::place_cursor(const Screen& screen, std::string& out) {
  if (screen.cursor_visible()) {
    move_to(std::min(screen.cursor_row(), rows_), std::min(screen.cursor_col(), cols_), out);
    if (cursor_shown_ != 1) out += esc::kCursorShow;
    cursor_shown_ = 1;
  } else {
    // A hidden cursor may stay wherever the drawing left it.
    if (cursor_shown_ != 0) out += esc::kCursorHide;
    cursor_shown_ = 0;
  }
}

void Presenter::present(Screen& screen, std::string& out) {
  if (too_small_) {
    if (repaint_all_) {
      notice(out);
      repaint_all_ = false;
      command_output_ = false;
    }
    // Whatever the screens draw meanwhile comes with the whole screen once
    // the terminal is large enough (set_size asks for it).
    out.append(static_cast<size_t>(bells_), '\a');
    bells_ = 0;
    screen.mark_presented();
    return;
  }
  if (screen.cleared_since_present() || repaint_all_) {
    clear(screen, out);
    repaint_all_ = false;
    command_output_ = false;
  } else if (int n = screen.scrolls_since_present(); n > 0) {
    // A real scroll only while the whole of rows 1-24 is visible; beyond 23
    // lines every row is new anyway and the diff below sends it.
    if (n < kScrollRows && rows_ >= kScrollRows && cols_ == kCols) scroll(screen, n, out);
  }
  for (int r = 1; r <= rows_; ++r) {
    for (int c = 1; c <= cols_; ++c) {
      int i = index(r, c);
      const Cell& want = screen.cell(r, c);
      bool send = known_[i] ? !looks_same(front_[i], want) : screen.touched(r, c);
      if (!send) continue;
      if (cur_row_ == r && cur_col_ != 0 && cur_col_ < c) {
        // Sending the unchanged cells in between can be cheaper than a move.
        size_t move_cost = c == 1 ? 1 : 3 + digits(c);
        if (gap_reusable(r, cur_col_, c - 1, screen, move_cost)) {
          for (int g = cur_col_; g < c; ++g) glyphs_.put(screen.cell(r, g).ch, out);
          cur_col_ = c;
        }
      }
      put(r, c, want, out);
    }
  }
  glyphs_.finish(out);
  place_cursor(screen, out);
  out.append(static_cast<size_t>(bells_), esc::kBell);
  bells_ = 0;
  screen.mark_presented();
}

}  // namespace console

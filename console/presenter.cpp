#include "console/presenter.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "charset/utf8.h"
#include "console/colour_depth.h"
#include "console/escapes.h"

namespace console {
namespace {

void append_number(std::string& out, int n) { out += std::to_string(n); }

int digits(int n) { return n >= 10 ? 2 : 1; }

constexpr uint8_t kAttributesWithForeground = attr::kUnderline | attr::kReverse | attr::kStrike;

const charset::TerminalCharset& utf8_charset() {
  static const charset::TerminalCharset utf8;
  return utf8;
}

}  // namespace

Presenter::Presenter() : glyphs_(utf8_charset()) { forget_front(); }

void Presenter::set_charset(const charset::TerminalCharset& charset) {
  glyphs_ = charset::GlyphWriter(charset);
}

Presenter::Look Presenter::look_at(const Screen& screen, int row, int col) const {
  Look look;
  const Cell& cell = screen.cell(row, col);
  const HostedCell* hosted = screen.hosted(row, col);
  if (hosted == nullptr) {
    look.code = cell.ch;
    look.pen =
        Pen{TermColour::indexed(ansi_index(cell.fg)), TermColour::indexed(ansi_index(cell.bg)), 0};
    return look;
  }
  look.pen = Pen{within_depth(hosted->fg, colour_depth_), within_depth(hosted->bg, colour_depth_),
                 hosted->attrs};
  look.width = hosted->width;
  if (hosted->width == 0) {
    look.code = Look::kRightHalf;
  } else if (screen.hosted_in_code_page(row, col)) {
    look.code = cell.ch;
  } else {
    look.code = Look::kOther;
    look.chars = hosted->chars;
  }
  return look;
}

bool Presenter::fg_matters(const Look& look) {
  return !blank(look) || (look.pen.attrs & kAttributesWithForeground);
}

// A blank shows only its background: its foreground does not matter.
bool Presenter::looks_same(const Look& a, const Look& b) {
  return a.code == b.code && a.width == b.width && a.pen.bg == b.pen.bg &&
         a.pen.attrs == b.pen.attrs && (a.code != Look::kOther || a.chars == b.chars) &&
         (a.pen.fg == b.pen.fg || !fg_matters(a));
}

void Presenter::forget_front() { known_.fill(false); }

void Presenter::forget_terminal_state() {
  glyphs_.forget();
  pen_.forget();
  cur_row_ = cur_col_ = 0;
  region_top_ = region_bottom_ = 0;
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
  } else if (cur_row_ != 0 && row == cur_row_ + 1 &&
             cur_row_ < (region_bottom_ ? region_bottom_ : kScrollRows) &&
             (col == 1 ? 0 : column_move) + 2 < full_move) {
    // A line feed above the scroll region's last row (row 24 while none is
    // set) only moves down; there it could scroll.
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

int Presenter::put(int row, int col, const Look& look, std::string& out) {
  move_to(row, col, out);
  pen_.set(look.pen, fg_matters(look), out);
  int width = 1;
  // Whether the terminal surely moves the cursor as far as the cell is wide.
  bool advance_known = true;
  if (look.code < Look::kOther) {
    glyphs_.put(static_cast<uint8_t>(look.code), out);
    // The full block of a terminal without it is a blank in reverse video,
    // which ends with reverse video off.
    if (glyphs_.charset().glyph(static_cast<uint8_t>(look.code)).form ==
        charset::Form::kReverseBlank)
      pen_.turned_off(attr::kReverse);
  } else if (look.code == Look::kRightHalf) {
    // Alone, without the left half that covers it: a blank.
    glyphs_.put(' ', out);
  } else {
    glyphs_.put_other(look.chars[0], out);
    if (glyphs_.charset().utf8()) {
      for (size_t k = 1; k < look.chars.size() && look.chars[k] != 0; ++k)
        utf8::append(out, look.chars[k]);
      if (look.width == 2 && col < cols_) width = 2;
      // The terminal's idea of a character's width may differ from the
      // emulator's: after anything but a plain one-column character the
      // cursor is placed afresh.
      advance_known = look.chars[1] == 0 && ::wcwidth(static_cast<wchar_t>(look.chars[0])) == width;
    }
  }
  const int i = index(row, col);
  front_[i] = look;
  front_[i].pen = pen_.pen();
  known_[i] = true;
  if (width == 2) {
    front_[i + 1] = Look{.code = Look::kRightHalf, .width = 0, .pen = pen_.pen()};
    known_[i + 1] = true;
  }
  if (advance_known && col + width - 1 < cols_) {
    cur_col_ += width;
  } else {
    // At the right margin with autowrap off terminals differ on where the
    // cursor stands: send a full move next time.
    cur_row_ = cur_col_ = 0;
  }
  return width;
}

// Whether the cells from..to of a row may be sent again as they are (known,
// unchanged code page glyphs in the pen already set) in fewer than limit bytes.
bool Presenter::gap_reusable(int row, int from, int to, const Screen& screen, size_t limit) const {
  size_t bytes = 0;
  for (int c = from; c <= to; ++c) {
    int i = index(row, c);
    const Look want = look_at(screen, row, c);
    if (want.code >= Look::kOther) return false;
    if (!known_[i] || !looks_same(front_[i], want) || !pen_.fits(want.pen, fg_matters(want)))
      return false;
    const auto code = static_cast<uint8_t>(want.code);
    if (!glyphs_.fits(code)) return false;
    bytes += glyphs_.charset().glyph(code).bytes.size();
    if (bytes >= limit) return false;
  }
  return true;
}

void Presenter::send_input_modes(std::string& out) {
  if (input_modes_ == sent_modes_) return;
  if (input_modes_.application_cursor_keys != sent_modes_.application_cursor_keys)
    out +=
        input_modes_.application_cursor_keys ? esc::kCursorKeysApplication : esc::kCursorKeysNormal;
  if (input_modes_.application_keypad != sent_modes_.application_keypad)
    out += input_modes_.application_keypad ? esc::kKeypadApplication : esc::kKeypadNormal;
  if (input_modes_.bracketed_paste != sent_modes_.bracketed_paste)
    out += input_modes_.bracketed_paste ? esc::kBracketedPasteOn : esc::kBracketedPasteOff;
  sent_modes_ = input_modes_;
}

void Presenter::clear(const Screen& screen, std::string& out) {
  if (reenter_) {
    // After a stop the restore has left the alternate screen: enter it as at
    // the start, saving the cursor of the shell.
    out += esc::kAlternateScreenEnter;
    reenter_ = false;
  }
  if (reassert_) {
    // The shell may have left autowrap, bracketed paste, application cursor
    // keys or the application keypad on while the program was stopped.
    out += esc::kAutowrapOff;
    out += esc::kBracketedPasteOff;
    out += esc::kCursorKeysNormal;
    out += esc::kKeypadNormal;
    sent_modes_ = InputModes{};
    reassert_ = false;
  }
  // The clear fills with the current background and no attributes: make it
  // black first.
  const Pen& pen = pen_.pen();
  const TermColour black = TermColour::indexed(0);
  if (!pen_.bg_known() || pen.bg != black || pen.attrs != 0) {
    const TermColour fg = pen_.fg_known() ? pen.fg : TermColour::indexed(ansi_index(screen.fg()));
    pen_.set(Pen{fg, black, 0}, true, out);
  }
  out += esc::kClearScreen;
  front_.fill(Look{.pen = pen_.pen()});
  known_.fill(true);
}

bool Presenter::replay(const Screen& screen, const RowMove& move, std::string& out) {
  const int n = std::abs(move.lines);
  // A real scroll only where the terminal shows the whole width and every
  // row of the move; a move of as many rows as there are is no scroll.
  if (move.bottom > rows_ || cols_ != kCols || n >= move.bottom - move.top + 1) return false;
  if (region_top_ != move.top || region_bottom_ != move.bottom) {
    out += esc::kCsi;
    append_number(out, move.top);
    out += ';';
    append_number(out, move.bottom);
    out += esc::kScrollRegionFinal;
    region_top_ = move.top;
    region_bottom_ = move.bottom;
    cur_row_ = cur_col_ = 0;  // setting the region homes the cursor
  }
  const auto row_start = [](int r) { return static_cast<ptrdiff_t>((r - 1) * kCols); };
  const auto first = row_start(move.top), last = row_start(move.bottom + 1),
             span = row_start(n + 1);
  if (move.lines > 0) {
    move_to(move.bottom, 1, out);
    out.append(static_cast<size_t>(n), '\n');
    std::move(front_.begin() + first + span, front_.begin() + last, front_.begin() + first);
    std::move(known_.begin() + first + span, known_.begin() + last, known_.begin() + first);
  } else {
    move_to(move.top, 1, out);
    for (int k = 0; k < n; ++k) out += esc::kReverseIndex;
    std::move_backward(front_.begin() + first, front_.begin() + last - span, front_.begin() + last);
    std::move_backward(known_.begin() + first, known_.begin() + last - span, known_.begin() + last);
  }
  // Terminals differ in the colour of the rows a scroll brings in: erase
  // them in the background the model most likely has there.
  const int first_new = move.lines > 0 ? move.bottom - n + 1 : move.top;
  Look fill = look_at(screen, first_new, kCols);
  fill.pen.attrs = 0;
  pen_.set(fill.pen, false, out);
  for (int r = first_new; r < first_new + n; ++r) {
    move_to(r, 1, out);
    out += esc::kClearLine;
    for (int c = 1; c <= kCols; ++c) {
      front_[index(r, c)] = Look{.pen = pen_.pen()};
      known_[index(r, c)] = true;
    }
  }
  return true;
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
    }
    // Whatever the screens draw meanwhile comes with the whole screen once
    // the terminal is large enough (set_size asks for it).
    out.append(static_cast<size_t>(bells_), esc::kBell);
    bells_ = 0;
    screen.mark_presented();
    return;
  }
  // Where nothing cleared or scrolled the screen, only a row the program
  // or a command wrote on can differ from what the terminal shows.
  bool every_row = false;
  if (screen.cleared_since_present() || repaint_all_) {
    clear(screen, out);
    repaint_all_ = false;
    every_row = true;
  } else if (screen.moves_lost()) {
    every_row = true;
  } else {
    // Rows that moved (a scroll of the program's, a command's) move on the
    // terminal too; then the rows written are all that can differ. A move
    // the terminal cannot make leaves the rows as they are, to be compared
    // one by one.
    for (int k = 0; k < screen.move_count() && !every_row; ++k)
      every_row = !replay(screen, screen.moves()[static_cast<size_t>(k)], out);
  }
  send_input_modes(out);
  for (int r = 1; r <= rows_; ++r) {
    if (!every_row && !screen.row_touched(r)) continue;
    for (int c = 1; c <= cols_; ++c) {
      int i = index(r, c);
      Look want = look_at(screen, r, c);
      bool send = known_[i] ? !looks_same(front_[i], want) : screen.touched(r, c);
      if (!send) continue;
      if (want.code == Look::kRightHalf && c > 1 && glyphs_.charset().utf8()) {
        // The wide character covers it: sent again from its left half.
        const Look left = look_at(screen, r, c - 1);
        if (left.width == 2) {
          put(r, c - 1, left, out);
          continue;
        }
      }
      if (cur_row_ == r && cur_col_ != 0 && cur_col_ < c) {
        // Sending the unchanged cells in between can be cheaper than a move.
        size_t move_cost = c == 1 ? 1 : 3 + digits(c);
        if (gap_reusable(r, cur_col_, c - 1, screen, move_cost)) {
          for (int g = cur_col_; g < c; ++g) glyphs_.put(screen.cell(r, g).ch, out);
          cur_col_ = c;
        }
      }
      c += put(r, c, want, out) - 1;
    }
  }
  glyphs_.finish(out);
  place_cursor(screen, out);
  out.append(static_cast<size_t>(bells_), esc::kBell);
  bells_ = 0;
  screen.mark_presented();
}

}  // namespace console

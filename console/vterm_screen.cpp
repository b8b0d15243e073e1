/*
 * Runs a libvterm emulator for a hosted command and turns what changes in it into edits of the
 * program's own screen. Bytes passed to write reach the emulator, whose callbacks only record into
 * State: dirty cells, row moves, the cursor, bells and answers. copy_changes later replays that
 * record on a Screen and clears it, so many writes can share one copy. The emulator counts rows
 * and columns from 0 and the Screen from 1, and the shift is made wherever a position crosses
 * over.
 */
#include "console/vterm_screen.h"

#include <algorithm>
#include <vector>
#include <vterm.h>

#include "console/escapes.h"
#include "console/presenter.h"

namespace console {
namespace {

TermColour colour_of(const VTermColor& c, bool fg) {
  // The default test comes first because libvterm marks a default colour with a flag beside its
  // indexed or RGB form; tested later, it would pass for a fixed colour.
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return TermColour{};
  if (VTERM_COLOR_IS_INDEXED(&c)) return TermColour::indexed(c.indexed.idx);
  return TermColour::rgb(c.rgb.red, c.rgb.green, c.rgb.blue);
}

HostedCell cell_of(const VTermScreenCell& v) {
  HostedCell cell;
  // libvterm stores all ones in the column to the right of a double-width character. Width 0 marks
  // that column as covered, so it carries no text of its own.
  if (v.chars[0] == static_cast<uint32_t>(-1)) {
    cell.width = 0;
  } else {
    for (int k = 0; k < HostedCell::kMaxChars && k < VTERM_MAX_CHARS_PER_CELL && v.chars[k] != 0;
         ++k)
      cell.chars[static_cast<size_t>(k)] = v.chars[k];
    cell.width = v.width == 2 ? 2 : 1;
  }
  uint8_t attrs = 0;
  if (v.attrs.bold) attrs |= attr::kBold;
  if (v.attrs.underline) attrs |= attr::kUnderline;
  if (v.attrs.italic) attrs |= attr::kItalic;
  if (v.attrs.blink) attrs |= attr::kBlink;
  if (v.attrs.reverse) attrs |= attr::kReverse;
  if (v.attrs.strike) attrs |= attr::kStrike;
  cell.attrs = attrs;
  cell.fg = colour_of(v.fg, true);
  cell.bg = colour_of(v.bg, false);
  return cell;
}

}  // namespace

// libvterm holds this object's address as the user pointer of its callbacks, so it must stay in
// one place while the emulator lives. A dirty cell always has its row marked in dirty_rows too, or
// copy_changes would skip it.
struct VtermScreen::State {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  int rows = 0;
  int cols = 0;
  std::vector<bool> dirty;
  std::vector<bool> dirty_rows;
  bool any_dirty = false;
  // Rows moved since the last copy, in order; beyond a few the moves are
  // left to the emulator (which sends every cell as changed).
  static constexpr size_t kMaxMoves = 8;
  std::vector<RowMove> moves;
  VTermPos cursor{0, 0};
  bool cursor_visible = true;
  int bells = 0;
  std::string answers;
  bool capturing = false;  // answers go to `captured` (a look at the key modes)
  std::string captured;

  static int damage(VTermRect rect, void* user) {
    // The rectangle's ends are exclusive, and clamping keeps the index inside dirty. With 80
    // columns, row 2 and columns 0 to 5 mark cells 160 to 164.
    auto* s = static_cast<State*>(user);
    for (int r = std::max(rect.start_row, 0); r < std::min(rect.end_row, s->rows); ++r) {
      s->dirty_rows[static_cast<size_t>(r)] = true;
      for (int c = std::max(rect.start_col, 0); c < std::min(rect.end_col, s->cols); ++c)
        s->dirty[static_cast<size_t>(r * s->cols + c)] = true;
    }
    s->any_dirty = true;
    return 1;
  }
  // Whole rows that move (a scroll of the command's, an insertion or a
  // deletion of lines) move in the program's screen too, and the presenter
  // makes the terminal scroll them rather than send them again.
  static int moverect(VTermRect dest, VTermRect src, void* user) {
    auto* s = static_cast<State*>(user);
    // Returning 0 refuses the move, and libvterm then reports the destination as damage instead.
    if (src.start_col != 0 || src.end_col != s->cols || dest.start_col != 0 ||
        dest.end_col != s->cols)
      return 0;
    const int lines = src.start_row - dest.start_row;
    const int top = std::min(src.start_row, dest.start_row);
    const int bottom = std::max(src.end_row, dest.end_row);  // one past the last
    if (lines == 0 || s->moves.size() >= kMaxMoves) return 0;
    s->moves.push_back(RowMove{top + 1, bottom, lines});
    // Cells changed and not yet copied move with their rows.
    const auto row_start = [s](int r) {
      return s->dirty.begin() + static_cast<ptrdiff_t>(r * s->cols);
    };
    const int height = src.end_row - src.start_row;
    // Source and destination overlap, so the copy runs from the end that is overwritten first:
    // forwards when rows go up, backwards when they go down. The other direction would overwrite
    // flags not yet moved.
    if (lines > 0) {
      std::move(row_start(src.start_row), row_start(src.end_row), row_start(dest.start_row));
      std::move(s->dirty_rows.begin() + src.start_row, s->dirty_rows.begin() + src.end_row,
                s->dirty_rows.begin() + dest.start_row);
    } else {
      std::move_backward(row_start(src.start_row), row_start(src.end_row),
                         row_start(dest.start_row + height));
      std::move_backward(s->dirty_rows.begin() + src.start_row, s->dirty_rows.begin() + src.end_row,
                         s->dirty_rows.begin() + dest.start_row + height);
    }
    return 1;
  }
  static int movecursor(VTermPos pos, VTermPos, int visible, void* user) {
    auto* s = static_cast<State*>(user);
    s->cursor = pos;
    s->cursor_visible = visible != 0;
    return 1;
  }
  static int settermprop(VTermProp prop, VTermValue* val, void* user) {
    auto* s = static_cast<State*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) s->cursor_visible = val->boolean != 0;
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<State*>(user)->bells;
    return 1;
  }
  static void output(const char* bytes, size_t len, void* user) {
    auto* s = static_cast<State*>(user);
    (s->capturing ? s->captured : s->answers).append(bytes, len);
  }

  // libvterm keeps the pointer to this table rather than a copy, hence its static lifetime.
  static constexpr VTermScreenCallbacks kCallbacks = {
      .damage = damage,
      .moverect = moverect,
      .movecursor = movecursor,
      .settermprop = settermprop,
      .bell = bell,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
};

VtermScreen::VtermScreen(int rows, int cols)
    : state_(std::make_unique<State>()),
      rows_(std::clamp(rows, 1, kRows)),
      cols_(std::clamp(cols, 1, kCols)) {
  State& s = *state_;
  s.rows = rows_;
  s.cols = cols_;
  // Sized before the callbacks are set, because the reset below already reports damage and would
  // index empty vectors.
  s.dirty.assign(static_cast<size_t>(rows_ * cols_), false);
  s.dirty_rows.assign(static_cast<size_t>(rows_), false);
  s.vt = vterm_new(rows_, cols_);
  vterm_set_utf8(s.vt, 1);
  vterm_output_set_callback(s.vt, State::output, &s);
  s.screen = vterm_obtain_screen(s.vt);
  vterm_screen_set_callbacks(s.screen, &State::kCallbacks, &s);
  vterm_screen_enable_altscreen(s.screen, 1);
  vterm_screen_reset(s.screen, 1);
}

VtermScreen::~VtermScreen() { vterm_free(state_->vt); }

void VtermScreen::start_from(const Screen& screen, int row, int col, int first_row, int last_row) {
  // What the screen shows, drawn into the emulator as a presenter draws it
  // on a terminal of the emulator's size.
  Screen shown = screen;
  // Autowrap is off while the cells are drawn, so that a character in the last column cannot wrap
  // or scroll the picture.
  Presenter presenter;
  presenter.set_size(rows_, cols_);
  presenter.started();
  presenter.repaint_all();
  std::string bytes(esc::kAutowrapOff);
  presenter.present(shown, bytes);
  bytes += esc::kAutowrapOn;
  bytes += esc::kCursorShow;
  // The command writes in the colours the program has set.
  reset_to_pc_colours(screen.fg(), screen.bg(), bytes);
  if (first_row > 0 && last_row >= first_row)
    bytes += std::string(esc::kCsi) + std::to_string(first_row) + ";" + std::to_string(last_row) +
             esc::kScrollRegionFinal;
  // The cursor is placed last because setting a scroll region sends it to the home position.
  bytes += std::string(esc::kCsi) + std::to_string(std::clamp(row, 1, rows_)) + ";" +
           std::to_string(std::clamp(col, 1, cols_)) + esc::kCursorPositionFinal;
  write(bytes);
  // The screen has these cells already.
  std::fill(state_->dirty.begin(), state_->dirty.end(), false);
  std::fill(state_->dirty_rows.begin(), state_->dirty_rows.end(), false);
  state_->moves.clear();
  state_->any_dirty = false;
  state_->bells = 0;
  state_->answers.clear();
}

void VtermScreen::resize(int rows) {
  rows = std::clamp(rows, 1, kRows);
  if (rows == rows_) return;
  State& s = *state_;
  // The old row count stays in State during this call, so damage reported meanwhile is clamped to
  // the vectors' old size.
  vterm_set_size(s.vt, rows, cols_);
  vterm_screen_flush_damage(s.screen);
  // The rows libvterm moved and damaged meanwhile are not followed one by
  // one: every cell is copied afresh.
  rows_ = rows;
  s.rows = rows;
  s.dirty.assign(static_cast<size_t>(rows * cols_), true);
  s.dirty_rows.assign(static_cast<size_t>(rows), true);
  s.any_dirty = true;
  s.moves.clear();
  vterm_state_get_cursorpos(vterm_obtain_state(s.vt), &s.cursor);
  blank_below_ = true;
}

void VtermScreen::write(std::string_view bytes) {
  if (bytes.empty()) return;
  vterm_input_write(state_->vt, bytes.data(), bytes.size());
  vterm_screen_flush_damage(state_->screen);
}

std::string VtermScreen::take_answers() {
  std::string out;
  out.swap(state_->answers);
  return out;
}

int VtermScreen::copy_changes(Screen& screen) {
  State& s = *state_;
  // Moves go first: the dirty flags were shifted along with them and name positions after the last
  // move. Copying cells first would let the moves carry fresh cells to wrong rows.
  for (const RowMove& move : s.moves) screen.move_rows(move.top, move.bottom, move.lines);
  s.moves.clear();
  if (s.any_dirty) {
    VTermScreenCell v;
    for (int r = 0; r < rows_; ++r) {
      if (!s.dirty_rows[static_cast<size_t>(r)]) continue;
      s.dirty_rows[static_cast<size_t>(r)] = false;
      for (int c = 0; c < cols_; ++c) {
        const size_t i = static_cast<size_t>(r * cols_ + c);
        if (!s.dirty[i]) continue;
        s.dirty[i] = false;
        // The flag is already cleared, so a cell that cannot be read is passed over until it is
        // damaged again.
        if (vterm_screen_get_cell(s.screen, VTermPos{r, c}, &v) == 0) continue;
        screen.put_hosted(r + 1, c + 1, cell_of(v));
      }
    }
    s.any_dirty = false;
  }
  if (blank_below_) {
    blank_below_ = false;
    // After a resize to 10 rows this starts at row 11; at full height it does nothing.
    for (int r = rows_ + 1; r <= kRows; ++r)
      for (int c = 1; c <= cols_; ++c) screen.put_hosted(r, c, HostedCell{});
  }
  screen.cursor_to(s.cursor.row + 1, s.cursor.col + 1,
                   s.cursor_visible ? CursorVisibility::Show : CursorVisibility::Hide);
  const int bells = s.bells;
  s.bells = 0;
  return bells;
}

InputModes VtermScreen::input_modes() {
  // libvterm keeps the modes to itself; the keys it would send for the
  // command tell them.
  State& s = *state_;
  InputModes modes;
  // While this is set, the probe keys' bytes land in captured and never reach the command as
  // answers.
  s.capturing = true;
  s.captured.clear();
  vterm_keyboard_key(s.vt, VTERM_KEY_UP, VTERM_MOD_NONE);
  // Up is sent as ESC O A in application mode and as ESC [ A otherwise; keypad 0 below is likewise
  // ESC O p or a plain 0.
  modes.application_cursor_keys = s.captured == "\x1bOA";
  s.captured.clear();
  vterm_keyboard_key(s.vt, VTERM_KEY_KP_0, VTERM_MOD_NONE);
  modes.application_keypad = s.captured == "\x1bOp";
  s.captured.clear();
  vterm_keyboard_start_paste(s.vt);
  // libvterm sends a paste marker only when the command has turned bracketed paste on, so any
  // output at all means yes.
  modes.bracketed_paste = !s.captured.empty();
  vterm_keyboard_end_paste(s.vt);
  s.captured.clear();
  s.capturing = false;
  return modes;
}

}  // namespace console

#include "console/field_editor.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/frames.h"
#include "console/keys.h"

namespace console {
namespace {

void put(Ui& ui, int row, int col, char ch) {
  ui.con.cursor_to(row, col);
  ui.con.write(std::string(1, ch));
}

// Waits for a key with the cursor mark flickering at the typing position. The
// filler is back in place before the key is handed on, also when the input ends.
std::string next_key(Ui& ui, int row, int col, char filler) {
  for (;;) {
    put(ui, row, col, glyph::kFullBlock);
    std::optional<std::string> key;
    try {
      key = ui.con.wait_key_for(kFieldBlinkMs);
    } catch (...) {
      put(ui, row, col, filler);
      throw;
    }
    put(ui, row, col, filler);
    if (key) return *key;
    key = ui.con.wait_key_for(kFieldBlinkMs);
    if (key) return *key;
  }
}

// Resets both flags on every way out of the editor.
struct FlagReset {
  FieldFlags& f;
  ~FlagReset() {
    f.numeric_only = false;
    f.upper_case = false;
  }
};

}  // namespace

double leading_number(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  bool any = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    any = true;
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value += (text[i] - '0') * scale;
      scale /= 10;
      any = true;
      ++i;
    }
  }
  if (!any) return 0;
  // The field value is a single-precision number.
  return static_cast<double>(static_cast<float>(sign * value));
}

void edit_field(Ui& ui) {
  FlagReset reset{ui.field};
  Layout& l = ui.layout;
  const bool numeric = ui.field.numeric_only;
  const bool upper = ui.field.upper_case;
  const int row = std::clamp(l.frame_row, 1, kRows);
  const int start = std::clamp(l.frame_column, 1, kCols);
  // A field never runs past column 80: nothing is written beyond its row.
  const int width = std::clamp(l.highlight_length, 1, kCols + 1 - start);
  const int end = start + width;
  const char filler = numeric ? '0' : glyph::kMiddleDot;
  std::string& text = l.frame_text;
  int& col = l.frame_column;

  auto restart = [&] {
    text.clear();
    col = start;
    ui.con.cursor_to(row, start);
    ui.con.write(std::string(static_cast<size_t>(width), filler));
  };
  restart();

  for (;;) {
    const std::string key = next_key(ui, row, col, filler);
    set_last_key(ui.last, key);
    int code = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    if (upper && code >= 97 && code <= 122) code -= 32;

    if (code == kEscape) {
      restart();
      continue;
    }
    if (code == kEnter) break;
    if (code == kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        --col;
        put(ui, row, col, filler);
      }
      continue;
    }
    if (numeric && (code < '0' || code > '9')) {
      ui.con.beep();
      continue;
    }
    if (code < 32 || code > 126) {
      ui.con.beep();
      continue;
    }
    const char ch = static_cast<char>(code);
    put(ui, row, col, ch);
    text += ch;
    ++col;
    if (col == end) break;
  }

  ui.field.value = leading_number(text);
}

}  // namespace console

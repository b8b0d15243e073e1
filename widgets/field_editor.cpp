#include "widgets/field_editor.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "charset/ascii.h"
#include "model/number.h"
#include "widgets/frames.h"
#include "widgets/keys.h"

namespace widgets {

using console::Console;
using console::kBackspace;
using console::kCols;
using console::kEnter;
using console::kEscape;
using console::kRows;

namespace {

void put(Console& con, int row, int col, char ch) {
  con.cursor_to(row, col);
  con.write(std::string(1, ch));
}

// Waits for a key with the cursor mark flickering at the typing position. The
// filler is back in place before the key is handed on, also when the input ends.
std::string next_key(Console& con, int row, int col, char filler) {
  for (;;) {
    put(con, row, col, glyph::kFullBlock);
    std::optional<std::string> key;
    try {
      key = con.wait_key_for(kFieldBlinkMs);
    } catch (...) {
      put(con, row, col, filler);
      throw;
    }
    put(con, row, col, filler);
    if (key) return *key;
    key = con.wait_key_for(kFieldBlinkMs);
    if (key) return *key;
  }
}

}  // namespace

double leading_number(const std::string& text) {
  // The field value is a single-precision number.
  return static_cast<double>(
      static_cast<float>(model::leading_number(text, {.sign = true, .fraction = true})));
}

FieldText edit_field(Console& con, const Field& field) {
  const int row = std::clamp(field.row, 1, kRows);
  const int start = std::clamp(field.column, 1, kCols);
  // A field never runs past column 80: nothing is written beyond its row.
  const int width = std::clamp(field.width, 1, kCols + 1 - start);
  const int end = start + width;
  const char filler = field.numeric_only ? '0' : glyph::kMiddleDot;
  std::string text;
  int col = start;

  auto restart = [&] {
    text.clear();
    col = start;
    con.cursor_to(row, start);
    con.write(std::string(static_cast<size_t>(width), filler));
  };
  restart();

  for (;;) {
    const std::string key = next_key(con, row, col, filler);
    int code = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    if (field.upper_case) code = ascii::to_upper(code);

    if (code == kEscape) {
      restart();
      continue;
    }
    if (code == kEnter) break;
    if (code == kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        --col;
        put(con, row, col, filler);
      }
      continue;
    }
    if (field.numeric_only && !ascii::is_digit(code)) {
      con.beep();
      continue;
    }
    if (!ascii::is_printable(code)) {
      con.beep();
      continue;
    }
    const char ch = static_cast<char>(code);
    put(con, row, col, ch);
    text += ch;
    ++col;
    if (col == end) break;
  }

  const double value = leading_number(text);
  return FieldText{std::move(text), value};
}

}  // namespace widgets

// Feeds arbitrary key streams to the field editor and checks that it writes
// only inside its field and never leaves the cursor mark there.
//
// Build and run by hand from the project root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     fuzz/field_editor_fuzz.cpp widgets/field_editor.cpp console/console.cpp \
//     console/screen.cpp widgets/keys.cpp console/memory_backend.cpp \
//     -o field_editor_fuzz
//   ./field_editor_fuzz -max_total_time=30 fuzz/corpus/field_editor
//
// Input: byte 0 row, byte 1 column, byte 2 width, byte 3 flags (bit 0 numeric,
// bit 1 upper case), then keys: one byte each, or 0x00 and a scan code for an
// extended key.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "charset/ascii.h"
#include "widgets/field_editor.h"
#include "console/memory_backend.h"

using namespace console;
using namespace widgets;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool inside(int row, int col, int frow, int fstart, int fend) {
  return row == frow && col >= fstart && col < fend;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int row = 1 + data[0] % kRows;
  const int col = 1 + data[1] % kCols;
  const int width = 1 + data[2] % 40;
  const bool numeric = data[3] & 1;
  const bool upper = data[3] & 2;

  MemoryBackend backend;
  for (size_t i = 4; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      backend.press_extended(data[++i]);
    } else {
      backend.press(std::string(1, static_cast<char>(data[i])));
    }
  }

  Console con(backend);
  // A screen full of known cells, so any stray write shows.
  for (int r = 1; r <= kRows; ++r) {
    con.set_colour(r % 16, r % 8);
    con.cursor_to(r, 1);
    std::string line;
    for (int c = 1; c <= kCols; ++c) line += static_cast<char>('A' + (r + c) % 26);
    con.write(line);
  }
  con.set_colour(data[3] >> 4, (data[3] >> 2) & 3);
  con.cursor_to(1, 1, (data[3] & 0x80) ? CursorVisibility::Show : CursorVisibility::Hide);
  const Screen before = con.screen();
  const bool visible = con.screen().cursor_visible();

  const Field field{
      .row = row, .column = col, .width = width, .numeric_only = numeric, .upper_case = upper};
  const int fend = col + std::min(width, kCols + 1 - col);
  const unsigned char filler = numeric ? '0' : 250;
  for (;;) {
    bool ended = false;
    FieldText typed;
    try {
      typed = edit_field(con, field);
    } catch (const InputEnded&) {
      ended = true;
    }
    const Screen& now = con.screen();
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c)
        if (!inside(r, c, row, col, fend)) check(now.cell(r, c) == before.cell(r, c));
    check(now.cursor_visible() == visible);
    if (ended) break;
    // A finished field shows its text followed by filler, and no mark.
    const std::string& text = typed.text;
    check(static_cast<int>(text.size()) <= fend - col);
    for (int c = col; c < fend; ++c) {
      const size_t i = static_cast<size_t>(c - col);
      const unsigned char want = i < text.size() ? static_cast<unsigned char>(text[i]) : filler;
      check(now.cell(row, c).ch == want);
      check(want >= 32 && want != 127 && want != 219);
    }
    for (unsigned char ch : text)
      check(ascii::is_printable(ch) && (!numeric || ascii::is_digit(ch)));
  }
  return 0;
}

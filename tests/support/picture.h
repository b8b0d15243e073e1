// A screen as plain text: its rows of characters, a map of the colours of
// every cell, and where the cursor stands. Screen tests compare it with a
// golden picture kept under tests/golden, so a failure shows, row by row,
// what is drawn differently.
#pragma once

#include <string>

#include "console/screen.h"

namespace support {

// The picture of `screen`:
//   " 1|<80 characters as UTF-8>|" for each of the 25 rows,
//   "colours:" and one "<letter> <fg> on <bg>" line for each colour pair, in
//   the order the pairs first appear (row by row),
//   " 1|<80 letters>|" for each row, one letter a cell,
//   "cursor <row>,<column> shown|hidden, colour <fg> on <bg>".
std::string picture(const console::Screen& screen);

// Expects `screen` to look as the golden picture tests/golden/<name>.txt.
// With REEL_UPDATE_GOLDEN=1 in the environment the picture is written there
// instead (to capture a screen before a change that must not alter it).
void expect_golden(const console::Screen& screen, const std::string& name);

// The characters of one row (code page bytes, as cell() has them), the
// blanks at its end left out.
std::string row_text(const console::Screen& screen, int row);

}  // namespace support

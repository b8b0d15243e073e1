// The field editor: one fixed-width, single-line value typed in place.
#pragma once

#include <string>

#include "console/console.h"

namespace widgets {

// How long the cursor mark and the filler each stay up while no key waits.
constexpr int kFieldBlinkMs = 250;

// Where a field stands and what it takes.
struct Field {
  int row = 1;
  int column = 1;
  int width = 1;              // places; kept within the row
  bool numeric_only = false;  // only 0-9, with "0" as the filler (else "·")
  bool upper_case = false;    // a-z become A-Z as they arrive
};

// What was typed into a field.
struct FieldText {
  std::string text;
  // The number the text begins with (for a numeric field, the number its
  // digits spell); 0 for none.
  double value = 0;
};

// Edits `field`: it starts empty and ends on Enter or when every place is
// filled; Escape empties it and starts over. Draws in the current colours and
// leaves the cursor's visibility alone.
FieldText edit_field(console::Console& con, const Field& field);

// The number a text begins with, leading blanks skipped (an optional sign,
// digits, an optional fraction); 0 when it begins with no number.
double leading_number(const std::string& text);

}  // namespace widgets

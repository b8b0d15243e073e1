// The field editor: one fixed-width, single-line value typed in place.
#pragma once

#include "console/ui.h"

namespace console {

// How long the cursor mark and the filler each stay up while no key waits.
constexpr int kFieldBlinkMs = 250;

// Edits the field at ui.layout.frame_row / frame_column, ui.layout.highlight_length
// places wide (kept within the row), numeric-only and upper-case as ui.field says.
// The field starts empty and ends on Enter or when every place is filled; Escape
// empties it and starts over. The text is left in ui.layout.frame_text and its
// numeric value in ui.field.value; both flags are zero afterwards and
// ui.layout.frame_column stands after the text. Keys land in ui.last. Draws in
// the current colours and leaves the cursor's visibility alone.
void edit_field(Ui& ui);

// The number a text begins with, leading blanks skipped (an optional sign,
// digits, an optional fraction); 0 when it begins with no number.
double leading_number(const std::string& text);

}  // namespace console

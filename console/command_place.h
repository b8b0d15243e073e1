// Where a command hosted on the console starts writing. On a cleared screen
// (the introduction, the raw-file view) it writes from the program's cursor,
// over the whole console, as on a screen of its own. On a screen the program
// has drawn (a sort under its "Sorting" box, the editor under the menu) it
// starts at column 1 of the first row below the drawing, and its line ends
// scroll only the rows from there to the one above the status line: what it
// writes is kept whole and legible below the boxes and never moves them.
#pragma once

#include "console/screen.h"

namespace console {

struct CommandPlace {
  int row = 1;
  int col = 1;
  // The rows its line ends scroll; 0 for the whole console.
  int first_row = 0;
  int last_row = 0;
};

// For a console of `rows` rows (25, or 24 on a terminal of 24 rows).
CommandPlace command_place(const Screen& screen, int rows);

}  // namespace console

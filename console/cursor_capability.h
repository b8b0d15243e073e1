// Whether the terminal named by TERM can place the cursor, as terminfo says
// (its `cup` capability). The screens are drawn by moving the cursor: a
// terminal without it (TERM=dumb: Emacs' shell, many CI logs) would get a
// stream of escape sequences instead of a screen.
#pragma once

namespace console {

// False for TERM=dumb and for a terminal whose terminfo entry has no cup;
// true for a terminal terminfo does not know (the program's ANSI screen is
// tried there, as before) and when TERM is unset.
bool can_move_cursor(const char* term);

}  // namespace console

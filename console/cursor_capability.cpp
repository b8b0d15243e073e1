#include "console/cursor_capability.h"

#include <cstring>
#include <curses.h>
#include <term.h>

namespace console {

bool can_move_cursor(const char* term) {
  if (term == nullptr || *term == '\0') return true;
  if (std::strcmp(term, "dumb") == 0) return false;
  TERMINAL* previous = cur_term;
  int status = 0;
  // -1: no descriptor to take a size from; the entry alone is read.
  if (setupterm(term, -1, &status) != OK) return true;
  const char* cup = tigetstr("cup");
  const bool moves = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  set_curterm(previous);
  return moves;
}

}  // namespace console

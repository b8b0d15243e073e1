// Get key and the yes/no prompt (the names of the keys are in key_codes.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/key_codes.h"

namespace widgets {

// One key as a screen tests it, a-z folded to A-Z.
struct Key {
  std::string text;  // 1 character, or 2 for an extended key ("\0" + scan code)
  int code = 0;      // code of the first character; 0 for an extended key

  // Whether it is the single character `c` (an extended key never is).
  bool is(char c) const { return text.size() == 1 && text[0] == c; }
};

// A key as the console delivered it, with a-z folded to A-Z.
Key fold_key(const std::string& key);

// Waits for one key.
Key get_key(console::Console& con);

// A menu's wait: get key until the key is one of the single-letter `choices`,
// beeping at every other key without redrawing; returns the position of the
// key among the choices.
size_t choose(console::Console& con, std::string_view choices);

// Waits for Y or N (either case), beeping at every other key; writes "Yes" or
// "No" at the cursor and sends it to the terminal at once. True for Y.
bool yes_no(console::Console& con);

}  // namespace widgets

// Get key and the yes/no prompt, and the names of the extended keys.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"

namespace console {

// PC scan codes of the extended keys.
namespace scan {
constexpr int kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
constexpr int kHome = 71, kEnd = 79, kPgUp = 73, kPgDn = 81, kIns = 82, kDel = 83;
constexpr int kF1 = 59;  // F1-F10 are 59-68
constexpr int kF11 = 133, kF12 = 134;
// An escape sequence the decoder does not know still becomes one extended key.
constexpr int kUnknown = 255;
}  // namespace scan

// The text of an extended key: code 0 followed by its scan code.
std::string extended_key(int scan_code);

constexpr int kEnter = 13, kEscape = 27, kBackspace = 8, kTab = 9;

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
Key get_key(Console& con);

// A menu's wait: get key until the key is one of the single-letter `choices`,
// beeping at every other key without redrawing; returns the position of the
// key among the choices.
size_t choose(Console& con, std::string_view choices);

// Waits for Y or N (either case), beeping at every other key; writes "Yes" or
// "No" at the cursor and sends it to the terminal at once. True for Y.
bool yes_no(Console& con);

}  // namespace console

// Get key and the yes/no prompt, and the names of the extended keys.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/ui.h"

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

// Waits for one key and leaves it in ui.last, a-z folded to A-Z.
void get_key(Ui& ui);
// Folds a key as get key does and stores it in last (used by the field editor too).
void set_last_key(LastKey& last, const std::string& key);

// A menu's wait: get key until the last key is one of the single-letter
// `choices`, beeping at every other key without redrawing; returns the
// position of the key among the choices.
size_t choose(Ui& ui, std::string_view choices);

// Waits for Y or N (either case), beeping at every other key; writes "Yes" or
// "No" at the cursor, sends it to the terminal at once, and leaves the last
// key at "Y" or "N".
void yes_no(Ui& ui);

}  // namespace console

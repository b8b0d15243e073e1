// The names of the keys: the PC scan codes of the extended keys, the control
// keys the screens test, and the text of an extended key.
#pragma once

#include <string>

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

}  // namespace console

// The key modes a command hosted on the console asks of its terminal: the
// cursor keys and the keypad in their application forms, pasted text marked.
// The real terminal is put in the same modes while the command runs, so
// that it sends keys in the form the command expects; the program's own
// screens want them all off.
#pragma once

namespace console {

struct InputModes {
  bool application_cursor_keys = false;  // ESC O A rather than ESC [ A
  bool application_keypad = false;
  bool bracketed_paste = false;
  bool operator==(const InputModes&) const = default;
};

}  // namespace console

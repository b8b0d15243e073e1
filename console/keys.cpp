#include "console/keys.h"

namespace console {

std::string extended_key(int scan_code) {
  std::string key(1, '\0');
  key += static_cast<char>(scan_code);
  return key;
}

void set_last_key(LastKey& last, const std::string& key) {
  last.key = key;
  last.code = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
  if (last.code >= 97 && last.code <= 122) {
    last.code -= 32;
    last.key = std::string(1, static_cast<char>(last.code));
  }
}

void get_key(Ui& ui) { set_last_key(ui.last, ui.con.wait_key()); }

size_t choose(Ui& ui, std::string_view choices) {
  for (;;) {
    get_key(ui);
    if (ui.last.key.size() == 1) {
      const size_t at = choices.find(ui.last.key[0]);
      if (at != std::string_view::npos) return at;
    }
    ui.con.beep();
  }
}

void yes_no(Ui& ui) {
  for (;;) {
    get_key(ui);
    if (ui.last.key == "Y" || ui.last.key == "N") {
      ui.con.write(ui.last.key == "Y" ? "Yes" : "No");
      // The answer is on the terminal before the caller acts on it: a write
      // to disk or the next question would otherwise hide it.
      ui.con.flush();
      return;
    }
    ui.con.beep();
  }
}

}  // namespace console

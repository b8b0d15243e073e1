#include "widgets/keys.h"

#include "charset/ascii.h"

namespace widgets {

using console::Console;

Key fold_key(const std::string& key) {
  Key k{key, key.empty() ? 0 : static_cast<unsigned char>(key[0])};
  if (ascii::is_lower(k.code)) {
    k.code = ascii::to_upper(k.code);
    k.text = std::string(1, static_cast<char>(k.code));
  }
  return k;
}

Key get_key(Console& con) { return fold_key(con.wait_key()); }

size_t choose(Console& con, std::string_view choices) {
  for (;;) {
    const Key key = get_key(con);
    if (key.text.size() == 1) {
      const size_t at = choices.find(key.text[0]);
      if (at != std::string_view::npos) return at;
    }
    con.beep();
  }
}

bool yes_no(Console& con) {
  for (;;) {
    const Key key = get_key(con);
    if (key.is('Y') || key.is('N')) {
      con.write(key.is('Y') ? "Yes" : "No");
      // The answer is on the terminal before the caller acts on it: a write
      // to disk or the next question would otherwise hide it.
      con.flush();
      return key.is('Y');
    }
    con.beep();
  }
}

}  // namespace widgets

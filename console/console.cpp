/*
 * Both waits present the screen before reading, so what was drawn is visible while the program
 * blocks.
 */
#include "console/console.h"

namespace console {

std::string Console::wait_key() {
  backend_.present(screen_);
  for (;;) {
    if (auto key = backend_.read_key(-1)) return *key;
  }
}

std::optional<std::string> Console::wait_key_for(int timeout_ms) {
  backend_.present(screen_);
  return backend_.read_key(timeout_ms);
}

}  // namespace console

// A wait for one key outside the screens (after the terminal is restored).
#pragma once

namespace console {

// Discards the keys typed so far, then waits for one key on in_fd, any key
// (Ctrl-C and Ctrl-S too), not echoed. The terminal's modes are put back
// afterwards, and by an ending signal that comes meanwhile.
void wait_for_any_key(int in_fd);

}  // namespace console

// A backend held in memory, for tests: keys come from a script, bells and
// presents are counted, commands are not run.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace console {

class MemoryBackend : public Backend {
 public:
  // Queue printable keys, one per character (CP437 bytes).
  void type(std::string_view keys);
  // Queue one key as the console delivers it (one character, or "\0" + scan code).
  void press(std::string key);
  // Queue an extended key by its scan code.
  void press_extended(int scan_code);

  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  bool keys_left() const { return !keys_.empty(); }
  // Number of keys taken so far.
  int keys_taken() const { return taken_; }
  // What was drawn before the last present, so a test can tell a screen that
  // waits again from one that draws itself again: the number of cells
  // written and the rows they stand on (-1 and {-1} when the screen was
  // cleared).
  int last_touched() const { return last_touched_; }
  const std::vector<int>& last_touched_rows() const { return last_touched_rows_; }

  void present(Screen& screen) override;
  void beep() override { ++beeps_; }
  // Takes the next scripted key; with none left the input has ended.
  std::optional<std::string> read_key(int timeout_ms) override;
  int host(Screen&, const CommandStart&) override { return 0; }

 private:
  std::deque<std::string> keys_;
  int beeps_ = 0;
  int presents_ = 0;
  int taken_ = 0;
  int last_touched_ = 0;
  std::vector<int> last_touched_rows_;
};

}  // namespace console

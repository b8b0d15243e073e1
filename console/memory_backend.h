// A backend held in memory, for tests: keys come from a script, bells and
// presents are counted, commands are not run against a terminal.
#pragma once

#include <deque>
#include <string>
#include <string_view>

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
  int releases() const { return releases_; }
  bool keys_left() const { return !keys_.empty(); }
  // Number of keys taken so far.
  int keys_taken() const { return taken_; }

  void present(Screen& screen) override;
  void beep() override { ++beeps_; }
  // Takes the next scripted key; with none left the input has ended.
  std::optional<std::string> read_key(int timeout_ms) override;
  void release(Screen&) override { ++releases_; }
  void reclaim(Screen&) override {}

 private:
  std::deque<std::string> keys_;
  int beeps_ = 0;
  int presents_ = 0;
  int releases_ = 0;
  int taken_ = 0;
};

}  // namespace console

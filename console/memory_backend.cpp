/*
 * Plays a scripted keyboard and measures drawing: type, press and press_extended append to one
 * queue that read_key empties in order, and present only counts what was written since the last
 * one.
 */
#include "console/memory_backend.h"

#include "console/key_codes.h"

namespace console {

void MemoryBackend::type(std::string_view keys) {
  for (char c : keys) keys_.push_back(std::string(1, c));
}

void MemoryBackend::press(std::string key) { keys_.push_back(std::move(key)); }

void MemoryBackend::press_extended(int scan_code) { keys_.push_back(extended_key(scan_code)); }

void MemoryBackend::present(Screen& screen) {
  ++presents_;
  last_touched_ = 0;
  last_touched_rows_.clear();
  for (int r = 1; r <= kRows; ++r) {
    int in_row = 0;
    for (int c = 1; c <= kCols; ++c) in_row += screen.touched(r, c) ? 1 : 0;
    if (in_row > 0) last_touched_rows_.push_back(r);
    last_touched_ += in_row;
  }
  if (screen.cleared_since_present()) {
    last_touched_ = -1;
    last_touched_rows_ = {-1};
  }
  screen.mark_presented();
}

// Ignores the timeout: an empty script throws InputEnded instead of waiting or returning no key.
std::optional<std::string> MemoryBackend::read_key(int) {
  if (keys_.empty()) throw InputEnded{};
  std::string key = keys_.front();
  keys_.pop_front();
  ++taken_;
  return key;
}

}  // namespace console

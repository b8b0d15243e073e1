#include "console/memory_backend.h"

namespace console {

void MemoryBackend::type(std::string_view keys) {
  for (char c : keys) keys_.push_back(std::string(1, c));
}

void MemoryBackend::press(std::string key) { keys_.push_back(std::move(key)); }

void MemoryBackend::press_extended(int scan_code) {
  std::string key(1, '\0');
  key += static_cast<char>(scan_code);
  keys_.push_back(key);
}

void MemoryBackend::present(Screen& screen) {
  ++presents_;
  screen.mark_presented();
}

std::optional<std::string> MemoryBackend::read_key(int) {
  if (keys_.empty()) throw InputEnded{};
  std::string key = keys_.front();
  keys_.pop_front();
  ++taken_;
  return key;
}

}  // namespace console

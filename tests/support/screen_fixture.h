// A screen under test: the in-memory console, the program's state around it
// with the file names, the month names and a fixed system date, and readers
// for what the screen shows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "console/memory_backend.h"
#include "widgets/program.h"

namespace support {

// An in-memory backend that also keeps the screen as it stood at the last
// present: what the user saw while the program waited for the last key. A
// test that must know what was shown before some work began watches every
// present.
class SeenBackend : public console::MemoryBackend {
 public:
  void present(console::Screen& screen) override {
    last_seen_ = screen;
    if (on_present) on_present(screen);
    MemoryBackend::present(screen);
  }
  const console::Screen& last_seen() const { return last_seen_; }
  std::function<void(const console::Screen&)> on_present;

 private:
  console::Screen last_seen_;
};

struct ScreenFixture {
  // Today is `date` ("MM-DD-YYYY"), at start-up and for every report.
  explicit ScreenFixture(const std::string& date = "03-05-2026");

  std::string date;
  SeenBackend backend;
  console::Console con{backend};
  widgets::Program p;

  const console::Screen& screen() const { return con.screen(); }
  const console::Cell& at(int row, int col) const { return con.screen().cell(row, col); }
  // The characters of columns from-to of a row.
  std::string text(int row, int from, int to) const;
  // Row 24 without the blanks around its text.
  std::string status() const;
  // Where the field editor's cursor mark stood while the program waited for
  // the last key; {0, 0} when no mark was shown.
  std::pair<int, int> typing_at() const;

  // Runs one screen on the keys queued so far: the screen it leaves to, or
  // nullopt when the keys ran out first (the screen waits for more).
  template <typename ScreenFn>
  std::optional<widgets::ScreenId> run(ScreenFn screen_fn) {
    try {
      return screen_fn(p);
    } catch (const console::InputEnded&) {
      return std::nullopt;
    }
  }
  // Queues `keys`, one key a character, then runs the screen.
  template <typename ScreenFn>
  std::optional<widgets::ScreenId> run(ScreenFn screen_fn, const std::string& keys) {
    backend.type(keys);
    return run(screen_fn);
  }
};

}  // namespace support

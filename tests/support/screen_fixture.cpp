/*
 * Sets up the in-memory program for a screen test and reads back what it shows, with rows and
 * columns counted from 1.
 */
#include "support/screen_fixture.h"

#include "model/dates.h"

namespace support {

// The callback reads date at each call, while p.dates is given it just once, here.
ScreenFixture::ScreenFixture(const std::string& today)
    : date(today), p(con, [this] { return date; }) {
  p.schedule_file = widgets::kScheduleFileName;
  model::fill_month_names(p.dates);
  model::set_today(p.dates, date);
}

std::string ScreenFixture::text(int row, int from, int to) const {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(at(row, c).ch);
  return s;
}

std::string ScreenFixture::status() const {
  const std::string t = text(24, 1, console::kCols);
  const size_t first = t.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return t.substr(first, t.find_last_not_of(' ') - first + 1);
}

// Searches the last presented screen, not the current one, which may have been redrawn since.
std::pair<int, int> ScreenFixture::typing_at() const {
  constexpr unsigned char kMark = 219;  // █
  for (int r = 1; r <= console::kRows; ++r)
    for (int c = 1; c <= console::kCols; ++c)
      if (backend.last_seen().cell(r, c).ch == kMark) return {r, c};
  return {0, 0};
}

}  // namespace support

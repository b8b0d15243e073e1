/*
 * Turns a screen into text and checks that text against a stored copy. picture() goes over the
 * cells once for the characters and again for the colours, and expect_golden() either writes the
 * result to the golden directory or compares it with the file there. row_text() leaves out the
 * UTF-8 step and gives the raw bytes of one row.
 */
#include "support/picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "charset/cp437.h"

namespace support {
namespace {

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string row_number(int row) {
  char text[8];
  std::snprintf(text, sizeof text, "%2d|", row);
  return text;
}

}  // namespace

std::string picture(const console::Screen& screen) {
  std::string out;
  for (int r = 1; r <= console::kRows; ++r) {
    out += row_number(r);
    for (int c = 1; c <= console::kCols; ++c) out += cp437::to_utf8(screen.cell(r, c).ch);
    out += "|\n";
  }
  // A pair's place in this list picks its letter, so the map is built apart and added only after
  // the list is complete.
  std::vector<std::pair<int, int>> pairs;
  std::string map;
  for (int r = 1; r <= console::kRows; ++r) {
    map += row_number(r);
    for (int c = 1; c <= console::kCols; ++c) {
      const std::pair<int, int> pair{screen.cell(r, c).fg, screen.cell(r, c).bg};
      size_t i = 0;
      while (i < pairs.size() && pairs[i] != pair) ++i;
      if (i == pairs.size()) pairs.push_back(pair);
      // The closing zero byte is not counted, which leaves 62 letters; a 63rd pair and those after
      // it show as '?'.
      map += i < sizeof kLetters - 1 ? kLetters[i] : '?';
    }
    map += "|\n";
  }
  out += "colours:\n";
  for (size_t i = 0; i < pairs.size(); ++i) {
    out += i < sizeof kLetters - 1 ? kLetters[i] : '?';
    out += " " + std::to_string(pairs[i].first) + " on " + std::to_string(pairs[i].second) + "\n";
  }
  out += map;
  out += "cursor " + std::to_string(screen.cursor_row()) + "," +
         std::to_string(screen.cursor_col()) + (screen.cursor_visible() ? " shown" : " hidden") +
         ", colour " + std::to_string(screen.fg()) + " on " + std::to_string(screen.bg()) + "\n";
  return out;
}

void expect_golden(const console::Screen& screen, const std::string& name) {
  const std::string path = std::string(REEL_GOLDEN_DIR) + "/" + name + ".txt";
  const std::string got = picture(screen);
  const char* update = std::getenv("REEL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << got;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_TRUE(in) << "no golden picture " << name << ".txt; this screen looks so:\n" << got;
  std::ostringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got, want.str()) << "the screen differs from the golden picture " << name << ".txt";
}

std::string row_text(const console::Screen& screen, int row) {
  std::string text;
  for (int c = 1; c <= console::kCols; ++c) text += static_cast<char>(screen.cell(row, c).ch);
  // On a blank row the search gives npos, and npos + 1 wraps to 0: the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace support

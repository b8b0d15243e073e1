/*
 * Checks the in-memory text screen and the code page 437 tables. The screen tests write text, then
 * read back cells, the cursor and the marks kept since the last present. The character tests go
 * from code to Unicode and back, and look at the UTF-8 bytes.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include "charset/cp437.h"

namespace console {
namespace {

// Screen columns count from 1 but the string from 0, so column 78 is at index 77.
std::string row_text(const Screen& s, int row) {
  std::string out;
  for (int c = 1; c <= kCols; ++c) out += static_cast<char>(s.cell(row, c).ch);
  return out;
}

TEST(Screen, WriteWrapsPastColumn80AndLineEndScrollsRows1To24Only) {
  Screen s;
  s.set_colour(7, 0);
  s.clear();
  s.cursor_to(25, 1);
  // Row 25 is filled first to show that the scrolls below leave it alone.
  s.write("bottom");
  s.cursor_to(1, 1);
  s.write("first");
  s.cursor_to(24, 78);
  s.write("abcd");  // c fills column 80, d wraps to a new row 24 after a scroll
  EXPECT_EQ(s.cursor_row(), 24);
  EXPECT_EQ(s.cursor_col(), 2);
  EXPECT_EQ(row_text(s, 23).substr(77), "abc");
  EXPECT_EQ(row_text(s, 24)[0], 'd');
  EXPECT_EQ(row_text(s, 25).substr(0, 6), "bottom");
  EXPECT_EQ(s.scrolls_since_present(), 1);
  EXPECT_NE(row_text(s, 1).substr(0, 5), "first");  // row 1 scrolled away

  // The e lands beside the d, and the line end then scrolls once more: "de" moves up to row 23 and
  // row 24 is left blank.
  s.write_line("e");
  EXPECT_EQ(s.cursor_row(), 24);
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_EQ(row_text(s, 24), std::string(80, ' '));
  EXPECT_EQ(row_text(s, 23)[0], 'd');
  EXPECT_EQ(row_text(s, 25).substr(0, 6), "bottom");
}

TEST(Screen, ClearUsesCurrentColoursAndHomesCursor) {
  Screen s;
  s.set_colour(15, 4);
  s.write("x");
  s.set_colour(1, 0);
  s.clear();
  // The blank carries the colours set last, 1 on 0, not the 15 on 4 that x was written with.
  EXPECT_EQ(s.cell(1, 1), (Cell{' ', 1, 0}));
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_TRUE(s.cleared_since_present());
  s.mark_presented();
  EXPECT_FALSE(s.cleared_since_present());
}

TEST(Cp437, GlyphsOfControlCodesAndHighHalf) {
  struct Case {
    uint8_t code;
    char32_t unicode;
  };
  const Case cases[] = {{1, U'\u263A'},   {7, U'\u2022'},   {26, U'\u2192'},  {27, U'\u2190'},
                        {127, U'\u2302'}, {128, U'\u00C7'}, {176, U'\u2591'}, {205, U'\u2550'},
                        {213, U'\u2552'}, {219, U'\u2588'}, {250, U'\u00B7'}, {175, U'\u00BB'},
                        {254, U'\u25A0'}, {255, U'\u00A0'}, {'A', U'A'}};
  for (const Case& c : cases) {
    EXPECT_EQ(cp437::to_unicode(c.code), c.unicode) << int(c.code);
    // The way back must give the same code, so no two of these codes may share a character.
    EXPECT_EQ(cp437::from_unicode(c.unicode), c.code) << int(c.code);
  }
  // No glyph is sent as a control character.
  for (int code = 0; code < 256; ++code) {
    auto utf8 = cp437::to_utf8(static_cast<uint8_t>(code));
    ASSERT_FALSE(utf8.empty());
    for (unsigned char b : utf8) EXPECT_FALSE(b < 0x20 || b == 0x7F) << code;
  }
  // D5 and CD are the codes 213 and 205 from the table above.
  EXPECT_EQ(cp437::text_to_utf8("\xD5\xCD"), "\u2552\u2550");
  // A character outside the code page gives no value rather than a substitute.
  EXPECT_FALSE(cp437::from_unicode(U'\u4E2D').has_value());
}

}  // namespace
}  // namespace console

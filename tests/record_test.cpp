/*
 * Checks the fixed-column record line in both directions: compose builds it from values, cut
 * slices it back into text fields, and numeric_value and date_key read a number or the date from
 * such text. The reading side is expected to accept short or hand-edited lines without complaint,
 * giving empty fields or 0.
 */
#include "model/record.h"

#include <gtest/gtest.h>

namespace model {
namespace {

// Month, day and minutes are padded with zeros, the start hour with a blank on the left, the
// channel with blanks on the right; the title keeps its own trailing blanks.
TEST(Record, ComposePadsEachField) {
  struct Case {
    RecordValues v;
    std::string line;
  };
  const std::string title32 = "A title of exactly 32 characters";
  const Case cases[] = {
      {{6, 5, 8, 30, "pm", 1, 59, "HBO", "Sample Title"}, "0605 830pm159HBOSample Title"},
      {{1, 1, 9, 5, "am", 2, 5, "4", "T"}, "0101 905am2054  T"},  // 17 characters
      {{12, 31, 10, 5, "am", 0, 45, "25", "T"}, "12311005am04525 T"},
      {{3, 9, 12, 0, "pm", 9, 0, "ABC", "x"}, "03091200pm900ABCx"},
      {{7, 4, 1, 59, "am", 0, 1, "HB", title32}, "0704 159am001HB " + title32},  // 48
      {{7, 4, 1, 59, "am", 0, 1, "HB", "ends in blanks  "}, "0704 159am001HB ends in blanks  "},
  };
  for (const Case& c : cases) EXPECT_EQ(compose(c.v), c.line);
  // These sizes pick rows by index, so reordering the table breaks them. Row 0 is 16 columns plus
  // a 12-character title, 28.
  EXPECT_EQ(compose(cases[0].v).size(), 28u);
  EXPECT_EQ(compose(cases[1].v).size(), 17u);
  EXPECT_EQ(compose(cases[4].v).size(), 48u);
}

// Fields keep their padding (" 8", "4  "), and a line ending inside a field yields the part
// present: "060" gives day "0".
TEST(Record, CutTakesFieldsByColumn) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;  // month ... title
  };
  const Case cases[] = {
      {"0605 830pm159HBOSample Title",
       {"06", "05", " 8", "30", "pm", "1", "59", "HBO", "Sample Title"}},
      {"0101 905am2054  T", {"01", "01", " 9", "05", "am", "2", "05", "4  ", "T"}},
      {"0605 830pm159HBO", {"06", "05", " 8", "30", "pm", "1", "59", "HBO", ""}},  // no title
      {"0605 8", {"06", "05", " 8", "", "", "", "", "", ""}},
      {"060", {"06", "0", "", "", "", "", "", "", ""}},
      {"", {"", "", "", "", "", "", "", "", ""}},
      // Edited by hand: taken as it stands.
      {"Dinner with friends at eight",
       {"Di", "nn", "er", " w", "it", "h", " f", "rie", "nds at eight"}},
  };
  for (const Case& c : cases) {
    RecordFields f = cut(c.line);
    std::vector<std::string> got = {
        std::string(f.month),          std::string(f.day),     std::string(f.start_hour),
        std::string(f.start_minutes),  std::string(f.half),    std::string(f.length_hours),
        std::string(f.length_minutes), std::string(f.channel), std::string(f.title)};
    EXPECT_EQ(got, c.fields) << "[" << c.line << "]";
  }
}

// Leading blanks are skipped but a tab is not, so "\t5" is 0; reading stops at the first
// non-digit, so "1 2" is 1.
TEST(Record, NumericValueIsTheLeadingNumber) {
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {{"06", 6}, {" 8", 8}, {"12", 12}, {"  7x", 7}, {"", 0},    {"  ", 0},
                        {"pm", 0}, {"x9", 0}, {"0", 0},   {"4  ", 4},  {"1 2", 1}, {"\t5", 0}};
  for (const Case& c : cases) EXPECT_EQ(numeric_value(c.text), c.value) << "[" << c.text << "]";
}

// With the month first, comparing keys as text follows the calendar within a year: "0605" sorts
// before "1231".
TEST(Record, DateKeyIsTheFirstFourColumns) {
  EXPECT_EQ(date_key("0605 830pm159HBOSample Title"), "0605");
  EXPECT_EQ(date_key("1231"), "1231");
  EXPECT_EQ(date_key("06"), "06");
  EXPECT_EQ(date_key(""), "");
}

}  // namespace
}  // namespace model

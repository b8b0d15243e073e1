/*
 * Pins down what check_line and check_date_time report for fixed-width schedule lines. Whole-line
 * checks are compared as rendered text, so the wording, the 1-based column numbers and the order
 * of the messages are all part of what is tested. The date-and-time check is tested through its
 * return value and the problem list it fills.
 */
#include "model/record_check.h"

#include <gtest/gtest.h>

namespace model {
namespace {

// Starts from an empty list on each call, so one line's problems cannot leak into the next, and
// keeps the order in which check_line reported them.
std::vector<std::string> problems_of(std::string_view line) {
  std::vector<LineProblem> found;
  check_line(line, found);
  std::vector<std::string> texts;
  for (const LineProblem& p : found) texts.push_back(p.describe());
  return texts;
}

using Texts = std::vector<std::string>;

TEST(RecordCheck, LinesTheFormWritesPass) {
  // These sit on the limits: "0101 905am2054  T" has the minimum 17 characters, the last line has
  // 16 + 32 = 48, the maximum. "0229" passes because a line carries no year to rule out a leap
  // day.
  for (std::string_view line :
       {"0605 830pm159HBOSample Title", "0101 905am2054  T", "12311005am04525 T",
        "03091200pm900ABCx", "0229 130am001Z  leap day",
        "0704 159am001HB A title of exactly 32 characters"}) {
    EXPECT_EQ(problems_of(line), Texts{}) << line;
  }
}

TEST(RecordCheck, EachProblemIsNamedWithItsField) {
  struct Case {
    std::string line;
    // Compared as a whole list: an extra, missing or reordered message fails the case.
    Texts problems;
  };
  // Columns count from 1: in "0605 830pm159HBOTab\there" the title starts at column 17, so the tab
  // is at column 20. A field that is partly there is judged as malformed, not missing: "1" gives a
  // month of "1". An absent title gets no message beyond the short-line one. The check that a day
  // exists in its month adds nothing once month or day is out of range, as "1399" shows.
  const Case cases[] = {
      {"", {"line: empty"}},
      {"0605 830pm159HBO", {"line: 16 characters, shorter than 17"}},
      {"0605 830pm159HBOA title that is far too long to fit in 48",
       {"line: 57 characters, longer than 48"}},
      {"1305 830pm159HBOT", {"month: \"13\" is outside 1-12"}},
      {"0005 830pm159HBOT", {"month: \"00\" is outside 1-12"}},
      {" 605 830pm159HBOT", {"month: \" 6\" is not two digits"}},
      {"0632 830pm159HBOT", {"day: \"32\" is outside 1-31"}},
      {"06x5 830pm159HBOT", {"day: \"x5\" is not two digits"}},
      {"0431 830pm159HBOT", {"date: 31 April does not exist"}},
      {"0230 830pm159HBOT", {"date: 30 February does not exist"}},
      {"06051300pm159HBOT", {"start hour: \"13\" is outside 1-12"}},
      {"0605 030pm159HBOT", {"start hour: \" 0\" is outside 1-12"}},
      {"06050830pm159HBOT", {"start hour: \"08\" has a leading zero (the form writes a blank)"}},
      {"0605x830pm159HBOT", {"start hour: \"x8\" is not a number"}},
      {"0605 860pm159HBOT", {"start minutes: \"60\" is outside 0-59"}},
      {"0605 8 3pm159HBOT", {"start minutes: \" 3\" is not two digits"}},
      {"0605 830PM159HBOT", {"half of day: \"PM\" is not am or pm"}},
      {"0605 830xm159HBOT", {"half of day: \"xm\" is not am or pm"}},
      {"0605 830pmx59HBOT", {"length hours: \"x\" is not a digit"}},
      {"0605 830pm160HBOT", {"length minutes: \"60\" is outside 0-59"}},
      {"0605 830pm1 5HBOT", {"length minutes: \" 5\" is not two digits"}},
      {"0605 830pm000HBOT", {"playing time: 0:00 (the form refuses a showing of no length)"}},
      {"0605 830pm159   T", {"channel: empty"}},
      {"0605 830pm159hboT", {"channel: \"hbo\" has lower-case letters (the form stores capitals)"}},
      {"0605 830pm159HBO ", {"title: all blanks (the exports leave the line out)"}},
      {"0605 830pm159HBO    \xff",
       {"title: all blanks (the exports leave the line out)",
        "title: byte 0xFF at column 21 is outside 32-126"}},
      {"0605 830pm159HBOTab\there", {"title: byte 0x09 at column 20 is outside 32-126"}},
      {"0605 830pm159HBOT\x7f\xe9\x01",
       {"title: byte 0x7F at column 18 is outside 32-126 (and 2 more)"}},
      {"0605 830pm159H\x1bOT", {"channel: byte 0x1B at column 15 is outside 32-126"}},
      {"0605 830pm159HBOT\r", {"title: byte 0x0D at column 18 is outside 32-126"}},
      // A short line: the fields it has are checked, the first one missing is named.
      {"0605 830pm1",
       {"line: 11 characters, shorter than 17",
        "length minutes: missing (the line ends before column 12)"}},
      {"0605 830pm159",
       {"line: 13 characters, shorter than 17",
        "channel: missing (the line ends before column 14)"}},
      {"06",
       {"line: 2 characters, shorter than 17", "day: missing (the line ends before column 3)"}},
      {"1",
       {"line: 1 characters, shorter than 17", "month: \"1\" is not two digits",
        "day: missing (the line ends before column 3)"}},
      // Several problems of one line, in column order.
      {"1399 830am000hbo",
       {"line: 16 characters, shorter than 17", "month: \"13\" is outside 1-12",
        "day: \"99\" is outside 1-31",
        "playing time: 0:00 (the form refuses a showing of no length)",
        "channel: \"hbo\" has lower-case letters (the form stores capitals)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(problems_of(c.line), c.problems) << c.line;
}

// The first two calls pass with a lower-case channel and with no channel at all.
TEST(RecordCheck, DateAndTimeChecksLeaveChannelAndTitleAlone) {
  std::vector<LineProblem> found;
  EXPECT_TRUE(check_date_time("0605 830pm159hbo", found));
  EXPECT_TRUE(check_date_time("0605 830pm159", found));
  // Length minutes start at column 12 and this line ends at 11.
  EXPECT_FALSE(check_date_time("0605 830pm1", found));
  // All three calls share one list, so a size of 1 also proves that the passing calls added
  // nothing and that no short-line problem was reported. ASSERT stops here before found[0] could
  // read an empty vector.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].field, "length minutes");
}

}  // namespace
}  // namespace model

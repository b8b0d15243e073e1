/*
 * Checks how colour_depth picks a depth from the terminal's name and the colorterm value, and how
 * within_depth brings a colour down to that depth. An unknown or unset terminal counts as 256
 * colours, and a colorterm of "truecolor" or "24bit" outranks the terminal's entry.
 */
#include "console/colour_depth.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(ColourDepth, FromTheTerminfoEntryAndColorterm) {
  struct Case {
    const char* term;
    const char* colorterm;
    int depth;
  };
  const Case cases[] = {
      {"xterm-256color", nullptr, k256Colours}, {"linux", nullptr, kSixteenColours},
      {"xterm", nullptr, kSixteenColours},      {"xterm", "truecolor", kTrueColour},
      {"linux", "24bit", kTrueColour},          {"no-such-terminal-here", nullptr, k256Colours},
      {nullptr, nullptr, k256Colours},
  };
  for (const Case& c : cases)
    EXPECT_EQ(colour_depth(c.term, c.colorterm), c.depth) << (c.term ? c.term : "unset");
}

TEST(ColourDepth, AColourBeyondTheDepthIsTheNearestWithinIt) {
  const TermColour orange = TermColour::rgb(255, 135, 0);
  EXPECT_EQ(within_depth(orange, kTrueColour), orange);
  // In the 256-colour cube 255, 135 and 0 are levels 5, 2 and 0: 16 + 36*5 + 6*2 + 0 = 208.
  EXPECT_EQ(within_depth(orange, k256Colours), TermColour::indexed(208));
  EXPECT_EQ(within_depth(orange, kSixteenColours), TermColour::indexed(3));
  EXPECT_EQ(within_depth(TermColour::indexed(208), kSixteenColours), TermColour::indexed(3));
  // Index 244 is the grey 8 + 10*12 = 128, which lands on dark grey.
  EXPECT_EQ(within_depth(TermColour::indexed(244), kSixteenColours), TermColour::indexed(8));
  EXPECT_EQ(within_depth(TermColour::rgb(0, 0, 0), kSixteenColours), TermColour::indexed(0));
  // What every depth has stays as it is.
  EXPECT_EQ(within_depth(TermColour::indexed(12), kSixteenColours), TermColour::indexed(12));
  EXPECT_EQ(within_depth(TermColour{}, kSixteenColours), TermColour{});
}

}  // namespace
}  // namespace console

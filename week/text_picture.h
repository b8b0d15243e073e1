// The week as lines of text for a terminal or a file: a heading, each day's
// lanes of bars above its time axis, the titles that could not be written
// whole, and the plan's summary.
//
// A bar is "[Title══]" ("[Title==]" in another codeset), "[Title──]"
// ("[Title--]") for a showing the plan leaves out, "<" or ">" at an end the
// band cuts off. Under each day the axis: "└" ("+") at its start, the hours,
// "┴" ("+") for an hour without its number, and "█" ("#") under the minutes
// when more showings run than there are recorders. In colour each channel
// has its own colour (a bar the plan leaves out only in its letters), the
// crowded minutes the program's red.
#pragma once

#include <string>

#include "week/week.h"

namespace charset {
class TerminalCharset;
}

namespace week {

struct TextStyle {
  int width = 80;       // at least 80
  bool colour = false;  // SGR colours (only ever for a colour terminal)
  // The codeset the lines are for: box drawing and the titles' glyphs in
  // UTF-8; in any other codeset ASCII for our own marks and each title byte
  // as the codeset has it, '?' where it has none.
  const charset::TerminalCharset* charset = nullptr;  // nullptr: UTF-8
};

// The picture, each line ended by LF.
std::string text_picture(const Week& week, const TextStyle& style);

}  // namespace week

// How many colours the terminal shows, and a command's colour brought within
// them. A command the program hosts is told its terminal is xterm-256color
// and may choose any of 256 colours or a 24-bit one; a terminal with fewer
// (the Linux console has 16) gets the nearest it has.
#pragma once

#include "console/hosted_cell.h"

namespace console {

inline constexpr int kSixteenColours = 16;
inline constexpr int k256Colours = 256;
inline constexpr int kTrueColour = 1 << 24;

// From TERM's terminfo entry (its `colors`) and COLORTERM ("truecolor" or
// "24bit"): 16, 256 or kTrueColour. A terminal terminfo does not know, and
// an unset TERM, count as 256; fewer than 16 count as 16, the sixteen PC
// colours the program draws its own screens in.
int colour_depth(const char* term, const char* colorterm);

// The colour itself where the depth has it, else the nearest one it has:
// a 24-bit colour in the 256-colour palette, a palette colour beyond the
// first sixteen among those.
TermColour within_depth(const TermColour& colour, int depth);

}  // namespace console

// The week as an SVG image (SVG 1.1, written here), sized for A4 landscape:
// the same bands, lanes, bars, crowded stretches and legend as the text
// picture, the titles as real text (UTF-8) in their bars where they fit, each
// bar's whole title and times in its <title> for a viewer's tooltip.
#pragma once

#include <string>

#include "week/week.h"

namespace week {

std::string svg_picture(const Week& week);

}  // namespace week

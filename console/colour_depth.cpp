/*
 * Reads the terminal's colour count and maps a colour the terminal lacks to the palette entry
 * nearest in RGB. colour_depth gives the depth that within_depth takes; within_depth turns palette
 * indexes into RGB through rgb_of and searches the allowed range with nearest.
 */
#include "console/colour_depth.h"

#include <cstring>
#include <curses.h>
#include <term.h>

namespace console {
namespace {

struct Rgb {
  int r, g, b;
};

// xterm's sixteen, the usual reference.
constexpr Rgb kSixteen[16] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                              {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                              {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                              {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

Rgb rgb_of(int index) {
  if (index < 16) return kSixteen[index];
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  const int i = index - 16;
  // The cube counts in base 6, red first: index 208 gives i = 192, digits 5, 2, 0, so 255, 135, 0.
  return {kCubeLevels[i / 36], kCubeLevels[(i / 6) % 6], kCubeLevels[i % 6]};
}

int distance(const Rgb& a, const Rgb& b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// The comparison is strict, so of equally near entries the lowest index wins. Squared distances
// suffice, as they are only compared.
int nearest(const Rgb& want, int first, int last) {
  int best = first;
  for (int i = first; i <= last; ++i)
    if (distance(rgb_of(i), want) < distance(rgb_of(best), want)) best = i;
  return best;
}

}  // namespace

int colour_depth(const char* term, const char* colorterm) {
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return kTrueColour;
  if (term == nullptr || *term == '\0') return k256Colours;
  TERMINAL* previous = cur_term;
  int status = 0;
  // -1: no descriptor to take a size from; the entry alone is read.
  if (setupterm(term, -1, &status) != OK) return k256Colours;
  const int colours = tigetnum("colors");
  // setupterm has made its entry the current one; it is freed and the previous one put back, so
  // other terminfo users in the process keep theirs.
  del_curterm(cur_term);
  set_curterm(previous);
  if (colours >= kTrueColour) return kTrueColour;
  // An entry without `colors` gives a negative number and so ends as sixteen, as does one with 88.
  return colours >= k256Colours ? k256Colours : kSixteenColours;
}

TermColour within_depth(const TermColour& colour, int depth) {
  if (colour.kind == TermColour::Kind::kRgb && depth < kTrueColour) {
    const Rgb want{colour.red, colour.green, colour.blue};
    return TermColour::indexed(depth >= k256Colours ? nearest(want, 16, 255)
                                                    : nearest(want, 0, 15));
  }
  if (colour.kind == TermColour::Kind::kIndexed && colour.index >= 16 && depth < k256Colours)
    return TermColour::indexed(nearest(rgb_of(colour.index), 0, 15));
  return colour;
}

}  // namespace console

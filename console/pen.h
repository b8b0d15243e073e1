// The pen of a terminal: the colours and attributes it draws the next
// characters in (its SGR state), as the presenter last set them, and the
// shortest SGR sequence from there to another pen.
#pragma once

#include <cstdint>
#include <string>

#include "console/hosted_cell.h"

namespace console {

// SGR numbers of the PC colours (PC numbers swap red and blue against ANSI).
int sgr_foreground(int pc_colour);  // 30-37, 90-97
int sgr_background(int pc_colour);  // 40-47
// The ANSI colour index of a PC colour: 0-7, and 8-15 for the bright ones.
int ansi_index(int pc_colour);
// Appends the SGR sequence that turns every attribute off and sets the PC
// colours fg and bg.
void reset_to_pc_colours(int fg, int bg, std::string& out);

struct Pen {
  TermColour fg;
  TermColour bg;
  uint8_t attrs = 0;  // attr:: bits
  bool operator==(const Pen&) const = default;
};

class TerminalPen {
 public:
  // Nothing is known of the colours; the attributes are taken to be off (as
  // after the start and the restore).
  void forget();
  // Known colours and attributes, as after a sequence that set them all.
  void know(const Pen& pen);

  // Whether the terminal draws in want already; with fg_matters false (a
  // blank without underline, reverse or strike) any known foreground fits.
  bool fits(const Pen& want, bool fg_matters) const;
  // Appends the SGR sequence that makes want the pen, if it is not: the
  // changed parts alone, or a reset and the parts that differ from the
  // defaults where that is shorter. An unneeded foreground is sent only when
  // none is known.
  void set(const Pen& want, bool fg_matters, std::string& out);
  // Attributes that a glyph's own sequence has turned off.
  void turned_off(uint8_t attrs) { pen_.attrs = static_cast<uint8_t>(pen_.attrs & ~attrs); }

  const Pen& pen() const { return pen_; }
  bool fg_known() const { return fg_known_; }
  bool bg_known() const { return bg_known_; }

 private:
  Pen pen_;
  bool fg_known_ = false;
  bool bg_known_ = false;
};

}  // namespace console

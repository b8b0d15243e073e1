/*
 * Builds the SGR sequences that colour a terminal's text and remembers the state they leave
 * behind. TerminalPen::set compares the wanted pen with that state, writes the difference or a
 * reset, whichever is shorter, and records the result for the next call. The record stays true
 * only if sequences written by other code are reported through know, forget or turned_off.
 */
#include "console/pen.h"

#include <algorithm>

#include "console/escapes.h"

namespace console {
namespace {

// Swaps bits 0 and 2 of a colour number, so PC 1 (blue) becomes ANSI 4 and PC 4 becomes 1.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The SGR numbers that turn each attribute on and off, in the order of
// their bits.
constexpr struct {
  uint8_t bit;
  const char* on;
  const char* off;
} kAttributes[] = {
    {attr::kBold, "1", "22"},  {attr::kUnderline, "4", "24"}, {attr::kItalic, "3", "23"},
    {attr::kBlink, "5", "25"}, {attr::kReverse, "7", "27"},   {attr::kStrike, "9", "29"},
};

void add(std::string& params, const std::string& p) {
  if (!params.empty()) params += ';';
  params += p;
}

std::string colour_params(const TermColour& c, bool fg) {
  switch (c.kind) {
    case TermColour::Kind::kDefault: return fg ? "39" : "49";
    case TermColour::Kind::kIndexed:
      if (c.index < 8) return std::to_string((fg ? 30 : 40) + c.index);
      if (c.index < 16) return std::to_string((fg ? 90 : 100) + c.index - 8);
      return std::string(fg ? "38;5;" : "48;5;") + std::to_string(c.index);
    case TermColour::Kind::kRgb:
      return std::string(fg ? "38;2;" : "48;2;") + std::to_string(c.red) + ";" +
             std::to_string(c.green) + ";" + std::to_string(c.blue);
  }
  return {};
}

void add_attributes(std::string& params, uint8_t bits, bool on) {
  for (const auto& a : kAttributes)
    if (bits & a.bit) add(params, on ? a.on : a.off);
}

}  // namespace

int ansi_index(int pc) {
  pc = std::clamp(pc, 0, 15);
  return pc < 8 ? kAnsi[pc] : 8 + kAnsi[pc - 8];
}

int sgr_foreground(int pc) {
  const int i = ansi_index(pc);
  return i < 8 ? 30 + i : 90 + i - 8;
}

// Numbers above 7 are clamped, not masked: 12 gives 47, not 44.
int sgr_background(int pc) { return 40 + kAnsi[std::clamp(pc, 0, 7)]; }

void reset_to_pc_colours(int fg, int bg, std::string& out) {
  out += esc::kCsi;
  out += "0;" + std::to_string(sgr_foreground(fg)) + ";" + std::to_string(sgr_background(bg));
  out += esc::kGraphicsFinal;
}

void TerminalPen::forget() {
  pen_ = Pen{};
  fg_known_ = bg_known_ = false;
}

void TerminalPen::know(const Pen& pen) {
  pen_ = pen;
  fg_known_ = bg_known_ = true;
}

bool TerminalPen::fits(const Pen& want, bool fg_matters) const {
  return bg_known_ && pen_.bg == want.bg && pen_.attrs == want.attrs &&
         (!fg_matters || (fg_known_ && pen_.fg == want.fg));
}

void TerminalPen::set(const Pen& want, bool fg_matters, std::string& out) {
  // Past this return the background, the attributes or a needed foreground differ, so changes gets
  // a parameter; an SGR sequence without one would act as a reset.
  if (fits(want, fg_matters)) return;
  const bool fg = fg_matters ? !(fg_known_ && pen_.fg == want.fg) : !fg_known_;
  const bool bg = !(bg_known_ && pen_.bg == want.bg);
  const uint8_t off = static_cast<uint8_t>(pen_.attrs & ~want.attrs);
  const uint8_t on = static_cast<uint8_t>(want.attrs & ~pen_.attrs);

  std::string changes;
  add_attributes(changes, off, false);
  add_attributes(changes, on, true);
  if (fg) add(changes, colour_params(want.fg, true));
  if (bg) add(changes, colour_params(want.bg, false));

  // From a reset: the attributes wanted and the colours that are not the
  // defaults.
  std::string reset;
  bool reset_shorter = false;
  const bool fg_after_reset = fg_matters && want.fg.kind != TermColour::Kind::kDefault;
  if (off != 0) {
    reset = "0";
    add_attributes(reset, want.attrs, true);
    if (fg_after_reset) add(reset, colour_params(want.fg, true));
    if (want.bg.kind != TermColour::Kind::kDefault) add(reset, colour_params(want.bg, false));
    // With bold, underline and italic to drop and colours 7 on 0 kept, "0;37;40" (7 bytes) beats
    // "22;24;23" (8); with only bold and underline, "22;24" (5) wins. A tie keeps the changes.
    reset_shorter = reset.size() < changes.size();
  }

  out += esc::kCsi;
  out += reset_shorter ? reset : changes;
  out += esc::kGraphicsFinal;
  if (reset_shorter) {
    pen_.attrs = want.attrs;
    // The reset has put the default foreground in force. Recording a blank's unsent colour instead
    // would make the next glyph in that colour skip sending it.
    pen_.fg = fg_after_reset ? want.fg : TermColour{};
    pen_.bg = want.bg;
    fg_known_ = bg_known_ = true;
    return;
  }
  pen_.attrs = want.attrs;
  if (fg) {
    pen_.fg = want.fg;
    fg_known_ = true;
  }
  if (bg) {
    pen_.bg = want.bg;
    bg_known_ = true;
  }
}

}  // namespace console

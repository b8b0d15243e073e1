// A cell written by a command the program hosts on its console: any Unicode
// character, in the colours and attributes a terminal program may set. The
// program's own cells are code page characters in the sixteen PC colours
// (console/screen.h); these stand beside them in the same screen.
#pragma once

#include <array>
#include <cstdint>

namespace console {

// A colour as a terminal program sets it.
struct TermColour {
  enum class Kind : uint8_t {
    kDefault,  // the terminal's own foreground or background
    kIndexed,  // 0-7 the ANSI colours, 8-15 their bright forms, 16-255 the rest
    kRgb,
  };
  Kind kind = Kind::kDefault;
  uint8_t index = 0;
  uint8_t red = 0, green = 0, blue = 0;

  static constexpr TermColour indexed(int i) {
    return TermColour{Kind::kIndexed, static_cast<uint8_t>(i)};
  }
  static constexpr TermColour rgb(uint8_t r, uint8_t g, uint8_t b) {
    return TermColour{Kind::kRgb, 0, r, g, b};
  }
  bool operator==(const TermColour&) const = default;
};

// The attributes of a cell, as bits.
namespace attr {
inline constexpr uint8_t kBold = 1;
inline constexpr uint8_t kUnderline = 2;
inline constexpr uint8_t kItalic = 4;
inline constexpr uint8_t kBlink = 8;
inline constexpr uint8_t kReverse = 16;
inline constexpr uint8_t kStrike = 32;
}  // namespace attr

struct HostedCell {
  static constexpr int kMaxChars = 4;
  // The character followed by its combining marks; 0 ends them early. A
  // blank cell holds 0 or a space.
  std::array<char32_t, kMaxChars> chars{};
  // 1 for most characters; 2 for the left half of a wide one, 0 for its
  // right half.
  uint8_t width = 1;
  uint8_t attrs = 0;
  TermColour fg;
  TermColour bg;
  bool operator==(const HostedCell&) const = default;
};

}  // namespace console

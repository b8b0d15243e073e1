// The terminal control sequences the presenter sends (ECMA-48 and the xterm
// private modes), by name. Nothing else in the tree writes one, except the
// character-set switches that go with the glyphs (charset/terminal_charset).
#pragma once

#include <string_view>

namespace console::esc {

// Control Sequence Introducer; a sequence is CSI, its numbers and a final
// byte.
inline constexpr std::string_view kCsi = "\x1b[";
inline constexpr char kCursorPositionFinal = 'H';  // CSI row ; column H
inline constexpr char kCursorColumnFinal = 'G';    // CSI column G
inline constexpr char kGraphicsFinal = 'm';        // CSI n ; n m (SGR)

inline constexpr std::string_view kAttributesReset = "\x1b[0m";
inline constexpr std::string_view kClearScreen = "\x1b[2J";
inline constexpr std::string_view kClearLine = "\x1b[2K";
inline constexpr std::string_view kCursorHome = "\x1b[H";
// CSI top ; bottom r: rows top-bottom scroll; without numbers, all of them.
inline constexpr char kScrollRegionFinal = 'r';
inline constexpr std::string_view kScrollRegionReset = "\x1b[r";
// Reverse index: up a row, at the region's top the region scrolls down.
inline constexpr std::string_view kReverseIndex = "\x1bM";

inline constexpr std::string_view kCursorShow = "\x1b[?25h";
inline constexpr std::string_view kCursorHide = "\x1b[?25l";
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";
// The alternate screen, entered saving the cursor (1049) or without (1047).
inline constexpr std::string_view kAlternateScreenEnter = "\x1b[?1049h";
inline constexpr std::string_view kAlternateScreenLeave = "\x1b[?1049l";
inline constexpr std::string_view kAlternateScreenBack = "\x1b[?1047h";
inline constexpr std::string_view kBracketedPasteOff = "\x1b[?2004l";
inline constexpr std::string_view kBracketedPasteOn = "\x1b[?2004h";
inline constexpr std::string_view kCursorKeysNormal = "\x1b[?1l";
inline constexpr std::string_view kCursorKeysApplication = "\x1b[?1h";
inline constexpr std::string_view kKeypadNormal = "\x1b>";
inline constexpr std::string_view kKeypadApplication = "\x1b=";
// G0 back to ASCII (after the line-drawing set of a terminal not in UTF-8).
inline constexpr std::string_view kCharsetAscii = "\x1b(B";

inline constexpr char kBell = '\a';

}  // namespace console::esc

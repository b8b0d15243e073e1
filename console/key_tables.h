// The key tables of the decoder: which PC key each terminal sequence, Alt
// combination and keypad key stands for.
#pragma once

namespace console {

// The PC scan codes of Alt with a letter, a digit, "-" and "="; other
// printable characters with Alt have none and give scan::kUnknown.
int alt_scan_code(unsigned char byte);

// The keys ending in '~' (or rxvt's $ ^ @): ESC [ n ~.
int tilde_key(int n);

// The keys named by a final letter, in CSI and SS3 alike.
int letter_key(unsigned char final_byte);

// The character printed on a keypad key in application mode (ESC O and the
// final byte); -1 for a final byte that is no keypad key.
int keypad_character(unsigned char final_byte);

}  // namespace console

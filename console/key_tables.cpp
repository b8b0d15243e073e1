/*
 * Looks up the PC key for an Alt combination or a finished escape sequence, without keeping any
 * state. KeyDecoder passes tilde_key the first number of a sequence and letter_key its final byte;
 * an SS3 sequence without parameters tries keypad_character first. The scan code lookups answer
 * scan::kUnknown when nothing matches, so the decoder still has one key to emit.
 */
#include "console/key_tables.h"

#include "charset/ascii.h"
#include "console/key_codes.h"

namespace console {

int alt_scan_code(unsigned char byte) {
  // Indexed by letter from 'a', in either case: 'm' is index 12, which holds 50.
  static constexpr unsigned char kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                 31, 20, 22, 47, 17, 45, 21, 44};
  if (ascii::is_alpha(byte)) return kLetters[ascii::to_lower(byte) - 'a'];
  if (byte >= '1' && byte <= '9') return 120 + (byte - '1');
  if (byte == '0') return 129;
  if (byte == '-') return 130;
  if (byte == '=') return 131;
  return scan::kUnknown;
}

int tilde_key(int n) {
  // clang-format off
  switch (n) {
    case 1: case 7: return scan::kHome;
    case 2: return scan::kIns;
    case 3: return scan::kDel;
    case 4: case 8: return scan::kEnd;
    case 5: return scan::kPgUp;
    case 6: return scan::kPgDn;
    // The numbers skip 16, so F1-F5 and F6-F10 need separate runs: 15 gives 63, 17 gives 64.
    case 11: case 12: case 13: case 14: case 15: return scan::kF1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return scan::kF1 + 5 + (n - 17);
    case 23: return scan::kF11;
    case 24: return scan::kF12;
    // Also catches -1, the value of a missing number.
    default: return scan::kUnknown;
  }
  // clang-format on
}

int letter_key(unsigned char final_byte) {
  // clang-format off
  switch (final_byte) {
    case 'A': case 'a': return scan::kUp;
    case 'B': case 'b': return scan::kDown;
    case 'C': case 'c': return scan::kRight;
    case 'D': case 'd': return scan::kLeft;
    case 'H': return scan::kHome;
    case 'F': return scan::kEnd;
    case 'P': case 'Q': case 'R': case 'S': return scan::kF1 + (final_byte - 'P');
    default: return scan::kUnknown;
  }
  // clang-format on
}

// clang-format off
int keypad_character(unsigned char final_byte) {
  // Ordered by final byte from 'j': 'p' is index 6, the character '0'.
  static constexpr char kKeypad[] = "*+,-./0123456789";
  if (final_byte >= 'j' && final_byte <= 'y') return static_cast<unsigned char>(kKeypad[final_byte - 'j']);
  if (final_byte == 'M') return kEnter;
  if (final_byte == 'X') return '=';
  return -1;
}
// clang-format on

}  // namespace console

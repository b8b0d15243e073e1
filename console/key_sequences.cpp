// The escape sequences of the key decoder: CSI and SS3 read whole, then
// resolved to one key (or to none, for a report).
#include <cstddef>
#include <string>

#include "charset/ascii.h"
#include "console/key_decoder.h"
#include "console/key_tables.h"
#include "console/key_codes.h"

namespace console {
namespace {

// Longest run of parameter and intermediate bytes kept; a longer sequence is
// still read up to its final byte, but only as an unknown key.
constexpr std::size_t kMaxSequence = 32;

bool is_parameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

// The numeric parameters of a sequence: digits and ';' only, at most two
// numbers. An empty number is -1.
struct Numbers {
  bool plain = true;
  int count = 0;
  int value[2] = {-1, -1};
};

Numbers numbers(const std::string& seq) {
  Numbers n;
  if (seq.empty()) return n;
  n.count = 1;
  for (unsigned char c : seq) {
    if (ascii::is_digit(c)) {
      int& v = n.value[n.count - 1];
      if (v < 0) v = 0;
      if (v < 100000) v = v * 10 + (c - '0');
    } else if (c == ';') {
      if (n.count == 2) {
        n.plain = false;
        return n;
      }
      ++n.count;
    } else {
      n.plain = false;
      return n;
    }
  }
  return n;
}

bool digits_only(const std::string& seq) {
  if (seq.empty()) return false;
  for (unsigned char c : seq)
    if (!ascii::is_digit(c)) return false;
  return true;
}

}  // namespace

void KeyDecoder::sequence_byte(unsigned char byte) {
  if (state_ == State::kCsiLinux) {
    state_ = State::kGround;
    if (byte >= 'A' && byte <= 'E') {
      emit_extended(scan::kF1 + (byte - 'A'));
    } else if (is_final(byte) || is_parameter(byte) || is_intermediate(byte)) {
      emit_extended(scan::kUnknown);
    } else {
      emit_extended(scan::kUnknown);
      step(byte);
    }
    return;
  }

  if (is_parameter(byte) || is_intermediate(byte)) {
    // rxvt ends its shifted keys with '$' (ESC [ 2 $); in every other
    // sequence a terminal sends, '$' follows a ';'.
    if (byte == '$' && state_ == State::kCsi && !overflow_ && digits_only(seq_)) {
      state_ = State::kGround;
      finish_csi('~');
      return;
    }
    if (seq_.size() < kMaxSequence) {
      seq_ += static_cast<char>(byte);
    } else {
      overflow_ = true;
    }
    return;
  }

  if (is_final(byte)) {
    State was = state_;
    state_ = State::kGround;
    if (was == State::kCsi && byte == '[' && seq_.empty()) {
      state_ = State::kCsiLinux;
      return;
    }
    if (was == State::kCsi) {
      finish_csi(byte);
    } else {
      finish_ss3(byte);
    }
    return;
  }

  // A control byte or a non-ASCII byte cannot be part of a sequence: the
  // sequence broke off here, and the byte is read afresh.
  state_ = State::kGround;
  emit_extended(scan::kUnknown);
  step(byte);
}

void KeyDecoder::finish_csi(unsigned char final_byte) {
  if (overflow_) {
    emit_extended(scan::kUnknown);
    return;
  }
  const bool private_marker = !seq_.empty() && seq_[0] >= 0x3C && seq_[0] <= 0x3F;

  // Reports, not keys: mouse (old style, SGR and urxvt forms), focus, paste.
  if (final_byte == 'M' && seq_.empty()) {
    state_ = State::kMouse;
    mouse_left_ = 3;
    return;
  }
  if (final_byte == 'M' || (final_byte == 'm' && !seq_.empty() && seq_[0] == '<') ||
      ((final_byte == 'I' || final_byte == 'O') && seq_.empty()) ||
      (final_byte == '~' && (seq_ == "200" || seq_ == "201"))) {
    emit_nothing();
    return;
  }

  const Numbers n = numbers(seq_);
  if (private_marker || !n.plain) {
    emit_extended(scan::kUnknown);
    return;
  }
  if (final_byte == '~' || final_byte == '^' || final_byte == '@') {
    emit_extended(tilde_key(n.value[0]));
    return;
  }
  emit_extended(letter_key(final_byte));
}

void KeyDecoder::finish_ss3(unsigned char final_byte) {
  if (overflow_) {
    emit_extended(scan::kUnknown);
    return;
  }
  const Numbers n = numbers(seq_);
  if (!n.plain) {
    emit_extended(scan::kUnknown);
    return;
  }
  if (seq_.empty()) {
    // The keypad in application mode: the character printed on the key.
    if (const int code = keypad_character(final_byte); code >= 0) {
      emit_char(static_cast<unsigned char>(code));
      return;
    }
  }
  emit_extended(letter_key(final_byte));
}

}  // namespace console

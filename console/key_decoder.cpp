#include "console/key_decoder.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "charset/cp437.h"
#include "console/keys.h"

namespace console {
namespace {

// The PC scan codes of Alt with a letter, a digit, "-" and "="; other
// printable characters with Alt have none and give scan::kUnknown.
int alt_scan_code(unsigned char byte) {
  static constexpr unsigned char kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                 31, 20, 22, 47, 17, 45, 21, 44};
  if (byte >= 'a' && byte <= 'z') return kLetters[byte - 'a'];
  if (byte >= 'A' && byte <= 'Z') return kLetters[byte - 'A'];
  if (byte >= '1' && byte <= '9') return 120 + (byte - '1');
  if (byte == '0') return 129;
  if (byte == '-') return 130;
  if (byte == '=') return 131;
  return scan::kUnknown;
}

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBel = 0x07;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kDel = 0x7F;

// Longest run of parameter and intermediate bytes kept; a longer sequence is
// still read up to its final byte, but only as an unknown key.
constexpr std::size_t kMaxSequence = 32;

// The PC keyboard gives Ctrl-@ as the extended key 3.
constexpr int kCtrlAt = 3;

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
    if (c >= '0' && c <= '9') {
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
    if (c < '0' || c > '9') return false;
  return true;
}

// The keys ending in '~' (or rxvt's $ ^ @): ESC [ n ~.
int tilde_key(int n) {
  switch (n) {
    case 1: case 7: return scan::kHome;
    case 2: return scan::kIns;
    case 3: return scan::kDel;
    case 4: case 8: return scan::kEnd;
    case 5: return scan::kPgUp;
    case 6: return scan::kPgDn;
    case 11: case 12: case 13: case 14: case 15: return scan::kF1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return scan::kF1 + 5 + (n - 17);
    case 23: return scan::kF11;
    case 24: return scan::kF12;
    default: return scan::kUnknown;
  }
}

// The keys named by a final letter, in CSI and SS3 alike.
int letter_key(unsigned char final_byte) {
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
}

}  // namespace

KeyDecoder::KeyDecoder(int escape_delay_ms) : delay_ms_(escape_delay_ms < 0 ? 0 : escape_delay_ms) {}

bool KeyDecoder::expired(long long now_ms) const {
  return state_ != State::kGround && now_ms - last_ms_ >= delay_ms_;
}

void KeyDecoder::feed(std::string_view bytes, long long now_ms) {
  if (bytes.empty()) return;
  // What was pending before these bytes and has waited out the delay is
  // resolved first: these bytes are not its continuation.
  if (expired(now_ms)) cut();
  now_ms_ = now_ms;
  for (char c : bytes) step(static_cast<unsigned char>(c));
  last_ms_ = now_ms;
}

std::optional<std::string> KeyDecoder::next(long long now_ms) {
  if (expired(now_ms)) cut();
  if (keys_.empty()) return std::nullopt;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

int KeyDecoder::timeout_ms(long long now_ms) const {
  if (state_ == State::kGround) return -1;
  long long left = last_ms_ + delay_ms_ - now_ms;
  if (left < 0) return 0;
  if (left > INT_MAX) return INT_MAX;
  return static_cast<int>(left);
}

void KeyDecoder::finish() { cut(); }

void KeyDecoder::emit(std::string key) {
  keys_.push_back(std::move(key));
  after_junk_ = false;
}

void KeyDecoder::emit_char(unsigned char code) { emit(std::string(1, static_cast<char>(code))); }

void KeyDecoder::emit_extended(int scan_code) {
  std::string key(1, '\0');
  key += static_cast<char>(scan_code);
  emit(std::move(key));
}

void KeyDecoder::emit_nothing() {
  // With an extra ESC in front, that ESC was a key of its own.
  if (alt_) emit_char(kEsc);
}

void KeyDecoder::emit_junk() {
  if (!after_junk_) emit_extended(scan::kUnknown);
  after_junk_ = true;
}

void KeyDecoder::cut() {
  switch (state_) {
    case State::kGround:
      break;
    case State::kEscape:
      emit_char(kEsc);
      break;
    case State::kEscapeEscape:
      emit_char(kEsc);
      emit_char(kEsc);
      break;
    case State::kUtf8:
      emit_junk();
      break;
    case State::kCsi:
    case State::kCsiLinux:
    case State::kSs3:
    case State::kMouse:
    case State::kString:
    case State::kStringEscape:
      emit_extended(scan::kUnknown);
      break;
  }
  state_ = State::kGround;
}

void KeyDecoder::step(unsigned char byte) {
  if (byte != kCr) {
    // Only the byte right after a CR can be the LF of its line end.
    bool cr_before = after_cr_;
    after_cr_ = false;
    if (cr_before && byte == kLf && state_ == State::kGround && now_ms_ - cr_ms_ <= delay_ms_) return;
  }

  switch (state_) {
    case State::kGround:
      ground(byte);
      return;

    case State::kEscape:
      if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::kCsi : State::kSs3;
        seq_.clear();
        overflow_ = false;
        alt_ = false;
      } else if (byte == ']' || byte == 'P') {
        state_ = State::kString;
      } else if (byte == kEsc) {
        state_ = State::kEscapeEscape;
      } else if (byte >= 0x20 && byte < 0x7F) {
        // Alt+x: one extended key, as the PC keyboard gives it, so that a
        // menu beeps at it rather than taking the letter.
        state_ = State::kGround;
        emit_extended(alt_scan_code(byte));
      } else {
        // Escape typed just before a control key: Escape, then that key.
        emit_char(kEsc);
        state_ = State::kGround;
        ground(byte);
      }
      return;

    case State::kEscapeEscape:
      if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::kCsi : State::kSs3;
        seq_.clear();
        overflow_ = false;
        alt_ = true;
      } else if (byte == kEsc) {
        emit_char(kEsc);  // the oldest of three
      } else {
        emit_char(kEsc);
        state_ = State::kEscape;
        step(byte);
      }
      return;

    case State::kCsi:
    case State::kSs3:
    case State::kCsiLinux:
      sequence_byte(byte);
      return;

    case State::kMouse:
      if (--mouse_left_ == 0) {
        state_ = State::kGround;
        emit_nothing();
      }
      return;

    case State::kString:
      if (byte == kBel) {
        state_ = State::kGround;
      } else if (byte == kEsc) {
        state_ = State::kStringEscape;
      }
      return;

    case State::kStringEscape:
      // ESC backslash ends the string; ESC and anything else ends it too and
      // begins a new sequence.
      state_ = State::kEscape;
      if (byte == '\\') {
        state_ = State::kGround;
      } else {
        step(byte);
      }
      return;

    case State::kUtf8:
      utf8_byte(byte);
      return;
  }
}

void KeyDecoder::ground(unsigned char byte) {
  switch (byte) {
    case kEsc:
      state_ = State::kEscape;
      return;
    case 0:
      emit_extended(kCtrlAt);
      return;
    case kDel:
    case kBackspace:
      emit_char(kBackspace);
      return;
    case kCr:
      emit_char(kEnter);
      after_cr_ = true;
      cr_ms_ = now_ms_;
      return;
    case kLf:
      emit_char(kEnter);
      return;
    default:
      break;
  }
  if (byte < 0x80) {
    emit_char(byte);
  } else {
    start_utf8(byte);
  }
}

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
    static constexpr char kKeypad[] = "*+,-./0123456789";
    if (final_byte >= 'j' && final_byte <= 'y') {
      emit_char(static_cast<unsigned char>(kKeypad[final_byte - 'j']));
      return;
    }
    if (final_byte == 'M') {
      emit_char(kEnter);
      return;
    }
    if (final_byte == 'X') {
      emit_char('=');
      return;
    }
  }
  emit_extended(letter_key(final_byte));
}

void KeyDecoder::start_utf8(unsigned char byte) {
  utf8_lo_ = 0x80;
  utf8_hi_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8_need_ = 1;
    utf8_cp_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8_need_ = 2;
    utf8_cp_ = byte & 0x0F;
    if (byte == 0xE0) utf8_lo_ = 0xA0;  // no overlong forms
    if (byte == 0xED) utf8_hi_ = 0x9F;  // no surrogates
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8_need_ = 3;
    utf8_cp_ = byte & 0x07;
    if (byte == 0xF0) utf8_lo_ = 0x90;
    if (byte == 0xF4) utf8_hi_ = 0x8F;  // nothing above U+10FFFF
  } else {
    emit_junk();
    return;
  }
  state_ = State::kUtf8;
}

void KeyDecoder::utf8_byte(unsigned char byte) {
  if (byte < utf8_lo_ || byte > utf8_hi_) {
    state_ = State::kGround;
    emit_junk();
    step(byte);
    return;
  }
  utf8_cp_ = (utf8_cp_ << 6) | (byte & 0x3F);
  utf8_lo_ = 0x80;
  utf8_hi_ = 0xBF;
  if (--utf8_need_ > 0) return;
  state_ = State::kGround;
  // A picture glyph of a control code (such as the arrow of 27) typed or
  // pasted is no control key.
  std::optional<uint8_t> code = cp437::from_unicode(utf8_cp_);
  if (code && *code >= 32 && *code != kDel) {
    emit_char(*code);
  } else {
    emit_extended(scan::kUnknown);
  }
}

int escape_delay_from_env() {
  constexpr int kDefault = 50;
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0' || std::strlen(text) > 5) return kDefault;
  int value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return kDefault;
    value = value * 10 + (*p - '0');
  }
  return value <= 10000 ? value : kDefault;
}

}  // namespace console

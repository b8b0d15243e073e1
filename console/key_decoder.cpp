#include "console/key_decoder.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "charset/ascii.h"
#include "charset/cp437.h"
#include "console/key_tables.h"
#include "console/key_codes.h"

namespace console {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBel = 0x07;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kDel = 0x7F;

// The PC keyboard gives Ctrl-@ as the extended key 3.
constexpr int kCtrlAt = 3;

}  // namespace

KeyDecoder::KeyDecoder(int escape_delay_ms)
    : delay_ms_(escape_delay_ms < 0 ? 0 : escape_delay_ms) {}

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

void KeyDecoder::emit_extended(int scan_code) { emit(extended_key(scan_code)); }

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
    case State::kGround: break;
    case State::kEscape: emit_char(kEsc); break;
    case State::kEscapeEscape:
      emit_char(kEsc);
      emit_char(kEsc);
      break;
    case State::kUtf8: emit_junk(); break;
    case State::kCsi:
    case State::kCsiLinux:
    case State::kSs3:
    case State::kMouse:
    case State::kString:
    case State::kStringEscape: emit_extended(scan::kUnknown); break;
  }
  state_ = State::kGround;
}

void KeyDecoder::step(unsigned char byte) {
  if (byte != kCr) {
    // Only the byte right after a CR can be the LF of its line end.
    bool cr_before = after_cr_;
    after_cr_ = false;
    if (cr_before && byte == kLf && state_ == State::kGround && now_ms_ - cr_ms_ <= delay_ms_)
      return;
  }

  switch (state_) {
    case State::kGround: ground(byte); return;

    case State::kEscape:
      if (byte == '[' || byte == 'O') {
        begin_sequence(byte, false);
      } else if (byte == ']' || byte == 'P') {
        state_ = State::kString;
      } else if (byte == kEsc) {
        state_ = State::kEscapeEscape;
      } else if (ascii::is_printable(byte)) {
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
        begin_sequence(byte, true);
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
    case State::kCsiLinux: sequence_byte(byte); return;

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

    case State::kUtf8: utf8_byte(byte); return;
  }
}

void KeyDecoder::begin_sequence(unsigned char introducer, bool alt) {
  state_ = introducer == '[' ? State::kCsi : State::kSs3;
  seq_.clear();
  overflow_ = false;
  alt_ = alt;
}

void KeyDecoder::ground(unsigned char byte) {
  switch (byte) {
    case kEsc: state_ = State::kEscape; return;
    case 0: emit_extended(kCtrlAt); return;
    case kDel:
    case kBackspace: emit_char(kBackspace); return;
    case kCr:
      emit_char(kEnter);
      after_cr_ = true;
      cr_ms_ = now_ms_;
      return;
    case kLf: emit_char(kEnter); return;
    default: break;
  }
  if (byte < 0x80) {
    emit_char(byte);
  } else {
    start_utf8(byte);
  }
}

void KeyDecoder::start_utf8(unsigned char byte) {
  utf8_.reset();
  if (utf8_.feed(byte) == utf8::Decoder::Step::kBadStart) {
    emit_junk();
    return;
  }
  state_ = State::kUtf8;
}

void KeyDecoder::utf8_byte(unsigned char byte) {
  switch (utf8_.feed(byte)) {
    case utf8::Decoder::Step::kMore: return;
    case utf8::Decoder::Step::kBadStart:
    case utf8::Decoder::Step::kBrokenOff:
      state_ = State::kGround;
      emit_junk();
      step(byte);
      return;
    case utf8::Decoder::Step::kCharacter: break;
  }
  state_ = State::kGround;
  // A picture glyph of a control code (such as the arrow of 27) typed or
  // pasted is no control key.
  std::optional<uint8_t> code = cp437::from_unicode(utf8_.character());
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
    if (!ascii::is_digit(*p)) return kDefault;
    value = value * 10 + (*p - '0');
  }
  return value <= 10000 ? value : kDefault;
}

}  // namespace console

// The key decoder: turns the bytes a terminal sends into the program's keys.
//
// A key is one CP437 character, or an extended key: code 0 followed by the PC
// scan code (console/key_codes.h names them). The decoder keeps no clock of its
// own: every call says what time it is, so tests can run on simulated time.
//
// What it makes of the input:
// - Printable characters are themselves. CR and LF are both Enter ("\r"); an
//   LF that directly follows a CR within the escape delay is part of the same
//   line end and is dropped, so a pasted CR LF is one Enter. 127 and 8 are
//   both Backspace (8). NUL (Ctrl-@) is the extended key 3, as on the PC
//   keyboard. Every other control byte is itself (Ctrl-C is 3, Tab 9).
// - ESC alone is Escape (27) once the escape delay has passed with no further
//   byte. ESC followed within the delay by a printable byte that begins no
//   sequence (Alt+x) is one extended key, the PC's Alt scan code (Alt+M is
//   50), never the letter; ESC followed by a control byte is Escape and then
//   that key.
//   ESC ESC followed by a sequence (rxvt's Alt+arrow) is the one key of the
//   sequence.
// - CSI (ESC [) and SS3 (ESC O) sequences are read whole, parameter and
//   intermediate bytes up to the final byte, and become exactly one extended
//   key: the arrows, Home, End, PgUp, PgDn, Ins, Del and F1-F12 in their
//   xterm, VTE, Linux console, rxvt and tmux forms. A modified key (Shift,
//   Alt, Ctrl) is the plain key. A sequence the decoder does not know, or one
//   cut short by the delay, is scan::kUnknown; its bytes never become letters.
// - Reports that are not keys give no key at all: bracketed-paste markers
//   (ESC [ 200 ~ and ESC [ 201 ~), focus reports, mouse reports, and OSC and
//   DCS strings (ESC ] or ESC P up to BEL or ESC \).
// - Keypad keys in application keypad mode (ESC O p..y, M and the operators)
//   are the characters printed on them, in case a child program left that
//   mode on.
// - UTF-8 characters become their CP437 code. One with no code, or whose
//   code is a control character's picture glyph, is scan::kUnknown; a run of
//   invalid UTF-8 bytes gives a single scan::kUnknown.
// Sequences may be split across feeds at any point: the delay runs from the
// last byte received.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "charset/utf8.h"

namespace console {

class KeyDecoder {
 public:
  explicit KeyDecoder(int escape_delay_ms = 50);

  // Bytes read from the terminal at time now_ms.
  void feed(std::string_view bytes, long long now_ms);
  // The next complete key, in the order typed; none while the input so far
  // ends inside a sequence whose delay has not yet passed.
  std::optional<std::string> next(long long now_ms);
  // Milliseconds until a pending ESC or partial sequence resolves on its own;
  // -1 when nothing is pending.
  int timeout_ms(long long now_ms) const;
  // The input has ended: resolve anything pending now.
  void finish();

 private:
  enum class State {
    kGround,
    kEscape,        // ESC
    kEscapeEscape,  // ESC ESC
    kCsi,           // ESC [ ...
    kCsiLinux,      // ESC [ [  (the Linux console's F1-F5)
    kSs3,           // ESC O ...
    kMouse,         // ESC [ M and the three bytes of an old-style mouse report
    kString,        // ESC ] or ESC P, up to BEL or ESC backslash
    kStringEscape,  // ESC inside such a string
    kUtf8,          // inside a UTF-8 character
  };

  void step(unsigned char byte);
  void ground(unsigned char byte);
  // CSI or SS3 begins ('[' or 'O' after ESC); alt: an extra ESC came first.
  void begin_sequence(unsigned char introducer, bool alt);
  void sequence_byte(unsigned char byte);
  void finish_csi(unsigned char final_byte);
  void finish_ss3(unsigned char final_byte);
  void start_utf8(unsigned char byte);
  void utf8_byte(unsigned char byte);
  // Resolves whatever is pending as if no more bytes were coming.
  void cut();
  bool expired(long long now_ms) const;

  void emit(std::string key);
  void emit_char(unsigned char code);
  void emit_extended(int scan_code);
  // A sequence that was read whole but is no key (a report, a paste marker).
  void emit_nothing();
  void emit_junk();

  int delay_ms_;
  State state_ = State::kGround;
  std::deque<std::string> keys_;

  long long now_ms_ = 0;   // time of the bytes being fed
  long long last_ms_ = 0;  // time the last byte arrived

  std::string seq_;        // parameter and intermediate bytes so far (capped)
  bool overflow_ = false;  // the sequence outgrew the cap
  bool alt_ = false;       // an extra ESC came before the sequence
  int mouse_left_ = 0;

  utf8::Decoder utf8_;

  bool after_cr_ = false;  // the last byte was a CR
  long long cr_ms_ = 0;
  bool after_junk_ = false;  // the last key was invalid UTF-8
};

// The escape delay: ESCDELAY (milliseconds, 0-10000) when set to a plain
// number in that range, else 50.
int escape_delay_from_env();

}  // namespace console

/*
 * Feeds raw terminal bytes to KeyDecoder and compares the keys that come out. Time is passed in as
 * plain numbers, so delays are tested without waiting and without a terminal. Most of the
 * behaviour sits in one table of cases, which run plays through a fresh decoder: feed a chunk,
 * take the keys that are ready, go on to the next chunk, then look once more at a final time. The
 * remaining tests cover the reported waiting time, other delays and the environment variable that
 * sets the delay.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "console/key_codes.h"

namespace console {
namespace {

// Adjacent literals keep a following hex digit out of the escape.
#define ESC "\x1b"

// One read from the terminal. How bytes are divided among feeds matters, since a sequence may be
// split anywhere, even inside a UTF-8 character.
struct Feed {
  long long at_ms;
  std::string bytes;
};

// {"esc alone after the delay", {{0, ESC}}, 60, false, {ch(27)}} reads: Escape arrives at 0, the
// last look is at 60, the input stays open, and one Escape key is expected.
struct Case {
  const char* name;
  std::vector<Feed> feeds;
  long long end_ms;  // when the last look for keys happens
  bool finish;       // the input ends after that look
  std::vector<std::string> keys;
};

std::string ext(int scan_code) { return extended_key(scan_code); }
// For codes that are awkward to write as a literal. Those above 127 are code page 437, so é is
// ch(130); the cast keeps the byte even where char is signed.
std::string ch(int code) { return std::string(1, static_cast<char>(code)); }

// Keys are taken after every read, as the terminal backend does, then once
// more at end_ms.
std::vector<std::string> run(const Case& c, int delay_ms = 50) {
  // A new decoder for each case, so no half-read sequence carries over into the next one.
  KeyDecoder d(delay_ms);
  std::vector<std::string> out;
  for (const Feed& f : c.feeds) {
    // There is no look for keys between two feeds, so lateness has to be judged from the time
    // given here. With Escape at 0 and "[A" at 60, the decoder must first give Escape and then "["
    // and "A"; with "[A" at 10 the same bytes are one Up key.
    d.feed(f.bytes, f.at_ms);
    while (auto k = d.next(f.at_ms)) out.push_back(*k);
  }
  while (auto k = d.next(c.end_ms)) out.push_back(*k);
  // The end of the input settles a pending sequence without waiting for the delay: a lone Escape
  // becomes the Escape key, and an unfinished sequence becomes one unknown key. finish has to come
  // before the last look, or those keys would not be collected.
  if (c.finish) {
    d.finish();
    while (auto k = d.next(c.end_ms)) out.push_back(*k);
  }
  return out;
}

// Prints keys as byte values, because they may hold control codes that would not show in a failure
// message. Going through unsigned char prints 130 and not a negative number.
std::string show(const std::vector<std::string>& keys) {
  std::string s;
  for (const std::string& k : keys) {
    s += '[';
    for (unsigned char c : k) s += std::to_string(c) + ' ';
    s += ']';
  }
  return s;
}

// Each name stands for one key, however it was encoded. Cursor, rxvt and modified forms are all
// expected as the plain key, and kUnknown is the single result for a sequence that is not
// recognised.
const std::string kUp = ext(scan::kUp), kDown = ext(scan::kDown), kLeft = ext(scan::kLeft),
                  kRight = ext(scan::kRight), kHome = ext(scan::kHome), kEnd = ext(scan::kEnd),
                  kPgUp = ext(scan::kPgUp), kPgDn = ext(scan::kPgDn), kIns = ext(scan::kIns),
                  kDel = ext(scan::kDel), kUnknown = ext(scan::kUnknown);
std::string f(int n) {
  // Scan codes run on from F1 to F10, so f(5) is four past F1. F11 and F12 do not continue that
  // run and need constants of their own. Valid for 1 to 12.
  return ext(n <= 10 ? scan::kF1 + n - 1 : n == 11 ? scan::kF11 : scan::kF12);
}

// The delay restarts with each byte: at 0, 40, 80 and 120 ms the gaps stay under 50, so the parts
// still join into one Up key. A line feed soon after a carriage return belongs to it, so in
// "\r\r\n\n" the second return takes the first line feed and three Enter keys remain.
TEST(KeyDecoder, ByteSequencesToKeys) {
  // Longer than the decoder accepts for parameters. The sequence must still be swallowed up to its
  // final letter, giving one unknown key, so that the "b" after it is read as a normal key.
  const std::string big_params(200, '1');
  // clang-format off
  const Case cases[] = {
      // Plain keys and control bytes.
      {"printable", {{0, "aZ 1~"}}, 0, false, {"a", "Z", " ", "1", "~"}},
      {"cr is enter", {{0, "\r"}}, 0, false, {"\r"}},
      {"lf is enter", {{0, "\n"}}, 0, false, {"\r"}},
      {"cr lf is one enter", {{0, "x\r\ny"}}, 0, false, {"x", "\r", "y"}},
      {"cr lf split is one enter", {{0, "\r"}, {5, "\n"}}, 5, false, {"\r"}},
      {"lf long after cr is its own enter", {{0, "\r"}, {500, "\n"}}, 500, false, {"\r", "\r"}},
      {"two crs, two lfs", {{0, "\r\r\n\n"}}, 0, false, {"\r", "\r", "\r"}},
      {"backspace 127 and 8", {{0, "\x7f\b"}}, 0, false, {"\b", "\b"}},
      {"tab and ctrl-c", {{0, "\t\x03"}}, 0, false, {"\t", ch(3)}},
      {"nul is ctrl-@", {{0, std::string(1, '\0')}}, 0, false, {ext(3)}},

      // Escape and its delay.
      {"esc alone after the delay", {{0, ESC}}, 60, false, {ch(27)}},
      {"esc alone not before the delay", {{0, ESC}}, 49, false, {}},
      {"esc then [A 10 ms later", {{0, ESC}, {10, "[A"}}, 10, false, {kUp}},
      {"delay runs from the last byte", {{0, ESC}, {40, "["}, {80, "1;5"}, {120, "A"}}, 120, false, {kUp}},
      {"esc then [A too late", {{0, ESC}, {60, "[A"}}, 60, false, {ch(27), "[", "A"}},
      {"alt+x is one extended key", {{0, ESC "x" ESC "M" ESC "1" ESC "0"}}, 0, false,
       {ext(45), ext(50), ext(120), ext(129)}},
      {"alt with a sign has no scan code", {{0, ESC "!"}}, 0, false, {kUnknown}},
      {"alt+x split within the delay", {{0, ESC}, {20, "x"}}, 20, false, {ext(45)}},
      {"esc, then x after the delay", {{0, ESC}, {60, "x"}}, 60, false, {ch(27), "x"}},
      {"alt+backspace", {{0, ESC "\x7f"}}, 0, false, {ch(27), "\b"}},
      {"esc esc", {{0, ESC ESC}}, 100, false, {ch(27), ch(27)}},
      {"esc esc esc x", {{0, ESC ESC ESC "x"}}, 0, false, {ch(27), ch(27), ext(45)}},
      {"rxvt alt+up is one key", {{0, ESC ESC "[A"}}, 0, false, {kUp}},
      {"esc then paste marker", {{0, ESC ESC "[200~"}}, 0, false, {ch(27)}},
      {"esc ends with the input", {{0, ESC}}, 0, true, {ch(27)}},

      // Cursor keys, CSI and SS3.
      {"csi arrows", {{0, ESC "[A" ESC "[B" ESC "[C" ESC "[D"}}, 0, false, {kUp, kDown, kRight, kLeft}},
      {"ss3 arrows", {{0, ESC "OA" ESC "OB" ESC "OC" ESC "OD"}}, 0, false, {kUp, kDown, kRight, kLeft}},
      {"home end", {{0, ESC "[H" ESC "[F" ESC "OH" ESC "OF"}}, 0, false, {kHome, kEnd, kHome, kEnd}},
      {"home end tilde", {{0, ESC "[1~" ESC "[4~" ESC "[7~" ESC "[8~"}}, 0, false, {kHome, kEnd, kHome, kEnd}},
      {"ins del pgup pgdn", {{0, ESC "[2~" ESC "[3~" ESC "[5~" ESC "[6~"}}, 0, false, {kIns, kDel, kPgUp, kPgDn}},

      // Function keys.
      {"f1-f4 ss3", {{0, ESC "OP" ESC "OQ" ESC "OR" ESC "OS"}}, 0, false, {f(1), f(2), f(3), f(4)}},
      {"f1-f4 rxvt", {{0, ESC "[11~" ESC "[12~" ESC "[13~" ESC "[14~"}}, 0, false, {f(1), f(2), f(3), f(4)}},
      {"f1-f5 linux", {{0, ESC "[[A" ESC "[[B" ESC "[[C" ESC "[[D" ESC "[[E"}}, 0, false,
       {f(1), f(2), f(3), f(4), f(5)}},
      {"f5-f12",
       {{0, ESC "[15~" ESC "[17~" ESC "[18~" ESC "[19~" ESC "[20~" ESC "[21~" ESC "[23~" ESC "[24~"}},
       0, false, {f(5), f(6), f(7), f(8), f(9), f(10), f(11), f(12)}},

      // Modified keys: one key each, the plain key.
      {"ctrl+up", {{0, ESC "[1;5A"}}, 0, false, {kUp}},
      {"shift+home", {{0, ESC "[1;2H"}}, 0, false, {kHome}},
      {"ctrl+f1 csi", {{0, ESC "[1;5P"}}, 0, false, {f(1)}},
      {"shift+f1 ss3", {{0, ESC "O2P" ESC "O1;2P"}}, 0, false, {f(1), f(1)}},
      {"ctrl+del", {{0, ESC "[3;5~"}}, 0, false, {kDel}},
      {"shift+f5", {{0, ESC "[15;2~"}}, 0, false, {f(5)}},
      {"rxvt $ ^ @", {{0, ESC "[2$" ESC "[3^" ESC "[5@" ESC "[7$x"}}, 0, false, {kIns, kDel, kPgUp, kHome, "x"}},
      {"rxvt shift/ctrl arrows", {{0, ESC "[a" ESC "[b" ESC "Oc" ESC "Od"}}, 0, false, {kUp, kDown, kRight, kLeft}},

      // Unknown sequences: one extended key, never letters.
      {"unknown csi letter", {{0, ESC "[Z"}}, 0, false, {kUnknown}},
      {"unknown tilde numbers", {{0, ESC "[16~" ESC "[99~" ESC "[~"}}, 0, false, {kUnknown, kUnknown, kUnknown}},
      {"device attributes answer", {{0, ESC "[?1;2c"}}, 0, false, {kUnknown}},
      {"three numbers", {{0, ESC "[1;2;3A"}}, 0, false, {kUnknown}},
      {"intermediate byte", {{0, ESC "[1 q"}}, 0, false, {kUnknown}},
      {"unknown ss3", {{0, ESC "OZ"}}, 0, false, {kUnknown}},
      {"overlong sequence", {{0, ESC "[" + big_params + "A" "b"}}, 0, false, {kUnknown, "b"}},
      {"sequence broken by cr", {{0, ESC "[1;\r"}}, 0, false, {kUnknown, "\r"}},
      {"sequence broken by esc", {{0, ESC "[1" ESC "[B"}}, 0, false, {kUnknown, kDown}},
      {"sequence cut by the delay", {{0, ESC "[1;5"}}, 100, false, {kUnknown}},
      {"esc O cut", {{0, ESC "O"}}, 100, false, {kUnknown}},
      {"esc O cut by the end of input", {{0, ESC "O"}}, 0, true, {kUnknown}},
      {"linux form broken", {{0, ESC "[[Zq"}}, 0, false, {kUnknown, "q"}},

      // Keypad in application mode.
      {"keypad", {{0, ESC "Op" ESC "Oy" ESC "Ok" ESC "OM"}}, 0, false, {"0", "9", "+", "\r"}},

      // Reports that are no keys.
      {"bracketed paste", {{0, ESC "[200~hi" ESC "[201~"}}, 0, false, {"h", "i"}},
      {"focus in and out", {{0, ESC "[I" ESC "[Ox"}}, 0, false, {"x"}},
      {"old mouse report", {{0, ESC "[M !!x"}}, 0, false, {"x"}},
      {"sgr mouse report", {{0, ESC "[<0;10;5M" ESC "[<0;10;5mx"}}, 0, false, {"x"}},
      {"osc ended by bel", {{0, ESC "]11;rgb:0000/0000/0000\x07x"}}, 0, false, {"x"}},
      {"osc ended by st", {{0, ESC "]0;title" ESC "\\y"}}, 0, false, {"y"}},
      {"dcs", {{0, ESC "P1$r0m" ESC "\\z"}}, 0, false, {"z"}},
      {"osc broken by a sequence", {{0, ESC "]0;t" ESC "[A"}}, 0, false, {kUp}},
      {"osc cut by the delay", {{0, ESC "]11;rgb"}, {100, "q"}}, 100, false, {kUnknown, "q"}},

      // Splits across reads.
      {"byte by byte", {{0, ESC}, {10, "["}, {20, "1"}, {30, ";"}, {40, "5"}, {50, "A"}}, 50, false, {kUp}},
      {"split after params", {{0, ESC "[1"}, {1, "5~"}}, 1, false, {f(5)}},
      {"split paste marker", {{0, ESC "[20"}, {1, "0~a"}}, 1, false, {"a"}},
      {"split utf-8", {{0, "\xc3"}, {1, "\xa9"}}, 1, false, {ch(130)}},
      {"split linux form", {{0, ESC "[["}, {1, "E"}}, 1, false, {f(5)}},
      {"keys around a sequence", {{0, "a" ESC "[Bb"}}, 0, false, {"a", kDown, "b"}},

      // UTF-8.
      {"e acute", {{0, "\xc3\xa9"}}, 0, false, {ch(130)}},
      {"u umlaut", {{0, "\xc3\xbc"}}, 0, false, {ch(129)}},
      {"box glyph", {{0, "\xe2\x96\x91"}}, 0, false, {ch(176)}},
      {"no cp437 code", {{0, "\xe2\x82\xac" "\xf0\x9f\x98\x80"}}, 0, false, {kUnknown, kUnknown}},
      {"picture of a control code", {{0, "\xe2\x86\x90" "\xe2\x99\xaa"}}, 0, false, {kUnknown, kUnknown}},
      {"invalid run is one key", {{0, "\xff\xfe\x80\x80x"}}, 0, false, {kUnknown, "x"}},
      {"truncated then ascii", {{0, "\xc3x"}}, 0, false, {kUnknown, "x"}},
      {"overlong and surrogate", {{0, "\xe0\x80\x80" "a" "\xed\xa0\x80"}}, 0, false, {kUnknown, "a", kUnknown}},
      {"truncated at the end of input", {{0, "\xe2\x96"}}, 0, true, {kUnknown}},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::vector<std::string> got = run(c);
    // The case name and both key lists go into the message, since the table runs inside one test
    // and a failure does not otherwise tell which entry it was.
    EXPECT_EQ(got, c.keys) << c.name << ": got " << show(got) << " want " << show(c.keys);
  }
}

TEST(KeyDecoder, TimeoutTellsWhenThePendingKeyResolves) {
  KeyDecoder d(50);
  // -1 means that nothing is pending and the caller may wait without limit, as poll understands
  // it.
  EXPECT_EQ(d.timeout_ms(0), -1);
  d.feed("a" ESC, 100);
  EXPECT_EQ(d.next(100), "a");
  EXPECT_EQ(d.next(100), std::nullopt);
  // Escape arrived at 100 with a delay of 50, so it resolves at 150: 50 ms remain at 100 and 20 at
  // 130.
  EXPECT_EQ(d.timeout_ms(100), 50);
  EXPECT_EQ(d.timeout_ms(130), 20);
  // Past the deadline the answer is 0 and not a negative number, which would look like waiting
  // without limit. Asking must not settle the key either, since it is still taken on the next
  // line.
  EXPECT_EQ(d.timeout_ms(400), 0);
  // The deadline itself counts as expired: exactly 50 ms after the byte, the Escape is delivered.
  EXPECT_EQ(d.next(150), ch(27));
  EXPECT_EQ(d.timeout_ms(150), -1);
}

TEST(KeyDecoder, EscapeDelayIsConfigurable) {
  {
    KeyDecoder slow(200);
    slow.feed(ESC, 0);
    // With the default of 50 this would already be an Escape key. Here it is still pending, so the
    // "[A" that follows completes an Up key.
    EXPECT_EQ(slow.next(150), std::nullopt);
    slow.feed("[A", 150);
    EXPECT_EQ(slow.next(150), kUp);
  }
  {
    // With no delay a lone Escape is delivered at once, but bytes that arrive in the same read are
    // still joined, so arrow keys keep working.
    KeyDecoder at_once(0);
    at_once.feed(ESC, 0);
    EXPECT_EQ(at_once.next(0), ch(27));
    at_once.feed(ESC "[A", 0);
    EXPECT_EQ(at_once.next(0), kUp);
  }
}

// clang-format off
TEST(KeyDecoder, EscapeDelayFromEnvironment) {
  struct EnvCase {
    const char* value;  // nullptr: unset
    int delay;
  };
  // Accepted are whole numbers from 0 to 10000. Anything else falls back to 50 and is not cut to
  // the range: 10001, a sign, a leading space, trailing letters, or a number too large for 64
  // bits.
  const EnvCase cases[] = {{nullptr, 50}, {"25", 25},   {"0", 0},     {"10000", 10000}, {"10001", 50},
                           {"", 50},      {"abc", 50},  {"-5", 50},   {"12ms", 50},     {" 20", 50},
                           {"99999999999999999999", 50}};
  const char* saved = getenv("ESCDELAY");
  // Copied before the loop, because the pointer from getenv may become invalid once the variable
  // is changed. The optional keeps "not set" apart from "set but empty".
  std::optional<std::string> keep = saved ? std::optional<std::string>(saved) : std::nullopt;
  for (const EnvCase& c : cases) {
    if (c.value == nullptr) {
      unsetenv("ESCDELAY");
    } else {
      setenv("ESCDELAY", c.value, 1);
    }
    // The variable changes from case to case within one process, so the value has to be read anew
    // on each call.
    EXPECT_EQ(escape_delay_from_env(), c.delay) << (c.value ? c.value : "(unset)");
  }
  // Puts the variable back as it was, unset if it was unset, so that tests running later in this
  // process see the original environment.
  if (keep) {
    setenv("ESCDELAY", keep->c_str(), 1);
  } else {
    unsetenv("ESCDELAY");
  }
}
// clang-format on

}  // namespace
}  // namespace console

// Fuzz target for the key decoder.
//
// Three runs per input:
// 1. the input as a byte stream fed whole, then fed again in arbitrary pieces
//    that each arrive within the escape delay: both give the same keys, and
//    every key is well formed;
// 2. the same bytes with arbitrary gaps, some longer than the delay: every key
//    is well formed and nothing stays pending after the end of input;
// 3. complete escape sequences built from the input (ESC [ or ESC O, optional
//    extra ESC, parameter bytes, intermediate bytes, a final byte), several in
//    a row and split arbitrarily: at most one key per sequence and never a
//    letter key.
//
// Build by hand:
//   clang++ -std=c++20 -g -fsanitize=fuzzer,address,undefined -I. \
//     fuzz/key_decoder_fuzz.cpp console/key_decoder.cpp console/key_sequences.cpp \
//     console/key_tables.cpp console/key_codes.cpp charset/cp437.cpp charset/utf8.cpp -o kdfuzz
//   ./kdfuzz -max_total_time=30 fuzz/corpus/key_decoder
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "charset/ascii.h"
#include "console/key_decoder.h"

namespace {

constexpr int kDelay = 50;

#define CHECK(cond)                                                          \
  do {                                                                       \
    if (!(cond)) {                                                           \
      std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__); \
      std::abort();                                                          \
    }                                                                        \
  } while (0)

void check_key(const std::string& key) {
  CHECK(key.size() == 1 || key.size() == 2);
  if (key.size() == 2) {
    CHECK(key[0] == '\0');
  } else {
    const unsigned char c = static_cast<unsigned char>(key[0]);
    CHECK(c != 0);     // NUL comes as an extended key
    CHECK(c != 0x7F);  // DEL is Backspace
    CHECK(c != 0x0A);  // LF is Enter
  }
}

void drain(console::KeyDecoder& d, long long now, std::vector<std::string>& out) {
  while (auto k = d.next(now)) {
    check_key(*k);
    out.push_back(*k);
  }
  const int t = d.timeout_ms(now);
  CHECK(t >= -1 && t <= kDelay);
}

std::vector<std::string> ended(console::KeyDecoder& d, long long now,
                               std::vector<std::string> out) {
  d.finish();
  CHECK(d.timeout_ms(now) == -1);
  drain(d, now, out);
  CHECK(!d.next(now + 1000).has_value());
  return out;
}

// Feeds bytes in pieces whose sizes and gaps come from the provider.
std::vector<std::string> feed_in_pieces(FuzzedDataProvider& fdp, const std::string& bytes,
                                        int max_gap) {
  console::KeyDecoder d(kDelay);
  std::vector<std::string> out;
  long long now = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t len = fdp.ConsumeIntegralInRange<std::size_t>(1, 8);
    if (len > bytes.size() - pos) len = bytes.size() - pos;
    now += fdp.ConsumeIntegralInRange<int>(0, max_gap);
    d.feed(std::string_view(bytes).substr(pos, len), now);
    pos += len;
    if (fdp.ConsumeBool()) drain(d, now, out);
  }
  drain(d, now, out);
  return ended(d, now, std::move(out));
}

bool is_letter(const std::string& key) {
  if (key.size() != 1) return false;
  const char c = key[0];
  return ascii::is_alpha(c);
}

// One complete escape sequence as the decoder reads sequences: the rxvt form
// "ESC [ digits $" ends at the '$', the old mouse report carries three bytes
// after "ESC [ M", and the Linux console's "ESC [ [" one more byte.
std::string make_sequence(FuzzedDataProvider& fdp) {
  std::string s = "\x1b";
  if (fdp.ConsumeBool()) s += '\x1b';
  const bool csi = fdp.ConsumeBool();
  s += csi ? '[' : 'O';
  std::string params;
  const int np = fdp.ConsumeIntegralInRange<int>(0, fdp.ConsumeBool() ? 4 : 60);
  for (int i = 0; i < np; ++i)
    params += static_cast<char>(fdp.ConsumeIntegralInRange<int>(0x30, 0x3F));
  std::string inter;
  const int ni = fdp.ConsumeIntegralInRange<int>(0, fdp.ConsumeBool() ? 1 : 40);
  for (int i = 0; i < ni; ++i)
    inter += static_cast<char>(fdp.ConsumeIntegralInRange<int>(0x20, 0x2F));
  const char final_byte = static_cast<char>(fdp.ConsumeIntegralInRange<int>(0x40, 0x7E));
  s += params;
  bool digits = !params.empty() && params.size() <= 32;
  for (char c : params) digits = digits && ascii::is_digit(c);
  if (csi && digits && !inter.empty() && inter[0] == '$') return s + '$';
  s += inter;
  s += final_byte;
  if (csi && params.empty() && inter.empty()) {
    if (final_byte == 'M') {
      for (int i = 0; i < 3; ++i)
        s += static_cast<char>(fdp.ConsumeIntegralInRange<int>(0x20, 0x7E));
    } else if (final_byte == '[') {
      s += static_cast<char>(fdp.ConsumeIntegralInRange<int>(0x40, 0x7E));
    }
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  const std::string bytes =
      fdp.ConsumeBytesAsString(fdp.ConsumeIntegralInRange<std::size_t>(0, 512));

  // 1. Splits within the delay decode as the whole does.
  std::vector<std::string> whole;
  {
    console::KeyDecoder d(kDelay);
    d.feed(bytes, 0);
    drain(d, 0, whole);
    whole = ended(d, 0, std::move(whole));
  }
  CHECK(feed_in_pieces(fdp, bytes, kDelay - 1) == whole);

  // 2. Arbitrary gaps.
  feed_in_pieces(fdp, bytes, 3 * kDelay);

  // 3. Complete sequences never give letters, and at most one key each.
  std::string stream;
  int count = 0;
  while (count < 8 && fdp.remaining_bytes() > 0) {
    stream += make_sequence(fdp);
    ++count;
  }
  std::vector<std::string> keys = feed_in_pieces(fdp, stream, kDelay - 1);
  CHECK(static_cast<int>(keys.size()) <= count);
  for (const std::string& k : keys) CHECK(!is_letter(k));
  return 0;
}

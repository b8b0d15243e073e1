#include "charset/codeset_stream.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

namespace charset {
namespace {

std::string convert(const char* codeset, std::initializer_list<std::string_view> pieces) {
  CodesetStream stream(codeset);
  std::string out;
  for (std::string_view piece : pieces) stream.convert(piece, out);
  return out;
}

TEST(CodesetStream, TheLocalesBytesBecomeUtf8AndControlsStay) {
  const std::string controls = "\x1b[2J\r\n\x1b(0q\x1b(B\a";
  // Latin-1: its letters as UTF-8; its C1 controls are no text: U+FFFD.
  EXPECT_EQ(convert("ISO-8859-1", {controls + "caf\xe9 \x9b" + "6n"}),
            controls +
                "caf\xc3\xa9 \xef\xbf\xbd"
                "6n");
  // A C1 control whose UTF-8 lands on a 4 KiB boundary of the conversion.
  for (size_t at : {4094u, 4095u, 4096u}) {
    EXPECT_EQ(convert("ISO-8859-1", {std::string(at, 'a') + "\x85z"}),
              std::string(at, 'a') + "\xef\xbf\xbdz")
        << at;
  }
  // ASCII: a byte above 127 is no character.
  EXPECT_EQ(convert("ANSI_X3.4-1968", {"a\xe9z"}), "a\xef\xbf\xbdz");
  // UTF-8 passes as it is, for the emulator to check.
  EXPECT_EQ(convert("UTF-8", {"caf\xc3", "\xa9"}), "caf\xc3\xa9");
}

TEST(CodesetStream, ACharacterCutBetweenTwoPiecesIsWhole) {
  iconv_t cd = ::iconv_open("UTF-8", "EUC-JP");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no EUC-JP converter";
  ::iconv_close(cd);
  // U+3042 (hiragana a) is A4 A2 in EUC-JP.
  EXPECT_EQ(convert("EUC-JP", {"x\xa4", "\xa2y"}), "x\xe3\x81\x82y");
}

}  // namespace
}  // namespace charset

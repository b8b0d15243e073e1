#include "charset/codeset_stream.h"

#include <cerrno>
#include <iconv.h>

#include "charset/terminal_charset.h"
#include "charset/utf8.h"

namespace charset {
namespace {

constexpr char32_t kReplacement = U'\uFFFD';

}  // namespace

CodesetStream::CodesetStream(std::string_view codeset) {
  if (names_utf8(codeset)) return;
  iconv_t cd = ::iconv_open("UTF-8", std::string(codeset).c_str());
  if (cd != reinterpret_cast<iconv_t>(-1)) cd_ = cd;
}

CodesetStream::~CodesetStream() {
  if (cd_ != nullptr) ::iconv_close(static_cast<iconv_t>(cd_));
}

void CodesetStream::convert(std::string_view piece, std::string& out) {
  if (cd_ == nullptr) {
    // UTF-8 (or a codeset iconv does not know, whose bytes are taken as
    // they come): the reader checks it.
    out.append(piece);
    return;
  }
  auto cd = static_cast<iconv_t>(cd_);
  held_.append(piece);
  char* in = held_.data();
  size_t left = held_.size();
  std::string converted;
  char buf[4096];
  while (left > 0) {
    char* to = buf;
    size_t room = sizeof buf;
    const size_t r = ::iconv(cd, &in, &left, &to, &room);
    const int err = r == static_cast<size_t>(-1) ? errno : 0;
    converted.append(buf, static_cast<size_t>(to - buf));
    if (err == EILSEQ) {
      utf8::append(converted, kReplacement);
      ++in;
      --left;
    } else if (err == EINVAL) {
      break;  // the rest of the character comes with the next piece
    } else if (err != 0 && err != E2BIG) {
      left = 0;
    }
  }
  // C1 control characters (U+0080-U+009F, C2 80-C2 9F in UTF-8) would act
  // on a terminal that takes them: they become U+FFFD. Looked for in the
  // whole piece's UTF-8, so that no buffer's end parts the two bytes.
  for (size_t i = 0; i < converted.size(); ++i) {
    if (static_cast<unsigned char>(converted[i]) == 0xC2 && i + 1 < converted.size() &&
        static_cast<unsigned char>(converted[i + 1]) < 0xA0) {
      utf8::append(out, kReplacement);
      ++i;
    } else {
      out += converted[i];
    }
  }
  held_.erase(0, held_.size() - left);
}

}  // namespace charset

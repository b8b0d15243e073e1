// Output of another program in the terminal's codeset, turned into UTF-8 as
// it streams, for a reader that takes UTF-8 alone. Control characters and
// escape sequences pass unchanged (ASCII is the same in every codeset taken
// here); a byte that is no character of the codeset, and a C1 control
// character, become U+FFFD. A character cut off at the end of one piece is
// completed by the next.
#pragma once

#include <string>
#include <string_view>

namespace charset {

class CodesetStream {
 public:
  // The codeset as nl_langinfo(CODESET) names it; UTF-8 passes through.
  explicit CodesetStream(std::string_view codeset);
  ~CodesetStream();
  CodesetStream(const CodesetStream&) = delete;
  CodesetStream& operator=(const CodesetStream&) = delete;

  // Appends the UTF-8 form of the next piece to out.
  void convert(std::string_view piece, std::string& out);

 private:
  void* cd_ = nullptr;  // iconv_t; nullptr for UTF-8
  std::string held_;    // the start of a character cut off
};

}  // namespace charset

/*
 * Cuts a block at each CR LF: "a\r\nb" gives "a" and "b", while empty input gives no line.
 */
#include "platform/sink.h"

namespace platform {

void LineSink::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) {
      write_line(bytes);
      return;
    }
    write_line(bytes.substr(0, end));
    bytes.remove_prefix(end + 2);
  }
}

}  // namespace platform

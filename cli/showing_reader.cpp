/*
 * Pulls schedule lines until one yields a showing; rejected lines, the reader's and the caller's
 * alike, go through skip() into one count and one warning output.
 */
#include "cli/showing_reader.h"

#include <unistd.h>

namespace cli {

ShowingReader::ShowingReader(const std::string& path, const std::string& name,
                             model::CivilDate today)
    : input_(path, name), today_(today), warnings_(STDERR_FILENO) {}

bool ShowingReader::next() {
  while (input_.next(line_)) {
    model::ShowingOrReason r = model::showing_of(line_, today_);
    if (r) {
      showing_ = *r.showing;
      return true;
    }
    skip(r.reason);
  }
  warnings_.flush();
  return false;
}

// The warning takes the input's current line number, so a caller must reject a showing before it
// calls next() again.
void ShowingReader::skip(std::string_view reason) {
  skip_warning(warnings_, input_.name(), static_cast<long>(input_.line_number()), reason);
  ++skipped_;
}

std::string channel_and_title(const model::Showing& showing) {
  return std::string(showing.channel) + " " + std::string(showing.title);
}

}  // namespace cli

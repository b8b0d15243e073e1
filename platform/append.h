// Adding one record to the end of a text file, durably.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Appends one record with CR LF, durably: the file is created when missing;
// writing starts at the first byte 26 of the file, where the content every
// reader sees ends, or else at the end; when the byte before the writing
// position is not an LF, a CR LF goes first so the record never merges with
// a hand-edited last line. The record is on disk when the call returns (and
// the directory entry too when the file was created). On a failed write the
// file keeps its former content. Failures raise platform::RuntimeError.
void append_line(const std::string& path, std::string_view line);

}  // namespace platform

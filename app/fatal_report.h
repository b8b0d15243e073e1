// The runtime's fatal error report and the way out after it.
#pragma once

#include <string>

namespace app {

// Exit status after the fatal report, so that a shell or script tells a
// failure from a quit (0).
constexpr int kFatalStatus = 1;

// Exit status when the input ends, as after a hang-up (128 + SIGHUP).
constexpr int kHangUpStatus = 129;

// The report's text: a line end, the message with its location, a line end.
std::string fatal_report_text(const std::string& message);

// Writes the report (the terminal already restored); when neither input nor
// output is redirected, asks for a key. Returns the exit status,
// kFatalStatus.
int fatal_report(const std::string& message, int in_fd, int out_fd);

}  // namespace app

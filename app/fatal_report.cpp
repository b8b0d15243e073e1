#include "app/fatal_report.h"

#include <cstdio>
#include <string_view>
#include <unistd.h>

#include "console/key_wait.h"
#include "platform/syscalls.h"

namespace app {
namespace {

// A location in the form the old runtime printed it, segment and offset; ours
// is a fixed code segment and an offset made from the message, so the same
// failure always reports the same address.
std::string location_for(const std::string& message) {
  unsigned offset = 0x0100;
  for (unsigned char c : message) offset = (offset * 31 + c) & 0xFFFF;
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", 0x1A2Bu, offset);
  return text;
}

}  // namespace

std::string fatal_report_text(const std::string& message) {
  const std::string text = message.empty() ? "Unprintable error" : message;
  return "\r\n" + text + " in " + "line " + "No line number in " + "module " + "REELREGS" +
         " at address " + location_for(text) + "\r\n";
}

int fatal_report(const std::string& message, int in_fd, int out_fd) {
  (void)platform::write_all(out_fd, fatal_report_text(message));
  if (!::isatty(in_fd) || !::isatty(out_fd)) return kFatalStatus;

  (void)platform::write_all(out_fd, std::string_view("\r\nHit any key to return to system"));
  ::usleep(500 * 1000);
  console::wait_for_any_key(in_fd);
  (void)platform::write_all(out_fd, std::string_view("\r\n"));
  return kFatalStatus;
}

}  // namespace app

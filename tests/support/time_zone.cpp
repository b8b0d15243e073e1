/*
 * Changes TZ in the environment and calls tzset() after each change, so that local-time functions
 * follow it at once.
 */
#include "support/time_zone.h"

#include <cstdlib>
#include <ctime>

namespace support {

InZone::InZone(const char* zone) {
  if (const char* old = std::getenv("TZ")) {
    old_ = old;
    had_ = true;
  }
  ::setenv("TZ", zone, 1);
  ::tzset();
}

InZone::~InZone() {
  if (had_) {
    ::setenv("TZ", old_.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace support

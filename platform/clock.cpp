/*
 * Formats the current local date as text.
 */
#include "platform/clock.h"

#include <cstdio>
#include <ctime>

namespace platform {

std::string system_date() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  // tm_mon counts from 0 and tm_year from 1900, hence both additions.
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

}  // namespace platform

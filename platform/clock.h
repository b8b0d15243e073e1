// The system date.
#pragma once

#include <string>

namespace platform {

// Today's local date as ten characters: "MM-DD-YYYY".
std::string system_date();

}  // namespace platform

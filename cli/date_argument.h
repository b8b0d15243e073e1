// The dates the subcommands take (import --from, report --from, ...):
// YYYY-MM-DD, `today` or `tomorrow`, as days counted from 1970-01-01.
#pragma once

#include <optional>
#include <string_view>

namespace cli {

// The day `text` names, `today` being the day the subcommand started on;
// nothing when it names none (31 April, 2026-1-5).
std::optional<long> day_of_argument(std::string_view text, long today);

}  // namespace cli

// The dates the subcommands take (import --from, report --from, ...), read by
// this one parser for every subcommand, as days counted from 1970-01-01:
// YYYY-MM-DD with or without leading zeros (2027-1-5), `today`, `tomorrow`,
// `yesterday`, and +N or -N days from today.
#pragma once

#include <optional>
#include <string_view>

namespace cli {

// The forms as the help and the usage errors name them.
inline constexpr std::string_view kDateForms =
    "YYYY-MM-DD, today, tomorrow, yesterday, +N or -N days";
// The words the shells complete a date with.
inline constexpr std::string_view kDateWords = "today tomorrow yesterday";

// The day `text` names, `today` being the day the subcommand started on;
// nothing when it names none (31 April, 12/24/2026, +N beyond 100000).
std::optional<long> day_of_argument(std::string_view text, long today);

}  // namespace cli

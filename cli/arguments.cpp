/*
 * Keeps the options given as a list and finds them by address. The readers of single values go
 * through text(), sharing its last-value rule and its nullopt for an absent option.
 */
#include "cli/arguments.h"

#include <cstdlib>

#include "cli/date_argument.h"

namespace cli {

// A copy of an Option is not found, and the first entry wins, so all values of one option belong
// in a single add().
const Arguments::Given* Arguments::find(const Option& option) const {
  for (const Given& g : given_) {
    if (g.option == &option) return &g;
  }
  return nullptr;
}

void Arguments::add(const Option& option, std::vector<std::string> values) {
  given_.push_back(Given{&option, std::move(values)});
}

std::optional<std::string> Arguments::text(const Option& option) const {
  const Given* g = find(option);
  if (g == nullptr || g->values.empty()) return std::nullopt;
  return g->values.back();
}

std::optional<std::string> Arguments::output(const Option& option) const {
  std::optional<std::string> file = text(option);
  if (file == "-") file.reset();
  return file;
}

const std::vector<std::string>& Arguments::all(const Option& option) const {
  // Static, because the reference returned must outlive the call.
  static const std::vector<std::string> kNone;
  const Given* g = find(option);
  return g == nullptr ? kNone : g->values;
}

std::optional<long> Arguments::number(const Option& option) const {
  const auto value = text(option);
  if (!value) return std::nullopt;
  // Base 10 keeps leading zeros harmless: "010" is 10, not octal 8.
  return std::strtol(value->c_str(), nullptr, 10);
}

std::optional<long> Arguments::day(const Option& option) const {
  const auto value = text(option);
  if (!value) return std::nullopt;
  return day_of_argument(*value, today_);
}

}  // namespace cli

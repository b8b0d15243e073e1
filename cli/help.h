// The text of `reelregs --help`, made from the table of subcommands; the
// manual page (docs/reelregs.1) says the same.
#pragma once

#include <string>

namespace cli {

std::string help_text();

}  // namespace cli

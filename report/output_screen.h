// The output screen, the file-name entry, and the report's destinations.
#pragma once

#include "app/program.h"

namespace report {

app::ScreenId output_screen(app::Program& p);

}  // namespace report

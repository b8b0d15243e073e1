// The entry form "ADD NEW MOVIE DATA": the only place where records are made.
#pragma once

#include "app/program.h"

namespace schedule {

app::ScreenId entry_form(app::Program& p);

}  // namespace schedule

// The entry form "ADD NEW MOVIE DATA": the only place where records are made.
#pragma once

#include "widgets/program.h"

namespace schedule {

widgets::ScreenId entry_form(widgets::Program& p);

}  // namespace schedule

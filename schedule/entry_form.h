// The entry form "ADD NEW MOVIE DATA": the only place where records are made.
#pragma once

#include "model/program.h"

namespace schedule {

model::ScreenId entry_form(model::Program& p);

}  // namespace schedule

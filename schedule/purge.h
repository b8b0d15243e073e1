// The purge confirmation and the purge: every entry dated before today goes.
#pragma once

#include "app/program.h"

namespace schedule {

app::ScreenId purge_confirmation(app::Program& p);

}  // namespace schedule

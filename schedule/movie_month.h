// The change-movie-month screen: the month marker and the selected month.
#pragma once

#include "app/program.h"

namespace schedule {

app::ScreenId change_movie_month(app::Program& p);

}  // namespace schedule

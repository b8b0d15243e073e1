// The change-movie-month screen: the month marker and the selected month.
#pragma once

#include "widgets/program.h"

namespace schedule {

widgets::ScreenId change_movie_month(widgets::Program& p);

}  // namespace schedule

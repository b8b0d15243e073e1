// The change-movie-month screen: the month marker and the selected month.
#pragma once

#include "model/program.h"

namespace schedule {

model::ScreenId change_movie_month(model::Program& p);

}  // namespace schedule

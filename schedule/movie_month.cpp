#include "schedule/movie_month.h"

namespace schedule {

// Until the screen is built, C returns to the modify-schedule menu.
app::ScreenId change_movie_month(app::Program&) { return app::ScreenId::ModifyMenu; }

}  // namespace schedule

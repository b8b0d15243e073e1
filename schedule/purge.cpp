#include "schedule/purge.h"

namespace schedule {

// Until the purge is built, P leads back to the main menu.
app::ScreenId purge_confirmation(app::Program&) { return app::ScreenId::MainMenu; }

}  // namespace schedule

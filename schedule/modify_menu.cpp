#include "schedule/modify_menu.h"

namespace schedule {

// Until the modify-schedule menu is built, M leads back to the main menu.
app::ScreenId modify_menu(app::Program&) { return app::ScreenId::MainMenu; }
app::ScreenId sort_screen(app::Program&) { return app::ScreenId::MainMenu; }
app::ScreenId raw_file_view(app::Program&) { return app::ScreenId::MainMenu; }
app::ScreenId raw_file_edit(app::Program&) { return app::ScreenId::MainMenu; }

}  // namespace schedule

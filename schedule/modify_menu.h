// The modify-schedule menu, the sort screen, the raw-file view and the raw-file edit.
#pragma once

#include "app/program.h"

namespace schedule {

app::ScreenId modify_menu(app::Program& p);
app::ScreenId sort_screen(app::Program& p);
app::ScreenId raw_file_view(app::Program& p);
app::ScreenId raw_file_edit(app::Program& p);

}  // namespace schedule

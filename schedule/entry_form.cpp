#include "schedule/entry_form.h"

namespace schedule {

// Until the entry form is built, A returns to the modify-schedule menu.
app::ScreenId entry_form(app::Program&) { return app::ScreenId::ModifyMenu; }

}  // namespace schedule

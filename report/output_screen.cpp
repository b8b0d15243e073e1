#include "report/output_screen.h"

namespace report {

// Until the output screen is built, O leads back to the main menu.
app::ScreenId output_screen(app::Program&) { return app::ScreenId::MainMenu; }

}  // namespace report

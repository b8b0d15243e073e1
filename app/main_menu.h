// Start-up, the main menu and the quit confirmation.
#pragma once

#include "widgets/program.h"

namespace app {

using widgets::Program;
using widgets::ScreenId;

// Sets the file names, the month names and today's values from the system
// date, shows the introduction and waits for any key.
void start_up(Program& p);

ScreenId main_menu(Program& p);
ScreenId quit_confirmation(Program& p);

// Runs screens from `first` until one returns End.
void run_screens(Program& p, ScreenId first);

}  // namespace app

// The purge confirmation and the purge: every entry dated before today goes.
#pragma once

#include <string>

#include "model/calendar.h"
#include "widgets/program.h"

namespace schedule {

// Asks for Y or N; Y purges the schedule file as of today's start-up date.
// Returns the main menu either way.
widgets::ScreenId purge_confirmation(widgets::Program& p);

// The purge's file work (store::purge_files) as of `today`: the lines
// model::PurgeRule keeps stay.
void purge_files(const std::string& schedule_file, const std::string& old_file,
                 model::CivilDate today);

}  // namespace schedule

// The purge confirmation and the purge: every entry dated before today goes.
#pragma once

#include <string>
#include <string_view>

#include "widgets/program.h"

namespace schedule {

// Asks for Y or N; Y purges the schedule file as of today's start-up date.
// Returns the main menu either way.
widgets::ScreenId purge_confirmation(widgets::Program& p);

// A line stays when its date key (its first four characters, fewer on a
// shorter line), compared as text by character codes, is not smaller than
// today's date key.
bool purge_keeps(std::string_view line, std::string_view today_key);

// The purge's file work (store::purge_files) as of today's date key: the
// lines purge_keeps keeps stay.
void purge_files(const std::string& schedule_file, const std::string& old_file,
                 const std::string& today_key);

}  // namespace schedule

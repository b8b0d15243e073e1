// The modify-schedule menu, the sort screen, the raw-file view and the raw-file edit.
#pragma once

#include <string>

#include "widgets/program.h"

namespace schedule {

widgets::ScreenId modify_menu(widgets::Program& p);
widgets::ScreenId sort_screen(widgets::Program& p);
widgets::ScreenId raw_file_view(widgets::Program& p);
widgets::ScreenId raw_file_edit(widgets::Program& p);

// The command lines handed to the command interpreter for a schedule file.
std::string view_command(const std::string& file);          // "TYPE F | MORE"
std::string edit_command(const std::string& file);          // "ED F"
std::string sort_command(const std::string& file);          // "SORT <F >F"
std::string reverse_sort_command(const std::string& file);  // "SORT /R <F >F"

}  // namespace schedule

// The output screen, the file-name entry, and the report's destinations.
#pragma once

#include <string>
#include <string_view>

#include "widgets/program.h"

namespace report {

widgets::ScreenId output_screen(widgets::Program& p);

// Destinations that are devices, not files.
inline constexpr const char* kPrinter = "LPT1:";
inline constexpr const char* kScreen = "SCRN:";

// Where a destination name leads. The device names are taken in any letter
// case, as the old platform took them: "lpt1:" is the printer and "Scrn:" the
// screen. A name of blanks alone raises "Bad file name".
enum class Destination { Printer, Screen, File };
Destination destination_of(std::string_view name);

// Writes the schedule report to `destination` (see destination_of); only the
// exact "SCRN:" is followed by the continue prompt. A missing schedule file is an empty schedule.
// Both files are closed when it returns; every failure raises platform::Error.
void write_schedule_report(widgets::Program& p, const std::string& destination);

// Whether writing to `destination` would write the schedule file: the same
// file when the schedule file exists, else the same name in the same directory.
bool names_schedule_file(const std::string& destination, const std::string& schedule_file);

}  // namespace report

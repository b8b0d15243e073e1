// The output screen, the file-name entry, and the report's destinations.
#pragma once

#include <string>

#include "model/program.h"

namespace report {

model::ScreenId output_screen(model::Program& p);

// Destinations that are devices, not files.
inline constexpr const char* kPrinter = "LPT1:";
inline constexpr const char* kScreen = "SCRN:";

// Writes the schedule report to `destination`: "LPT1:" the printer, "SCRN:"
// the screen (followed by the continue prompt), any other text a file of that
// name. A missing schedule file is an empty schedule. Both files are closed
// when it returns; every failure raises platform::RuntimeError.
void write_schedule_report(model::Program& p, const std::string& destination);

// Whether writing to `destination` would write the schedule file: the same
// file when the schedule file exists, else the same name in the same directory.
bool names_schedule_file(const std::string& destination, const std::string& schedule_file);

}  // namespace report

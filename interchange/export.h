// The whole schedule as an iCalendar or XMLTV file: every line with a showing
// (model/showing_time.h) becomes one event or programme; a line without one
// is skipped with its reason, and so is, for XMLTV, a line whose title is
// empty or all blanks (XMLTV wants a title). The schedule file is only read.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "interchange/line_sink.h"
#include "model/showing_time.h"

namespace interchange {

enum class Format { ics, xmltv };

// Told of each skipped line: its number (from 1) and the reason.
using SkipReport = std::function<void(long line_number, const std::string& reason)>;

struct ExportCounts {
  long exported = 0;
  long skipped = 0;
};

// Reads the schedule at `schedule` (raising platform::Error when it
// cannot) and writes it to `out`. `stamp` is the DTSTAMP of the events.
ExportCounts export_schedule(const std::string& schedule, Format format, model::CivilDate today,
                             time_t stamp, LineSink& out, const SkipReport& skipped);

}  // namespace interchange

// The schedule as an iCalendar or XMLTV file: every line with a showing
// (model/showing_time.h) dated in the window becomes one event or programme;
// a line without one is skipped with its reason, and so is a line whose
// title is empty or all blanks (nothing would name the event or programme). The iCalendar
// events come in the order of the file; the XMLTV programmes in time order,
// as tv_sort writes them (start, then stop, then channel id, then the order
// of the file). Nothing at all is written when no showing is exported: an
// empty calendar or listings file is valid to neither format's checkers. The
// schedule file is only read.
#pragma once

#include <climits>
#include <ctime>
#include <functional>
#include <string>

#include "model/showing_time.h"
#include "platform/sink.h"
#include "store/schedule_file.h"

namespace interchange {

enum class Format { ics, xmltv, vdir };  // vdir: interchange/vdir.h

struct ExportOptions {
  Format format = Format::ics;
  model::CivilDate today;    // for the year of each showing
  time_t stamp = 0;          // the DTSTAMP of the events
  long from_day = LONG_MIN;  // the window: days since 1970-01-01 of the
  long to_day = LONG_MAX;    // showings' dates, both included
  int alarm_minutes = -1;    // a display reminder that many minutes before
                             // each event; none when negative
};

// Told of each skipped line: its number (from 1) and the reason.
using SkipReport = std::function<void(long line_number, const std::string& reason)>;

struct ExportCounts {
  long exported = 0;
  long skipped = 0;         // lines without a showing (or, for XMLTV, a title)
  long outside_window = 0;  // showings dated outside the window
};

// The showings to export as events, in the order of the file, each with its
// UID (interchange/ics_writer.h); the lines skipped are told to `skipped`.
// Raises platform::Error when the schedule cannot be read.
using EventVisitor = std::function<void(const std::string& uid, const model::Showing& showing)>;
ExportCounts for_each_event(const store::ScheduleFile& schedule, const ExportOptions& options,
                            const SkipReport& skipped, const EventVisitor& visit);

// Reads the schedule (raising platform::Error when it cannot)
// and writes it to `out`.
ExportCounts export_schedule(const store::ScheduleFile& schedule, const ExportOptions& options,
                             platform::Sink& out, const SkipReport& skipped);

}  // namespace interchange

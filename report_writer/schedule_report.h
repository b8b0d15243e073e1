// The schedule report: the header, a date heading whenever the date changes
// from one record to the next (file order), and one entry block per record with
// the showing's end time. The writer knows nothing of where the lines come from
// or go to.
#pragma once

#include <string>
#include <string_view>

#include "model/dates.h"
#include "platform/sink.h"

namespace report {

// The end of a showing on the 12-hour clock.
struct EndTime {
  int hour = 0;           // printed without blank or zero
  int minutes = 0;        // printed as two digits
  std::string_view half;  // "am" or "pm" (or the start's half of day as cut)
};

// A function of its inputs alone. `half` is the start's half of day as cut
// from the record; the result's half is either that text or a literal.
EndTime end_time(int hour, int minutes, std::string_view half, int length_hours,
                 int length_minutes);

// Where the report's input lines come from: the schedule file's lines, in order.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line without its line end; false at the end. The view holds
  // until the next call.
  virtual bool next(std::string_view& line) = 0;
};

// A source with no lines: the schedule before its first entry.
class EmptySource : public LineSource {
 public:
  bool next(std::string_view&) override { return false; }
};

// The 75 dashes between the parts of the report.
std::string_view rule_line();

// Writes the whole report: the six header lines with `date_text` (the date
// when the report is made, "MM-DD-YYYY"), then every record of `source`.
// The sink gets blocks of whole lines, each ended by CR LF (the bytes a file
// and the printer get), a few hundred kilobytes at a time, by write(); a
// LineSink takes them line by line.
// The grouping starts fresh with every call.
void write_report(LineSource& source, platform::Sink& sink, const model::Dates& dates,
                  std::string_view date_text);

}  // namespace report

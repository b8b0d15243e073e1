// An iCalendar (RFC 5545) calendar of the schedule, built with libical: one
// VCALENDAR, one VEVENT per showing with times in UTC, each in the category
// Movie and, when asked, with a display reminder (VALARM) before it.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/sink.h"

namespace interchange {

// FNV-1a, 64 bits, of a record line: stable across runs, machines and versions.
uint64_t line_hash(std::string_view line);

// The stable UID of a showing: a hash of its record line and its occurrence
// number among equal lines (0 for the first), so that exporting the same
// schedule again gives the same UIDs.
std::string showing_uid(std::string_view line, uint32_t occurrence);

class IcsWriter {
 public:
  // `stamp` is the DTSTAMP of every event; `alarm_minutes`, when 0 or more,
  // puts a reminder that many minutes before each. The calendar's opening
  // lines are written with the first event.
  IcsWriter(platform::Sink& out, time_t stamp, int alarm_minutes = -1);
  ~IcsWriter();
  IcsWriter(const IcsWriter&) = delete;
  IcsWriter& operator=(const IcsWriter&) = delete;

  // A showing: its UID, the record's channel and title (CP437 bytes), its
  // start and end, its playing time in minutes.
  void event(const std::string& uid, std::string_view record_channel, std::string_view title,
             time_t start, time_t end, int minutes);
  // The closing END:VCALENDAR (and the opening lines, when no event came).
  void finish();

 private:
  void begin();
  void put_lines(std::string_view text);
  void put(char* serialised);

  platform::Sink& out_;
  bool begun_ = false;
  struct Event;
  Event* event_;
};

}  // namespace interchange

// An iCalendar (RFC 5545) calendar of the schedule, built with libical: one
// VCALENDAR, one VEVENT per showing with times in UTC, each in the category
// Movie, transparent (a showing does not make its viewer busy) and, when
// asked, with a display reminder (VALARM) before it. A blank channel gives
// no LOCATION.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/sink.h"

namespace interchange {

// What makes a showing the event it is: its date with the year it was given,
// its start on the 12-hour clock, its channel and its title (the blanks at
// either end of both dropped). The playing time is not part of it: a showing that runs
// longer stays the same event. The same line is the same event within a
// year and another event in the next.
struct ShowingIdentity {
  int year = 0;
  int month = 0;
  int day = 0;
  int start_hour = 0;  // 1-12
  int start_minutes = 0;
  std::string_view half;  // "am" or "pm"
  std::string_view channel;
  std::string_view title;
};

// The hash of an identity (FNV-1a over its fields).
uint64_t identity_hash(const ShowingIdentity& identity);

// The stable UID of a showing: its date and start ("20270112T2015"), the
// hash of its identity and its occurrence number among showings of the same
// identity (0 for the first), so that exporting the same schedule again, or
// the schedule with lines added at its end, gives the same UIDs. Every UID
// ends in "@reelregs"; its characters are letters, digits, "-" and "@" (it
// names a file of a vdir).
std::string showing_uid(const ShowingIdentity& identity, uint32_t occurrence);
inline constexpr std::string_view kUidDomain = "@reelregs";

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
  // The next event begins a new calendar (for one calendar per event, each
  // into a sink of its own).
  void restart() { begun_ = false; }

 private:
  void begin();
  void put_lines(std::string_view text);
  void put(char* serialised);

  platform::Sink& out_;
  bool begun_ = false;
  std::string head_;  // the calendar's lines before its first event
  struct Event;
  Event* event_;
};

}  // namespace interchange

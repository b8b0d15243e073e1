/*
 * Turns showings into iCalendar text, with libical doing the escaping and folding and a sink
 * taking the lines. The constructor builds one event's properties, and each call of event() gives
 * them new values and writes them between BEGIN and END lines of its own, opening the calendar
 * first when needed. finish() must come after the last event to close the calendar, and restart()
 * lets the next event open another from the kept opening lines. The UID functions stand apart from
 * the writer: they depend on their arguments alone, and the caller passes the UID in.
 */
#include "interchange/ics_writer.h"

#include <libical/ical.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "charset/cp437.h"
#include "interchange/text.h"

namespace interchange {

namespace {

// FNV-1a, 64 bits: stable across runs, machines and versions.
uint64_t fnv1a(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : bytes) {
    // Through unsigned char, because plain char may be signed: a CP437 byte above 127 would
    // otherwise be sign-extended and flip the upper bits of the hash on some platforms only.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// "YYYYMMDDTHHMM", the start on the 24-hour clock.
std::string date_and_start(const ShowingIdentity& s) {
  // The remainder turns hour 12 into 0 before the afternoon's 12 is added: 12:05 am gives 0005,
  // 12:05 pm gives 1205 and 8:15 pm gives 2015.
  int hour = s.start_hour % 12;
  if (s.half == "pm") hour += 12;
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d", s.year, s.month, s.day, hour,
                s.start_minutes);
  return text;
}

}  // namespace

uint64_t identity_hash(const ShowingIdentity& identity) {
  // The fields parted by a byte no record holds, so that no two identities
  // make the same text.
  std::string text = date_and_start(identity);
  text += '\n';
  // Blanks are trimmed so that the padding of a record's field does not change the hash, and with
  // it the UID.
  text += trim_blanks(identity.channel);
  text += '\n';
  text += trim_blanks(identity.title);
  return fnv1a(text);
}

std::string showing_uid(const ShowingIdentity& identity, uint32_t occurrence) {
  char text[96];
  // The hash is padded to 16 hex digits, so its part of the UID has a fixed width. The occurrence
  // number is what keeps showings with equal identities apart, since their date and hash are the
  // same.
  std::snprintf(text, sizeof text, "%s-%016llx-%u", date_and_start(identity).c_str(),
                static_cast<unsigned long long>(identity_hash(identity)), occurrence);
  return std::string(text).append(kUidDomain);
}

// One VEVENT kept for the whole export: each showing sets its properties and
// serialises it, so no component is built and freed per showing.
struct IcsWriter::Event {
  // Owns the properties below except the reminder's description; it is never serialised whole.
  icalcomponent* component = nullptr;
  icalproperty* uid = nullptr;
  icalproperty* dtstart = nullptr;
  icalproperty* dtend = nullptr;
  icalproperty* summary = nullptr;
  icalproperty* location = nullptr;
  icalproperty* description = nullptr;
  // Never added to the component above, so it is serialised and freed on its own.
  icalcomponent* alarm = nullptr;  // the reminder, when there is one
  icalproperty* alarm_description = nullptr;
  // The same in every event: serialised once.
  std::string dtstamp;
  std::string categories;
  std::string transparent;
};

namespace {

icaltimetype utc_time(time_t t) {
  return icaltime_from_timet_with_zone(t, 0, icaltimezone_get_utc_timezone());
}

[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string("iCalendar: ") + what + ": " +
                           icalerror_strerror(icalerrno));
}

// The _r calls of libical hand over a malloc'd string, so it is copied and then released with
// free.
std::string serialised(icalproperty* property) {
  char* text = icalproperty_as_ical_string_r(property);
  if (text == nullptr) fail("serialising");
  std::string result(text);
  std::free(text);
  return result;
}

}  // namespace

// libical gives each component as lines ended by CR LF, folded and escaped.
void IcsWriter::put_lines(std::string_view text) {
  // Each line goes to the sink without its CR LF. A last piece with no line end is written too,
  // and the check on the remaining size keeps remove_prefix from going past the end.
  while (!text.empty()) {
    size_t end = text.find("\r\n");
    if (end == std::string_view::npos) end = text.size();
    out_.write_line(text.substr(0, end));
    text.remove_prefix(end + 2 <= text.size() ? end + 2 : text.size());
  }
}

// Takes ownership of the string, which must come from one of libical's _r calls.
void IcsWriter::put(char* serialised) {
  if (serialised == nullptr) fail("serialising");
  put_lines(serialised);
  std::free(serialised);
}

void IcsWriter::begin() {
  begun_ = true;
  // After restart() the opening lines are already known and are written again without building a
  // calendar.
  if (!head_.empty()) {
    out_.write(head_);
    return;
  }
  icalcomponent* calendar = icalcomponent_new_vcalendar();
  icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Reel Register//reelregs//EN"));
  icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar, icalproperty_new_calscale("GREGORIAN"));
  char* text = icalcomponent_as_ical_string_r(calendar);
  icalcomponent_free(calendar);
  if (text == nullptr) fail("serialising");
  // Everything up to the calendar's END line: the events go in between.
  std::string head(text);
  std::free(text);
  // libical serialises an empty calendar complete with its END line. Cutting there leaves the line
  // break before it in place, so the first event starts on a new line.
  const size_t end = head.rfind("END:VCALENDAR");
  if (end == std::string::npos) fail("serialising");
  head.resize(end);
  head_ = head;
  out_.write(head_);
}

IcsWriter::IcsWriter(platform::Sink& out, time_t stamp, int alarm_minutes)
    : out_(out), event_(new Event) {
  Event& e = *event_;
  e.component = icalcomponent_new_vevent();
  if (e.component == nullptr) fail("creating an event");
  // The "-" texts and the stamp used as start and end only fill the properties; event() replaces
  // them before anything is written.
  e.uid = icalproperty_new_uid("-");
  icalcomponent_add_property(e.component, e.uid);
  icalproperty* dtstamp = icalproperty_new_dtstamp(utc_time(stamp));
  icalcomponent_add_property(e.component, dtstamp);
  // The text is taken now, so a later change to this property would not show in the events.
  e.dtstamp = serialised(dtstamp);
  e.dtstart = icalproperty_new_dtstart(utc_time(stamp));
  icalcomponent_add_property(e.component, e.dtstart);
  e.dtend = icalproperty_new_dtend(utc_time(stamp));
  icalcomponent_add_property(e.component, e.dtend);
  e.summary = icalproperty_new_summary("-");
  icalcomponent_add_property(e.component, e.summary);
  e.location = icalproperty_new_location("-");
  icalcomponent_add_property(e.component, e.location);
  e.description = icalproperty_new_description("-");
  icalcomponent_add_property(e.component, e.description);
  icalproperty* categories = icalproperty_new_categories("Movie");
  icalcomponent_add_property(e.component, categories);
  e.categories = serialised(categories);
  icalproperty* transparent = icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT);
  icalcomponent_add_property(e.component, transparent);
  e.transparent = serialised(transparent);
  if (alarm_minutes >= 0) {
    e.alarm = icalcomponent_new_valarm();
    if (e.alarm == nullptr) fail("creating a reminder");
    icalcomponent_add_property(e.alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icaltriggertype trigger{};
    // A null time makes libical write the trigger as a duration; negative seconds put it before
    // the start, so 15 minutes become -900.
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_from_int(-alarm_minutes * 60);
    icalcomponent_add_property(e.alarm, icalproperty_new_trigger(trigger));
    e.alarm_description = icalproperty_new_description("-");
    icalcomponent_add_property(e.alarm, e.alarm_description);
  }
}

IcsWriter::~IcsWriter() {
  // Freeing the component frees the properties added to it, so they must not be freed one by one.
  if (event_->component != nullptr) icalcomponent_free(event_->component);
  if (event_->alarm != nullptr) icalcomponent_free(event_->alarm);
  delete event_;
}

void IcsWriter::event(const std::string& uid, std::string_view record_channel,
                      std::string_view title, time_t start, time_t end, int minutes) {
  if (!begun_) begin();
  Event& e = *event_;
  const std::string channel = cp437::text_to_utf8(trim_blanks(record_channel));
  icalproperty_set_uid(e.uid, uid.c_str());
  icalproperty_set_dtstart(e.dtstart, utc_time(start));
  icalproperty_set_dtend(e.dtend, utc_time(end));
  const std::string summary = cp437::text_to_utf8(title);
  icalproperty_set_summary(e.summary, summary.c_str());
  icalproperty_set_location(e.location, channel.c_str());
  char length[16];
  // Hours and two-digit minutes: 125 minutes give 2:05.
  std::snprintf(length, sizeof length, "%d:%02d", minutes / 60, minutes % 60);
  const std::string description =
      (channel.empty() ? std::string() : "Channel: " + channel + "\n") + "Playing time: " + length;
  icalproperty_set_description(e.description, description.c_str());
  // The event as libical serialises its component (its properties in the
  // order they were added, between its BEGIN and END lines), each property
  // serialised by libical, the stamp once for all.
  out_.write_line("BEGIN:VEVENT");
  put(icalproperty_as_ical_string_r(e.uid));
  put_lines(e.dtstamp);
  put(icalproperty_as_ical_string_r(e.dtstart));
  put(icalproperty_as_ical_string_r(e.dtend));
  put(icalproperty_as_ical_string_r(e.summary));
  // The property still exists for a blank channel, holding an empty text; it is only left out of
  // the output.
  if (!channel.empty()) put(icalproperty_as_ical_string_r(e.location));
  put(icalproperty_as_ical_string_r(e.description));
  put_lines(e.categories);
  put_lines(e.transparent);
  if (e.alarm != nullptr) {
    // The reminder shows the event's title, so its text must be renewed for each event before it
    // is serialised.
    icalproperty_set_description(e.alarm_description, summary.c_str());
    put(icalcomponent_as_ical_string_r(e.alarm));
  }
  out_.write_line("END:VEVENT");
}

void IcsWriter::finish() {
  // Without any event the opening lines are still due, or the END line would close nothing.
  if (!begun_) begin();
  out_.write_line("END:VCALENDAR");
}

}  // namespace interchange

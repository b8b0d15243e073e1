#include "interchange/export.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "interchange/ics_writer.h"
#include "interchange/text.h"
#include "interchange/xmltv_writer.h"
#include "model/calendar.h"
#include "model/record.h"
#include "store/line_reader.h"

namespace interchange {

namespace {

// The shortest line with a showing: month, day, start, half of day and
// playing time, with no channel and no title.
constexpr size_t kLeastShowing = 13;

// The occurrence number of a UID: how many showings of the same identity
// came before. Only an identity that some other line shares needs counting,
// so a first reading gathers the identity hashes of the lines (8 bytes each,
// the one memory that grows with the schedule), and only those that come
// more than once keep a count. The first reading may take in lines that
// turn out to have no showing: a hash counted needlessly changes no
// occurrence number, which the second reading alone gives.
class Occurrences {
 public:
  explicit Occurrences(std::vector<uint64_t> hashes) {
    std::sort(hashes.begin(), hashes.end());
    size_t repeated = 0;
    for (size_t i = 0; i + 1 < hashes.size();) {
      size_t j = i + 1;
      while (j < hashes.size() && hashes[j] == hashes[i]) ++j;
      if (j - i > 1) hashes[repeated++] = hashes[i];
      i = j;
    }
    size_t capacity = 16;
    while (capacity < repeated * 2) capacity *= 2;
    keys_.assign(capacity, 0);
    counts_.assign(capacity, 0);
    for (size_t k = 0; k < repeated; ++k) keys_[slot(key_of(hashes[k]))] = key_of(hashes[k]);
  }

  // The occurrence number of the showing of this hash (0 the first time).
  uint32_t next(uint64_t hash) {
    const size_t i = slot(key_of(hash));
    return keys_[i] == 0 ? 0 : counts_[i]++;
  }

 private:
  static uint64_t key_of(uint64_t hash) { return hash == 0 ? 1 : hash; }  // 0 marks a free slot
  size_t slot(uint64_t key) const {
    const size_t mask = keys_.size() - 1;
    size_t i = static_cast<size_t>(key) & mask;
    while (keys_[i] != 0 && keys_[i] != key) i = (i + 1) & mask;
    return i;
  }

  std::vector<uint64_t> keys_;
  std::vector<uint32_t> counts_;
};

// The number a field of digits stands for, after leading blanks; -1 when
// it holds anything else.
int field_number(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  if (field.empty()) return -1;
  int n = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The identity of the showing a line would have, read from its columns
// alone (no time zone, no checks): the same as that of its showing when it
// has one.
std::optional<ShowingIdentity> identity_in_columns(std::string_view line, model::CivilDate today) {
  const model::RecordFields f = model::cut(line);
  const int month = field_number(f.month);
  const int day = field_number(f.day);
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return ShowingIdentity{
      .year = model::nearest_year(month, day, today),
      .month = month,
      .day = day,
      .start_hour = field_number(f.start_hour),
      .start_minutes = field_number(f.start_minutes),
      .half = f.half,
      .channel = f.channel,
      .title = f.title,
  };
}

// The identity hashes of the lines that may have a showing, in a first
// reading.
std::vector<uint64_t> identity_hashes(const store::ScheduleFile& schedule, model::CivilDate today) {
  store::LineReader reader(schedule);
  std::vector<uint64_t> hashes;
  // Room for as many as the file could hold: the pages never written to take
  // no memory.
  hashes.reserve(static_cast<size_t>(reader.size_at_open()) / (kLeastShowing + 1) + 1);
  std::string_view line;
  while (reader.next_view(line)) {
    if (line.size() < kLeastShowing) continue;
    if (const std::optional<ShowingIdentity> identity = identity_in_columns(line, today))
      hashes.push_back(identity_hash(*identity));
  }
  return hashes;
}

// XMLTV wants a title that is not all white space: a blank, and byte 255,
// which code page 437 shows as a no-break space, are white space.
bool blank_title(std::string_view title) {
  return title.find_first_not_of(" \xff") == std::string_view::npos;
}
constexpr const char* kNoTitle = "title: empty (an XMLTV programme needs one)";
constexpr const char* kNoSummary = "title: empty (nothing to name the event by)";

std::string record_channel(std::string_view channel) {
  std::string c(channel);
  c.resize(3, ' ');
  return c;
}

// Whether the showing's date lies in the window.
bool in_window(const model::Showing& s, const ExportOptions& options) {
  const long day = model::days_from_civil({s.year, s.month, s.day});
  return day >= options.from_day && day <= options.to_day;
}

ExportCounts export_ics(const store::ScheduleFile& schedule, const ExportOptions& options,
                        platform::Sink& out, const SkipReport& skipped) {
  IcsWriter writer(out, options.stamp, options.alarm_minutes);
  const ExportCounts counts = for_each_event(
      schedule, options, skipped, [&](const std::string& uid, const model::Showing& s) {
        writer.event(uid, s.channel, s.title, s.start, s.end, s.playing_minutes);
      });
  if (counts.exported > 0) writer.finish();
  return counts;
}

// One programme kept for the sort: its times, its channel (an index into
// the channels met), its title (a place in one text of all titles) and its
// line number.
struct Programme {
  time_t start;
  size_t title_at;
  uint32_t title_size;
  uint32_t channel;
  uint32_t order;    // its place among the programmes, in the file's order
  uint16_t minutes;  // the playing time: the end is start + minutes
};

ExportCounts export_xmltv(const store::ScheduleFile& schedule, const ExportOptions& options,
                          platform::Sink& out, const SkipReport& skipped) {
  ExportCounts counts;
  std::vector<Programme> programmes;
  std::string titles;
  std::vector<std::string> channels;  // as the records hold them, in the order first met
  std::unordered_map<std::string, uint32_t>
      channel_index;  // by the channel without trailing blanks
  {
    store::LineReader reader(schedule);
    // Room for as many programmes and title bytes as the file could hold, so
    // that neither grows by copying itself: the pages never written take no
    // memory.
    const auto size = static_cast<size_t>(reader.size_at_open());
    programmes.reserve(size / (kLeastShowing + 1) + 1);
    titles.reserve(size);
    std::string_view line;
    long number = 0;
    while (reader.next_view(line)) {
      ++number;
      const model::ShowingOrReason s = model::showing_of(line, options.today);
      if (!s || blank_title(s.showing->title)) {
        ++counts.skipped;
        skipped(number, s ? kNoTitle : s.reason);
        continue;
      }
      if (!in_window(*s.showing, options)) {
        ++counts.outside_window;
        continue;
      }
      std::string channel = record_channel(s.showing->channel);
      // Channels that differ only in trailing blanks are one channel.
      std::string key = channel;
      while (!key.empty() && key.back() == ' ') key.pop_back();
      const auto [it, added] =
          channel_index.try_emplace(key, static_cast<uint32_t>(channels.size()));
      if (added) channels.push_back(std::move(channel));
      programmes.push_back(Programme{s.showing->start, titles.size(),
                                     static_cast<uint32_t>(s.showing->title.size()), it->second,
                                     static_cast<uint32_t>(programmes.size()),
                                     static_cast<uint16_t>(s.showing->playing_minutes)});
      titles.append(s.showing->title);
    }
  }
  counts.exported = static_cast<long>(programmes.size());
  if (programmes.empty()) return counts;

  // tv_sort's order: start, stop, channel id as text, then the file's order.
  std::vector<uint32_t> id_rank(channels.size());
  {
    std::vector<std::pair<std::string, uint32_t>> ids;
    for (uint32_t c = 0; c < channels.size(); ++c) ids.emplace_back(channel_id(channels[c]), c);
    std::sort(ids.begin(), ids.end());
    for (uint32_t r = 0; r < ids.size(); ++r) id_rank[ids[r].second] = r;
  }
  std::sort(programmes.begin(), programmes.end(), [&](const Programme& a, const Programme& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.minutes != b.minutes) return a.minutes < b.minutes;
    if (a.channel != b.channel) return id_rank[a.channel] < id_rank[b.channel];
    return a.order < b.order;
  });

  XmltvWriter writer(out);
  for (const std::string& channel : channels) writer.channel(channel);
  for (const Programme& p : programmes) {
    writer.programme(channels[p.channel], std::string_view(titles).substr(p.title_at, p.title_size),
                     p.start, p.start + p.minutes * 60, p.minutes);
  }
  writer.finish();
  return counts;
}

}  // namespace

ExportCounts for_each_event(const store::ScheduleFile& schedule, const ExportOptions& options,
                            const SkipReport& skipped, const EventVisitor& visit) {
  ExportCounts counts;
  Occurrences occurrences(identity_hashes(schedule, options.today));
  store::LineReader reader(schedule);
  std::string_view line;
  long number = 0;
  while (reader.next_view(line)) {
    ++number;
    const model::ShowingOrReason s = model::showing_of(line, options.today);
    if (!s) {
      ++counts.skipped;
      skipped(number, s.reason);
      continue;
    }
    const model::Showing& showing = *s.showing;
    // Counted for every line with a showing, so that a showing's UID is the
    // same whatever the window.
    const ShowingIdentity identity{showing.year,       showing.month,         showing.day,
                                   showing.start_hour, showing.start_minutes, showing.half,
                                   showing.channel,    showing.title};
    const uint32_t occurrence = occurrences.next(identity_hash(identity));
    if (blank_title(showing.title)) {
      ++counts.skipped;
      skipped(number, kNoSummary);
      continue;
    }
    if (!in_window(showing, options)) {
      ++counts.outside_window;
      continue;
    }
    visit(showing_uid(identity, occurrence), showing);
    ++counts.exported;
  }
  return counts;
}

ExportCounts export_schedule(const store::ScheduleFile& schedule, const ExportOptions& options,
                             platform::Sink& out, const SkipReport& skipped) {
  return options.format == Format::ics ? export_ics(schedule, options, out, skipped)
                                       : export_xmltv(schedule, options, out, skipped);
}

}  // namespace interchange

#include "interchange/export.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "interchange/ics_writer.h"
#include "interchange/xmltv_writer.h"
#include "store/line_reader.h"

namespace interchange {

namespace {

// The shortest line with a showing: month, day, start, half of day and
// playing time, with no channel and no title.
constexpr size_t kLeastShowing = 13;

// The occurrence number of a UID: how many lines of the same hash came
// before. Only a hash that some other line shares needs counting, so a first
// reading gathers the hashes of the lines (8 bytes each, the one memory that
// grows with the schedule), and only those that come more than once keep a
// count.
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

  // The occurrence number of the line of this hash (0 the first time).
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

// The hashes of the lines that may have a showing, in a first reading.
std::vector<uint64_t> line_hashes(const std::string& schedule) {
  store::LineReader reader(schedule);
  std::vector<uint64_t> hashes;
  // Room for as many as the file could hold: the pages never written to take
  // no memory.
  hashes.reserve(static_cast<size_t>(reader.size_at_open()) / (kLeastShowing + 1) + 1);
  std::string_view line;
  while (reader.next_view(line)) {
    if (line.size() >= kLeastShowing) hashes.push_back(line_hash(line));
  }
  return hashes;
}

// XMLTV wants a title that is not all white space: a blank, and byte 255,
// which code page 437 shows as a no-break space, are white space.
bool blank_title(std::string_view title) {
  return title.find_first_not_of(" \xff") == std::string_view::npos;
}
constexpr const char* kNoTitle = "title: empty (an XMLTV programme needs one)";

std::string record_channel(std::string_view channel) {
  std::string c(channel);
  c.resize(3, ' ');
  return c;
}

}  // namespace

ExportCounts export_schedule(const std::string& schedule, Format format, model::CivilDate today,
                             time_t stamp, LineSink& out, const SkipReport& skipped) {
  ExportCounts counts;
  std::string_view line;
  if (format == Format::ics) {
    store::LineReader reader(schedule);
    IcsWriter writer(out, stamp);
    Occurrences occurrences(line_hashes(schedule));
    long number = 0;
    while (reader.next_view(line)) {
      ++number;
      const model::ShowingOrReason s = model::showing_of(line, today);
      if (!s) {
        ++counts.skipped;
        skipped(number, s.reason);
        continue;
      }
      const uint32_t occurrence = occurrences.next(line_hash(line));
      writer.event(showing_uid(line, occurrence), s.showing->channel, s.showing->title,
                   s.showing->start, s.showing->end, s.showing->playing_minutes);
      ++counts.exported;
    }
    writer.finish();
    return counts;
  }

  // The <channel> elements come before every <programme>: a first reading
  // finds the channels of the lines that have a showing.
  XmltvWriter writer(out);
  {
    store::LineReader reader(schedule);
    std::unordered_set<std::string> seen;
    while (reader.next_view(line)) {
      const model::ShowingOrReason s = model::showing_of(line, today);
      if (!s || blank_title(s.showing->title)) continue;
      std::string channel = record_channel(s.showing->channel);
      // Channels that differ only in trailing blanks are one channel.
      std::string key = channel;
      while (!key.empty() && key.back() == ' ') key.pop_back();
      if (seen.insert(key).second) writer.channel(channel);
    }
  }
  store::LineReader reader(schedule);
  long number = 0;
  while (reader.next_view(line)) {
    ++number;
    const model::ShowingOrReason s = model::showing_of(line, today);
    if (!s || blank_title(s.showing->title)) {
      ++counts.skipped;
      skipped(number, s ? kNoTitle : s.reason);
      continue;
    }
    writer.programme(record_channel(s.showing->channel), s.showing->title, s.showing->start,
                     s.showing->end, s.showing->playing_minutes);
    ++counts.exported;
  }
  writer.finish();
  return counts;
}

}  // namespace interchange

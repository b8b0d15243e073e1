#include "interchange/export.h"

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "interchange/ics_writer.h"
#include "interchange/xmltv_writer.h"
#include "store/line_reader.h"

namespace interchange {

namespace {

// How often each line has been seen, by the hash of the line its UID has: the
// occurrence number of a UID. Open addressing keeps it at 12 bytes a slot.
class Occurrences {
 public:
  Occurrences() : keys_(1024, 0), counts_(1024, 0) {}

  // The occurrence number of this line (0 the first time).
  uint32_t next(std::string_view line) {
    uint64_t h = line_hash(line);
    if (h == 0) h = 1;  // 0 marks an empty slot
    if ((used_ + 1) * 2 > keys_.size()) grow();
    size_t i = slot(h);
    if (keys_[i] == 0) {
      keys_[i] = h;
      ++used_;
    }
    return counts_[i]++;
  }

 private:
  size_t slot(uint64_t h) const {
    size_t i = static_cast<size_t>(h) & (keys_.size() - 1);
    while (keys_[i] != 0 && keys_[i] != h) i = (i + 1) & (keys_.size() - 1);
    return i;
  }
  void grow() {
    std::vector<uint64_t> keys(keys_.size() * 2, 0);
    std::vector<uint32_t> counts(counts_.size() * 2, 0);
    keys.swap(keys_);
    counts.swap(counts_);
    for (size_t k = 0; k < keys.size(); ++k) {
      if (keys[k] == 0) continue;
      const size_t i = slot(keys[k]);
      keys_[i] = keys[k];
      counts_[i] = counts[k];
    }
  }

  std::vector<uint64_t> keys_;
  std::vector<uint32_t> counts_;
  size_t used_ = 0;
};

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
    Occurrences occurrences;
    long number = 0;
    while (reader.next_view(line)) {
      ++number;
      const model::ShowingOrReason s = model::showing_of(line, today);
      if (!s) {
        ++counts.skipped;
        skipped(number, s.reason);
        continue;
      }
      const uint32_t occurrence = occurrences.next(line);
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

#include "interchange/import.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "interchange/local_time.h"
#include "interchange/movie_words.h"
#include "interchange/text.h"
#include "interchange/xmltv_reader.h"
#include "interchange/xmltv_time.h"
#include "model/movie_title.h"
#include "model/record.h"
#include "model/showing_time.h"

namespace interchange {

namespace {

enum Reason {
  kBadStart,
  kOtherChannel,
  kNotMovie,
  kTitleNotMatching,
  kOutsideDates,
  kNoPlayingTime,
  kEnded,
  kNoTitle,
  kDuplicate,
  kReasons
};

const char* const kReasonNames[kReasons] = {
    "bad start time",  "other channel", "not a movie", "title not matching", "outside the dates",
    "no playing time", "already ended", "no title",    "duplicate",
};

struct Channel {
  std::string id;
  std::string display_name;
  bool has_display_name = false;
  bool chosen = false;                // selected by a --channel option
  std::optional<std::string> mapped;  // its name from --channel, --rename or --channels
  bool used = false;                  // has a programme to import
  std::vector<size_t> open;           // its open programmes (places in opens_)
  std::string name;                   // the record's channel, once resolved
};

// A programme taken: its record, whose channel is known once every
// channel's name is, and its title (the record's title views it).
struct Candidate {
  uint32_t channel = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0;  // the local start, hour 0-23
  uint16_t minutes = 0;                              // the playing time
  bool dropped = false;  // an open one that found no playing time, or ended
  std::string title;
};
// A programme with neither stop nor length runs until the next one on its
// channel: its candidate, its start, and the earliest later start met after
// it (none yet: kNoStart).
struct Open {
  size_t candidate;
  time_t start;
  time_t next;
};
constexpr time_t kNoStart = std::numeric_limits<time_t>::max();
// The longest playing time a record holds: 9:59.
constexpr long kLongestPlay = 9 * 60 + 59;
using model::kTitleWidth;

class Planner : public XmltvHandler {
 public:
  explicit Planner(const ImportOptions& options)
      : options_(options), movie_words_(options.movie_words) {
    for (const ChannelChoice& choice : options.channels) {
      Channel& c = channel_for(choice.id);
      if (choice.select) c.chosen = any_chosen_ = true;
      if (choice.name) c.mapped = choice.name;
    }
  }

  void channel(const XmltvChannel& channel) override {
    Channel& c = channel_for(channel.id);
    if (!c.has_display_name && channel.has_display_name) {
      c.display_name = channel.display_name;
      c.has_display_name = true;
    }
  }

  void programme(const XmltvProgramme& p) override {
    ++programmes_;
    if (!opens_.empty()) note_start(p);
    // The cheapest tests first: most programmes of a listings file are no
    // movies.
    if (!options_.all) {
      bool movie = false;
      for (size_t i = 0; i < p.category_count && !movie; ++i)
        movie = movie_words_.is_movie(p.categories[i]);
      if (!movie) return skip(kNotMovie);
    }
    size_t index;
    if (any_chosen_) {
      auto it = ids_.find(p.channel);
      if (it == ids_.end() || !channels_[it->second].chosen) return skip(kOtherChannel);
      index = it->second;
    } else {
      index = index_of(p.channel);
    }
    const std::optional<time_t> start = parse_xmltv_time(p.start, &unknown_zone_);
    if (!start) return unknown_zone_.empty() ? skip(kBadStart) : skip_unknown_zone();
    const XmltvTitle* title = nullptr;
    for (size_t i = 0; i < p.title_count && title == nullptr; ++i)
      if (language_matches(p.titles[i].lang, options_.language)) title = &p.titles[i];
    if (title == nullptr && p.title_count > 0) title = &p.titles[0];
    const std::string_view raw_title = title ? trim(title->text) : std::string_view();
    // The title is transliterated here only when it is looked for; otherwise
    // after the tests, and only as far as the record holds it.
    std::string ascii_title;
    if (!options_.titles.empty()) {
      ascii_title = to_ascii(raw_title);
      const auto holds = [&](const std::string& text) {
        return contains_nocase(raw_title, text) || contains_nocase(ascii_title, text);
      };
      if (std::none_of(options_.titles.begin(), options_.titles.end(), holds))
        return skip(kTitleNotMatching);
    }
    const LocalTime local = clock_.at(*start);
    if (local.days < options_.from_day || local.days > options_.to_day) return skip(kOutsideDates);

    long minutes = 0;
    const bool open = !p.has_stop && !p.has_length;
    if (p.has_stop) {
      const std::optional<time_t> stop = parse_xmltv_time(p.stop, &unknown_zone_);
      if (!stop && !unknown_zone_.empty()) return skip_unknown_zone();
      if (stop && *stop > *start) minutes = (*stop - *start + 30) / 60;
    }
    if (minutes <= 0) minutes = length_minutes(p);
    if (!open && (minutes <= 0 || minutes > kLongestPlay)) return skip(kNoPlayingTime);
    if (!open && *start + minutes * 60 <= options_.now) return skip(kEnded);
    if (raw_title.empty()) return skip(kNoTitle);
    if (options_.titles.empty()) ascii_title = to_ascii(raw_title, kTitleWidth);
    if (ascii_title.size() > kTitleWidth) ascii_title.resize(kTitleWidth);
    // The cut may end in a space (or a space turned into a blank).
    ascii_title.assign(model::trimmed_title(ascii_title));
    if (ascii_title.empty()) return skip(kNoTitle);

    channels_[index].used = true;
    Candidate& c = candidates_.emplace_back();
    c.channel = static_cast<uint32_t>(index);
    c.month = static_cast<uint8_t>(local.month);
    c.day = static_cast<uint8_t>(local.day);
    c.hour = static_cast<uint8_t>(local.hour);
    c.minute = static_cast<uint8_t>(local.minute);
    c.minutes = static_cast<uint16_t>(minutes);
    c.title = std::move(ascii_title);
    if (open) {
      channels_[index].open.push_back(opens_.size());
      opens_.push_back(Open{candidates_.size() - 1, *start, kNoStart});
    }
  }

  ImportResult finish(model::LineSet& seen) {
    close_open();
    resolve_names();
    ImportResult result;
    result.lines.reserve(candidates_.size());
    std::string line;
    for (const Candidate& c : candidates_) {
      if (c.dropped) continue;
      LocalTime start;
      start.month = c.month;
      start.day = c.day;
      start.hour = c.hour;
      start.minute = c.minute;
      line.clear();
      model::compose_into(line,
                          record_values(start, c.minutes, channels_[c.channel].name, c.title));
      if (seen.insert(line, seen.size() + 1) != 0) {
        skip(kDuplicate);
        continue;
      }
      result.lines.push_back(line);
    }
    candidates_ = {};
    result.programmes = programmes_;
    for (int r = 0; r < kReasons; ++r) {
      if (skipped_[r] != 0) result.skipped.emplace_back(kReasonNames[r], skipped_[r]);
      if (r == kBadStart) {
        for (const auto& [zone, count] : unknown_zones_)
          result.skipped.emplace_back("unknown zone " + zone, count);
      }
    }
    return result;
  }

 private:
  void skip(Reason reason) { ++skipped_[reason]; }

  // A programme on a channel with open candidates: its start ends those
  // that began before it, if it is the earliest such start yet.
  void note_start(const XmltvProgramme& p) {
    const auto it = ids_.find(p.channel);
    if (it == ids_.end() || channels_[it->second].open.empty()) return;
    const std::optional<time_t> start = parse_xmltv_time(p.start);
    if (!start) return;
    for (const size_t k : channels_[it->second].open) {
      Open& o = opens_[k];
      if (*start > o.start && *start < o.next) o.next = *start;
    }
  }

  // The open candidates' playing times: to the next programme, at most the
  // longest a record holds; none when no programme came after. Then the
  // channels that still have a programme to import.
  void close_open() {
    if (opens_.empty()) return;
    for (const Open& o : opens_) {
      Candidate& c = candidates_[o.candidate];
      const long minutes =
          o.next != kNoStart ? std::min<long>((o.next - o.start + 30) / 60, kLongestPlay) : 0;
      if (minutes <= 0) {
        c.dropped = true;
        skip(kNoPlayingTime);
      } else if (o.start + minutes * 60 <= options_.now) {
        c.dropped = true;
        skip(kEnded);
      } else {
        c.minutes = static_cast<uint16_t>(minutes);
      }
    }
    for (Channel& ch : channels_) ch.used = false;
    for (const Candidate& c : candidates_)
      if (!c.dropped) channels_[c.channel].used = true;
  }
  // A start or stop in a zone of no name that XMLTV's tools read: counted by
  // the name (a file has few of them).
  void skip_unknown_zone() {
    auto it = std::find_if(unknown_zones_.begin(), unknown_zones_.end(),
                           [&](const auto& z) { return z.first == unknown_zone_; });
    if (it == unknown_zones_.end()) {
      unknown_zones_.emplace_back(unknown_zone_, 1);
    } else {
      ++it->second;
    }
    unknown_zone_.clear();
  }

  size_t index_of(const std::string& id) {
    auto [it, added] = ids_.try_emplace(id, channels_.size());
    if (added) {
      channels_.emplace_back();
      channels_.back().id = id;
    }
    return it->second;
  }
  Channel& channel_for(const std::string& id) { return channels_[index_of(id)]; }

  // Each used channel's record name; two that come out the same without a
  // mapping stop the import.
  void resolve_names() {
    std::unordered_map<std::string, size_t> owner;
    for (size_t i = 0; i < channels_.size(); ++i) {
      Channel& c = channels_[i];
      if (!c.used) continue;
      if (c.mapped) {
        c.name = *c.mapped;
      } else {
        if (c.has_display_name) c.name = display_channel_name(c.display_name);
        if (c.name.empty()) c.name = channel_name(c.id.substr(0, c.id.find('.')));
        if (c.name.empty()) c.name = "?";
      }
      auto [it, added] = owner.try_emplace(c.name, i);
      if (added) continue;
      const Channel& first = channels_[it->second];
      if (first.mapped && c.mapped) continue;  // both named so on purpose
      throw ChannelClash("channels \"" + first.id + "\" and \"" + c.id +
                         "\" both come out as channel " + c.name + "; settle it with --rename " +
                         first.id + "=ABC --rename " + c.id +
                         "=XYZ (three characters each), or name the channels in a --channels FILE");
    }
  }

  const ImportOptions& options_;
  const MovieWords movie_words_;
  std::vector<Channel> channels_;
  std::unordered_map<std::string, size_t> ids_;
  bool any_chosen_ = false;  // some channel is selected: only those are imported
  std::vector<Open> opens_;
  std::vector<Candidate> candidates_;
  LocalClock clock_;
  std::array<long, kReasons> skipped_{};
  std::string unknown_zone_;  // set by parse_xmltv_time
  std::vector<std::pair<std::string, long>> unknown_zones_;
  long programmes_ = 0;
};

}  // namespace

ImportResult prepare_import(ByteSource& listings, const ImportOptions& options,
                            model::LineSet& taken) {
  Planner planner(options);
  read_xmltv(listings, planner);
  return planner.finish(taken);
}

void drop_scheduled(ImportResult& result, const model::LineSet& taken,
                    const std::function<bool(std::string_view&)>& next) {
  std::vector<bool> scheduled(result.lines.size(), false);
  std::string_view line;
  long found = 0;
  while (next(line)) {
    const size_t number = taken.find(line);
    if (number == 0 || number > scheduled.size() || scheduled[number - 1]) continue;
    scheduled[number - 1] = true;
    ++found;
  }
  if (found == 0) return;
  size_t kept = 0;
  for (size_t i = 0; i < result.lines.size(); ++i) {
    if (!scheduled[i]) result.lines[kept++] = std::move(result.lines[i]);
  }
  result.lines.resize(kept);
  // "duplicate" is the last of the reasons, so it goes last when new.
  if (result.skipped.empty() || result.skipped.back().first != kReasonNames[kDuplicate]) {
    result.skipped.emplace_back(kReasonNames[kDuplicate], 0);
  }
  result.skipped.back().second += found;
}

}  // namespace interchange

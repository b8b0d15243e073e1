#include "interchange/import.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>
#include <unordered_map>

#include "interchange/local_time.h"
#include "interchange/movie_words.h"
#include "interchange/record_spool.h"
#include "charset/ascii.h"
#include "interchange/text.h"
#include "interchange/unpacked_source.h"
#include "interchange/xmltv_reader.h"
#include "interchange/xmltv_time.h"
#include "model/calendar.h"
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
  kFarAway,
  kRepeatedHour,
  kNoPlayingTime,
  kTooLong,
  kEnded,
  kNoTitle,
  kDuplicate,
  kReasons
};

const char* const kReasonNames[kReasons] = {
    "bad start time",
    "other channel",
    "not a movie",
    "title not matching",
    "outside the dates",
    "more than half a year away (a line keeps no year)",
    "in the repeated hour of a clock change",
    "no playing time",
    "longer than 9:59",
    "already ended",
    "no title",
    "duplicate",
};
// No lineup has more channels than this: listings with more cost memory
// without bound.
constexpr size_t kMostChannels = 100000;
// The entities named in the warning: the rest are counted together.
constexpr size_t kNamedEntities = 16;

struct Channel {
  std::string id;
  std::string display_name;
  bool has_display_name = false;
  bool chosen = false;                // selected by a --channel option
  std::optional<std::string> mapped;  // its name from --channel, --rename or --channels
  bool used = false;                  // has a programme to import
  bool in_listings = false;           // named by a <channel> or a programme
  std::vector<size_t> open;           // its open programmes (places in opens_)
  // The starts of its programmes, in minutes since 1970, in the order of
  // the file: an open programme runs to the next of them in time.
  std::vector<uint32_t> starts;
  size_t unique_starts = 0;  // how many of them were distinct when last made so
  std::string name;          // the record's channel, once resolved
};

// A programme taken: its record, whose channel is known once every
// channel's name is, and its title (as the record holds it). Of one size,
// kept in a spool: a candidate is found by its number.
struct Candidate {
  uint32_t channel = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0;  // the local start, hour 0-23
  uint16_t minutes = 0;                              // the playing time
  bool dropped = false;  // an open one that found no playing time, or ended
  uint8_t title_size = 0;
  char title[model::kTitleWidth] = {};
};
static_assert(std::is_trivially_copyable_v<Candidate>);

// The candidates, one after the other in a spool of their own.
class Candidates {
 public:
  explicit Candidates(size_t memory_budget) : spool_(memory_budget) {}
  size_t size() const { return count_; }
  void push_back(const Candidate& c) {
    spool_.append(std::string_view(reinterpret_cast<const char*>(&c), sizeof c));
    ++count_;
  }
  Candidate at(size_t i) const {
    Candidate c;
    spool_.read(i * sizeof c, std::span<char>(reinterpret_cast<char*>(&c), sizeof c));
    return c;
  }
  void put(size_t i, const Candidate& c) {
    spool_.overwrite(i * sizeof c, std::string_view(reinterpret_cast<const char*>(&c), sizeof c));
  }
  // Each candidate in order, read a chunk at a time.
  template <typename Work>
  void each(Work&& work) const {
    constexpr size_t kChunk = 2048;
    std::vector<Candidate> chunk(kChunk);
    for (size_t from = 0; from < count_; from += kChunk) {
      const size_t n = std::min(kChunk, count_ - from);
      spool_.read(from * sizeof(Candidate),
                  std::span<char>(reinterpret_cast<char*>(chunk.data()), n * sizeof(Candidate)));
      for (size_t i = 0; i < n; ++i) work(chunk[i]);
    }
  }

 private:
  Spool spool_;
  size_t count_ = 0;
};
// A programme with neither stop nor length runs until the next one on its
// channel in time (as tv_sort fills in the stops): its candidate and start.
struct Open {
  size_t candidate;
  time_t start;
};
// The longest playing time a record holds: 9:59.
constexpr long kLongestPlay = 9 * 60 + 59;
using model::kTitleWidth;

class Planner : public XmltvHandler {
 public:
  Planner(const ImportOptions& options, size_t memory_budget)
      : options_(options),
        movie_words_(options.movie_words),
        today_(options.today.year != 0 ? options.today : today_of(options.now)),
        // Two days round the dates, whatever the zone; never before 1970.
        first_start_(std::max<time_t>(0, static_cast<time_t>(options.from_day - 2) * 86400)),
        last_start_(std::min<time_t>(static_cast<time_t>(options.to_day + 3) * 86400,
                                     time_t{std::numeric_limits<uint32_t>::max()} * 60)),
        memory_budget_(memory_budget),
        candidates_(memory_budget / 2) {
    for (const ChannelChoice& choice : options.channels) {
      Channel& c = channel_for(choice.id);
      if (choice.select) c.chosen = any_chosen_ = true;
      if (choice.name) c.mapped = choice.name;
    }
  }

  void channel(const XmltvChannel& channel) override {
    Channel& c = listed(index_of(channel.id));
    if (!c.has_display_name && channel.has_display_name) {
      c.display_name = channel.display_name;
      c.has_display_name = true;
    }
  }

  void programme(const XmltvProgramme& p) override {
    ++programmes_;
    const std::optional<size_t> taken = taken_channel(p.channel);
    const std::optional<time_t> noted = taken ? note_start(listed(*taken), p) : std::nullopt;
    // The cheapest tests first: most programmes of a listings file are no
    // movies.
    if (!options_.all) {
      bool movie = false;
      for (size_t i = 0; i < p.category_count && !movie; ++i)
        movie = movie_words_.is_movie(p.categories[i]);
      if (!movie) return skip(kNotMovie);
    }
    if (!taken) return skip(kOtherChannel);
    const size_t index = *taken;
    // Read again only when it could not be read, for the zone's name.
    const std::optional<time_t> start = noted ? noted : parse_xmltv_time(p.start, &unknown_zone_);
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
    // A line keeps no year: its date is read in the year nearest to today.
    if (model::nearest_year(local.date.month, local.date.day, today_) != local.date.year)
      return skip(kFarAway);
    // Nor the zone's offset: a start the clocks show twice is read as the
    // first.
    if (clock_.repeats(*start)) return skip(kRepeatedHour);

    long minutes = 0;
    const bool open = !p.has_stop && !p.has_length;
    if (p.has_stop) {
      const std::optional<time_t> stop = parse_xmltv_time(p.stop, &unknown_zone_);
      if (!stop && !unknown_zone_.empty()) return skip_unknown_zone();
      if (stop && *stop > *start) minutes = (*stop - *start + 30) / 60;
    }
    if (minutes <= 0) minutes = length_minutes(p);
    if (!open && minutes <= 0) return skip(kNoPlayingTime);
    if (!open && minutes > kLongestPlay) return skip(kTooLong);
    if (!open && *start + minutes * 60 <= options_.now) return skip(kEnded);
    if (raw_title.empty()) return skip(kNoTitle);
    if (options_.titles.empty()) ascii_title = to_ascii(raw_title, kTitleWidth);
    if (ascii_title.size() > kTitleWidth) ascii_title.resize(kTitleWidth);
    // The cut may end in a space (or a space turned into a blank).
    ascii_title.assign(model::trimmed_title(ascii_title));
    if (ascii_title.empty()) return skip(kNoTitle);

    channels_[index].used = true;
    Candidate c;
    c.channel = static_cast<uint32_t>(index);
    c.month = static_cast<uint8_t>(local.date.month);
    c.day = static_cast<uint8_t>(local.date.day);
    c.hour = static_cast<uint8_t>(local.hour);
    c.minute = static_cast<uint8_t>(local.minute);
    c.minutes = static_cast<uint16_t>(minutes);
    c.title_size = static_cast<uint8_t>(ascii_title.copy(c.title, sizeof c.title));
    candidates_.push_back(c);
    if (open) {
      channels_[index].open.push_back(opens_.size());
      opens_.push_back(Open{candidates_.size() - 1, *start});
    }
  }

  void skipped_entity(const std::string& name) override {
    auto it = std::find_if(entities_.begin(), entities_.end(),
                           [&](const auto& e) { return e.first == name; });
    if (it != entities_.end()) {
      ++it->second;
    } else if (entities_.size() < kNamedEntities) {
      entities_.emplace_back(name, 1);
    } else {
      ++other_entities_;
    }
  }

  // Every channel of the listings with a record channel of its own.
  std::vector<ProposedChannel> propose() {
    std::vector<ProposedChannel> out;
    propose_names(listed_);
    for (const size_t i : listed_) {
      const Channel& c = channels_[i];
      out.push_back({c.id, c.name, c.display_name});
    }
    return out;
  }

  ImportResult finish() {
    close_open();
    resolve_names();
    ImportResult result(memory_budget_ - memory_budget_ / 2);
    result.entities = std::move(entities_);
    if (other_entities_ != 0) result.entities.emplace_back("others", other_entities_);
    // The set made for every candidate at once: it never grows.
    result.records.reserve(candidates_.size());
    std::string line;
    candidates_.each([&](const Candidate& c) {
      if (c.dropped) return;
      LocalTime start;
      start.date.month = c.month;
      start.date.day = c.day;
      start.hour = c.hour;
      start.minute = c.minute;
      line.clear();
      model::compose_into(line, record_values(start, c.minutes, channels_[c.channel].name,
                                              std::string(c.title, c.title_size)));
      if (!result.records.add(line)) skip(kDuplicate);
    });
    candidates_ = Candidates(0);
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

  // The channel of a programme that may be imported: any channel, or one
  // of the selected ones when some are; none for another channel.
  std::optional<size_t> taken_channel(const std::string& id) {
    if (!any_chosen_) return index_of(id);
    const auto it = ids_.find(id);
    if (it == ids_.end() || !channels_[it->second].chosen) return std::nullopt;
    return it->second;
  }

  // Every programme's start, kept with its channel `c` (of the selected
  // ones, when some are): a programme without a stop ends at the next of
  // them. The start, when it was read.
  std::optional<time_t> note_start(Channel& c, const XmltvProgramme& p) {
    const std::optional<time_t> start = parse_xmltv_time(p.start);
    // Only a start near the dates can end a programme taken; each minute
    // counts once, so the starts kept are bounded by the dates, not by the
    // file.
    if (!start || *start < first_start_ || *start > last_start_) return start;
    c.starts.push_back(static_cast<uint32_t>(*start / 60));
    if (c.starts.size() >= 2 * c.unique_starts + 4096) {
      std::sort(c.starts.begin(), c.starts.end());
      c.starts.erase(std::unique(c.starts.begin(), c.starts.end()), c.starts.end());
      c.unique_starts = c.starts.size();
    }
    return start;
  }

  // The open candidates' playing times: to the next start on their channel
  // in time; none when no programme starts after, and too long past what a
  // record holds. Then the channels that still have a programme to import.
  void close_open() {
    if (opens_.empty()) return;
    for (Channel& ch : channels_) {
      if (!ch.open.empty()) std::sort(ch.starts.begin(), ch.starts.end());
    }
    for (const Open& o : opens_) {
      Candidate c = candidates_.at(o.candidate);
      const std::vector<uint32_t>& starts = channels_[c.channel].starts;
      const auto next = std::upper_bound(starts.begin(), starts.end(), o.start / 60);
      const long minutes = next != starts.end() ? static_cast<long>(*next) - o.start / 60 : 0;
      if (minutes <= 0) {
        c.dropped = true;
        skip(kNoPlayingTime);
      } else if (minutes > kLongestPlay) {
        c.dropped = true;
        skip(kTooLong);
      } else if (o.start + minutes * 60 <= options_.now) {
        c.dropped = true;
        skip(kEnded);
      } else {
        c.minutes = static_cast<uint16_t>(minutes);
      }
      candidates_.put(o.candidate, c);
    }
    opens_ = {};
    for (Channel& ch : channels_) ch.used = false;
    candidates_.each([&](const Candidate& c) {
      if (!c.dropped) channels_[c.channel].used = true;
    });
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
      if (channels_.size() == kMostChannels) {
        ids_.erase(it);
        throw ListingsError("more than 100,000 channels: not XMLTV listings");
      }
      channels_.emplace_back();
      channels_.back().id = id;
    }
    return it->second;
  }
  Channel& channel_for(const std::string& id) { return channels_[index_of(id)]; }
  // The channel at `index`, named by the listings.
  Channel& listed(size_t index) {
    Channel& c = channels_[index];
    if (!c.in_listings) listed_.push_back(index);
    c.in_listings = true;
    return c;
  }

  // The record channel a channel comes out as without a mapping: from its
  // display name, else from its id (up to the first dot); a display name of
  // letters the record cannot hold (Россия 1, ΕΡΤ1) leaves no letter, and
  // the id names the channel then.
  static std::string natural_name(const Channel& c) {
    std::string name;
    const std::string from_id = channel_name(c.id.substr(0, c.id.find('.')));
    if (c.has_display_name) {
      name = display_channel_name(c.display_name);
      const bool lettered =
          std::any_of(name.begin(), name.end(), [](char ch) { return ascii::is_alpha(ch); });
      if (!lettered && !from_id.empty() && to_ascii(c.display_name).find('?') != std::string::npos)
        name = from_id;
    }
    if (name.empty()) name = from_id;
    if (name.empty()) name = "?";
    return name;
  }

  // Each used channel's record name; channels that come out the same
  // without a mapping stop the import, all of them named in one message.
  void resolve_names() {
    std::unordered_map<std::string, std::vector<size_t>> owners;
    std::vector<std::string> order;  // names in the order first met
    for (size_t i = 0; i < channels_.size(); ++i) {
      Channel& c = channels_[i];
      if (!c.used) continue;
      c.name = c.mapped ? *c.mapped : natural_name(c);
      auto [it, added] = owners.try_emplace(c.name);
      if (added) order.push_back(c.name);
      it->second.push_back(i);
    }
    std::string clashes;
    size_t clashing = 0;
    for (const std::string& name : order) {
      const std::vector<size_t>& group = owners[name];
      // Channels all named so on purpose share the name.
      const bool on_purpose = std::all_of(
          group.begin(), group.end(), [&](size_t i) { return channels_[i].mapped.has_value(); });
      if (group.size() < 2 || on_purpose) continue;
      if (!clashes.empty()) clashes += "; ";
      for (size_t k = 0; k < group.size(); ++k) {
        clashes += k == 0 ? "" : (k + 1 == group.size() ? " and " : ", ");
        clashes += "\"" + channels_[group[k]].id + "\"";
      }
      clashes += " as " + name;
      clashing += group.size();
    }
    if (clashes.empty()) return;
    throw ChannelClash(std::to_string(clashing) +
                       " channels come out as the same channel: " + clashes +
                       "; name them with --rename ID=ABC or in a --channels FILE "
                       "(--write-channels FILE writes one to edit)");
  }

  // A record channel of its own for every channel of `listed`: the names
  // given are kept, each other channel gets its natural name when no
  // channel before it has it, else one made of its own letters.
  void propose_names(const std::vector<size_t>& listed) {
    std::unordered_map<std::string, bool> taken;
    for (const size_t i : listed)
      if (channels_[i].mapped) taken[*channels_[i].mapped] = true;
    std::vector<size_t> pending;
    for (const size_t i : listed) {
      Channel& c = channels_[i];
      if (c.mapped) {
        c.name = *c.mapped;
        continue;
      }
      c.name = natural_name(c);
      if (!taken.try_emplace(c.name, true).second) pending.push_back(i);
    }
    for (const size_t i : pending) {
      Channel& c = channels_[i];
      c.name = other_name(c, taken);
      taken[c.name] = true;
    }
  }

  // A name not in `taken`: three of the channel's letters and digits in
  // their order (its display name's, then its id's), the first kept; else
  // its first one or two with digits; else any free one.
  static std::string other_name(const Channel& c,
                                const std::unordered_map<std::string, bool>& taken) {
    std::string letters;
    for (const std::string& from : {c.display_name, c.id}) {
      for (const char ch : to_ascii(from)) {
        const char up = ascii::to_upper(ch);
        if ((ascii::is_upper(up) || ascii::is_digit(up)) && letters.size() < 16) letters += up;
      }
    }
    const auto is_free = [&](const std::string& name) { return taken.find(name) == taken.end(); };
    if (!letters.empty()) {
      for (size_t i = 1; i < letters.size(); ++i) {
        for (size_t j = i + 1; j < letters.size(); ++j) {
          std::string name{letters[0], letters[i], letters[j]};
          if (is_free(name)) return name;
        }
      }
      for (const std::string& stem : {letters.substr(0, 2), letters.substr(0, 1)}) {
        for (int n = 1; n < (stem.size() == 2 ? 10 : 100); ++n) {
          const std::string number = std::to_string(n);
          std::string name = stem + (stem.size() == 1 && n < 10 ? "0" : "") + number;
          if (name.size() <= 3 && is_free(name)) return name;
        }
      }
    }
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (const char a : std::string_view(kChars, 36))
      for (const char b : std::string_view(kChars, 36))
        for (const char d : std::string_view(kChars, 36))
          if (std::string name{a, b, d}; is_free(name)) return name;
    return "?";  // 46,656 channels taken
  }

  static model::CivilDate today_of(time_t now) { return local_time_of(now).date; }

  const ImportOptions& options_;
  const MovieWords movie_words_;
  const model::CivilDate today_;
  const time_t first_start_, last_start_;  // the starts that can end one taken
  std::vector<Channel> channels_;
  std::unordered_map<std::string, size_t> ids_;
  std::vector<size_t> listed_;  // the channels the listings name, in their order
  bool any_chosen_ = false;     // some channel is selected: only those are imported
  const size_t memory_budget_;  // half for the candidates, half for the records
  std::vector<Open> opens_;
  Candidates candidates_;
  LocalClock clock_;
  std::array<long, kReasons> skipped_{};
  std::string unknown_zone_;  // set by parse_xmltv_time
  std::vector<std::pair<std::string, long>> unknown_zones_;
  long programmes_ = 0;
  std::vector<std::pair<std::string, long>> entities_;
  long other_entities_ = 0;
};

}  // namespace

ImportResult prepare_import(ByteSource& listings, const ImportOptions& options,
                            size_t memory_budget) {
  Planner planner(options, memory_budget);
  UnpackedSource unpacked(listings);
  read_xmltv(unpacked, planner);
  return planner.finish();
}

std::vector<ProposedChannel> propose_channels(ByteSource& listings, const ImportOptions& options) {
  Planner planner(options, kSpoolBudget);
  UnpackedSource unpacked(listings);
  read_xmltv(unpacked, planner);
  return planner.propose();
}

void drop_scheduled(ImportResult& result, const std::function<bool(std::string_view&)>& next) {
  std::string_view line;
  long found = 0;
  while (next(line)) {
    if (result.records.drop(line)) ++found;
  }
  result.records.seal();
  if (found == 0) return;
  // "duplicate" is the last of the reasons, so it goes last when new.
  if (result.skipped.empty() || result.skipped.back().first != kReasonNames[kDuplicate]) {
    result.skipped.emplace_back(kReasonNames[kDuplicate], 0);
  }
  result.skipped.back().second += found;
}

}  // namespace interchange

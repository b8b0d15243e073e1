#include "interchange/import.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "interchange/local_time.h"
#include "interchange/text.h"
#include "interchange/xmltv_reader.h"
#include "interchange/xmltv_time.h"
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
    "bad start time", "other channel",   "not a movie", "title not matching", "outside the dates",
    "no playing time", "already ended", "no title",    "duplicate",
};

struct Channel {
  std::string id;
  std::string display_name;
  bool has_display_name = false;
  bool chosen = false;               // named by a --channel option
  std::optional<std::string> mapped;  // its --channel name
  bool used = false;                 // has a programme to import
  std::string name;                  // the record's channel, once resolved
};

// A programme taken: its record, whose channel is known once every
// channel's name is, and its title (the record's title views it).
struct Candidate {
  size_t channel;
  model::RecordValues record;
  std::string title;
};
using model::kTitleWidth;

class Planner : public XmltvHandler {
 public:
  explicit Planner(const ImportOptions& options) : options_(options) {
    for (const ChannelChoice& choice : options.channels) {
      Channel& c = channel_for(choice.id);
      c.chosen = true;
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
    // The cheapest tests first: most programmes of a listings file are no
    // movies.
    if (!options_.all) {
      bool movie = false;
      for (size_t i = 0; i < p.category_count && !movie; ++i)
        movie = is_movie_category(p.categories[i]);
      if (!movie) return skip(kNotMovie);
    }
    size_t index;
    if (!options_.channels.empty()) {
      auto it = ids_.find(p.channel);
      if (it == ids_.end() || !channels_[it->second].chosen) return skip(kOtherChannel);
      index = it->second;
    } else {
      index = index_of(p.channel);
    }
    const std::optional<time_t> start = parse_xmltv_time(p.start);
    if (!start) return skip(kBadStart);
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
    if (p.has_stop) {
      const std::optional<time_t> stop = parse_xmltv_time(p.stop);
      if (stop && *stop > *start) minutes = (*stop - *start + 30) / 60;
    }
    if (minutes <= 0) minutes = length_minutes(p);
    if (minutes <= 0 || minutes >= 600) return skip(kNoPlayingTime);
    if (*start + minutes * 60 <= options_.now) return skip(kEnded);
    if (raw_title.empty()) return skip(kNoTitle);
    if (options_.titles.empty()) ascii_title = to_ascii(raw_title, kTitleWidth);
    if (ascii_title.size() > kTitleWidth) ascii_title.resize(kTitleWidth);

    channels_[index].used = true;
    candidates_.push_back({index, record_values(local, static_cast<int>(minutes), {}, {}),
                           std::move(ascii_title)});
  }

  ImportResult finish(model::LineSet& seen) {
    resolve_names();
    ImportResult result;
    result.lines.reserve(candidates_.size());
    std::string line;
    for (Candidate& c : candidates_) {
      c.record.channel = channels_[c.channel].name;
      c.record.title = c.title;
      line.clear();
      model::compose_into(line, c.record);
      if (seen.insert(line, seen.size() + 1) != 0) {
        skip(kDuplicate);
        continue;
      }
      result.lines.push_back(line);
    }
    candidates_ = {};
    result.programmes = programmes_;
    for (int r = 0; r < kReasons; ++r)
      if (skipped_[r] != 0) result.skipped.emplace_back(kReasonNames[r], skipped_[r]);
    return result;
  }

 private:
  void skip(Reason reason) { ++skipped_[reason]; }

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
        if (c.has_display_name) c.name = channel_name(c.display_name);
        if (c.name.empty()) c.name = channel_name(c.id.substr(0, c.id.find('.')));
        if (c.name.empty()) c.name = "?";
      }
      auto [it, added] = owner.try_emplace(c.name, i);
      if (added) continue;
      const Channel& first = channels_[it->second];
      if (first.mapped && c.mapped) continue;  // both named so on purpose
      throw ChannelClash("channels \"" + first.id + "\" and \"" + c.id +
                         "\" both come out as channel " + c.name + "; settle it with --channel " +
                         first.id + "=ABC --channel " + c.id + "=XYZ (three characters each)");
    }
  }

  const ImportOptions& options_;
  std::vector<Channel> channels_;
  std::unordered_map<std::string, size_t> ids_;
  std::vector<Candidate> candidates_;
  LocalClock clock_;
  std::array<long, kReasons> skipped_{};
  long programmes_ = 0;
};

}  // namespace

ImportResult plan_import(ByteSource& listings, const ImportOptions& options, model::LineSet& taken) {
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

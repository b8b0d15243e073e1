// The movies of an XMLTV listings file as schedule record lines: which
// programmes are taken, how each becomes a line, and why the others are
// skipped. Nothing here writes the schedule.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interchange/byte_source.h"
#include "interchange/programme_mapping.h"
#include "model/calendar.h"
#include "interchange/record_spool.h"

namespace interchange {

// A channel named on the command line: selected (--channel ID[=ABC]: only
// the selected channels are imported, when any is), renamed (--rename
// ID=ABC, a line of --channels FILE), or both.
struct ChannelChoice {
  std::string id;
  std::optional<std::string> name;  // the record's channel, already upper case
  bool select = true;
};

struct ImportOptions {
  bool all = false;                     // every programme, not only movies
  std::vector<ChannelChoice> channels;  // none selected: every channel
  std::vector<std::string> titles;      // kept titles contain one of them; none: any
  long from_day = 0;                    // local days since 1970-01-01, inclusive
  long to_day = 0;
  time_t now = 0;  // programmes ended by then are skipped
  // Today, by which a start must lie within half a year (a line keeps no
  // year); none (year 0): the day of `now`.
  model::CivilDate today{};
  std::string language;                  // primary language of LANG, or empty
  std::vector<std::string> movie_words;  // more words of movie categories (--category)
};

struct ImportResult {
  explicit ImportResult(size_t memory_budget = kSpoolBudget) : records(memory_budget) {}
  // The accepted records, in the order of the file (in memory up to a
  // budget, then in a temporary file).
  RecordSpool records;
  // The records as lines, for tests.
  std::vector<std::string> lines() const { return records.lines(); }
  // Programmes skipped, by reason, in a fixed order; reasons with none left out.
  std::vector<std::pair<std::string, long>> skipped;
  long programmes = 0;
  // Entities the parser passed over ("&eacute;"), with their counts; the
  // names past the first few are counted as "others".
  std::vector<std::pair<std::string, long>> entities;
};

// A channel of the listings with the record channel proposed for it.
struct ProposedChannel {
  std::string id;
  std::string name;          // unique among the channels proposed
  std::string display_name;  // the first, or empty
};

// Two channels with programmes to import that come out as the same channel
// without a --channel mapping.
class ChannelClash : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the listings and maps them: a showing taken earlier in the same
// listings is a duplicate. What is taken is kept in `memory_budget` bytes of
// memory, the rest in temporary files (half of it for the programmes until
// every channel's name is known, half for the records); so the memory is that
// budget and 11 to 22 bytes a record for the duplicate test, whatever the
// listings hold. Listings packed by gzip or xz are unpacked
// (interchange/unpacked_source.h). Raises XmltvError, ListingsError,
// ChannelClash, SpoolError, or what the source raises when it cannot be read.
ImportResult prepare_import(ByteSource& listings, const ImportOptions& options,
                            size_t memory_budget = kSpoolBudget);

// Every channel the listings name (by a <channel> or a programme), in the
// order first named, each with a record channel of its own: the one
// --channel, --rename or --channels gave, else the one the import would
// give it when no channel before it takes that, else one made of its own
// letters. Raises what prepare_import raises, but never ChannelClash.
std::vector<ProposedChannel> propose_channels(ByteSource& listings, const ImportOptions& options);

// Drops from `result` the lines the schedule already has, counted as
// duplicates, and seals its records. `next` gives the schedule's lines one
// after the other (false at the end); they are read once and none of them
// is kept, so the memory is that of prepare_import's set, whatever the size
// of the schedule.
void drop_scheduled(ImportResult& result, const std::function<bool(std::string_view&)>& next);

}  // namespace interchange

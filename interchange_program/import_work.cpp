// The work of `reelregs import [OPTIONS] LISTINGS.xml` (its options are in
// cli/import_command.h): the movies of an XMLTV listings file appended to
// the schedule in one durable append, or printed with --dry-run; or, with
// --write-channels, a --channels file proposing a channel for each. Nothing
// is written when the file is not well-formed XMLTV (plain, gzip or xz),
// when channels would come out the same, or when the full-screen program
// (or another import) has the schedule open.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "charset/ascii.h"
#include "cli/command.h"
#include "cli/import_command.h"
#include "interchange_program/interchange_program.h"
#include "cli/output.h"
#include "cli/schedule_lock.h"
#include "interchange/byte_source.h"
#include "interchange/import.h"
#include "interchange/text.h"
#include "interchange/unpacked_source.h"
#include "interchange/xmltv_reader.h"
#include "platform/paths.h"
#include "platform/replace_writer.h"
#include "store/append.h"
#include "store/line_reader.h"
#include "store/schedule_lock.h"

namespace cli {

namespace {

using namespace importing;

// A title looked for is matched as given and as the record stores titles (é
// as e), so an accented title matches in any case where it has a plain form.
std::string matched_form(const std::string& title) {
  const std::string plain = interchange::to_ascii(title);
  return plain.find('?') == std::string::npos ? plain : title;
}

// The titles of a watch list (--titles FILE): one a line, the blanks and
// tabs at its ends cut off; empty lines are none.
std::vector<std::string> watch_list(const std::string& file) {
  std::vector<std::string> titles;
  on_file(file, [&] {
    store::LineReader reader(file);
    std::string_view line;
    while (reader.next_view(line)) {
      const size_t first = line.find_first_not_of(" \t");
      if (first == std::string_view::npos) continue;
      titles.emplace_back(line.substr(first, line.find_last_not_of(" \t") - first + 1));
    }
  });
  if (titles.empty()) throw FileError{file, "no title in it (one title a line)"};
  return titles;
}

// The record's channel of `text` (what follows '=', or a line's second
// word): 1 to 3 printable ASCII characters, not all blanks, upper-cased;
// else a usage error "WHAT is 1 to 3 printable ASCII characters".
std::string record_channel(std::string text, const std::string& what) {
  bool printable =
      !text.empty() && text.size() <= 3 && text.find_first_not_of(' ') != std::string::npos;
  for (char& ch : text) {
    if (!ascii::is_printable(ch)) printable = false;
    ch = ascii::to_upper(ch);
  }
  if (!printable) throw UsageError{what + " is 1 to 3 printable ASCII characters"};
  return text;
}

// The renames of a --channels FILE: a line "ID ABC" (the id, blanks, the
// record's channel), maybe with a comment after a blank and '#' (as
// --write-channels writes "ID ABC  # display name"); empty lines and lines
// beginning with '#' say nothing.
void read_channels_file(const std::string& path,
                        std::vector<interchange::ChannelChoice>& channels) {
  on_file(path, [&] {
    store::LineReader reader(path);
    std::string_view line;
    size_t number = 0;
    while (reader.next_view(line)) {
      ++number;
      const std::string where = path + ":" + std::to_string(number) + ":";
      const std::string_view text = interchange::trim(line);
      if (text.empty() || text.front() == '#') continue;
      const size_t blank = text.find_first_of(" \t");
      if (blank == std::string_view::npos) {
        throw UsageError{where + " '" + std::string(text) +
                         "' names no channel: a line is 'ID ABC'"};
      }
      std::string_view name = interchange::trim(text.substr(blank));
      // "ID ABC  # display name": a '#' after a blank begins a comment.
      if (const size_t comment = name.find('#');
          comment != std::string_view::npos && comment > 0 &&
          (name[comment - 1] == ' ' || name[comment - 1] == '\t'))
        name = interchange::trim(name.substr(0, comment));
      channels.push_back(
          {std::string(text.substr(0, blank)),
           record_channel(std::string(name), where + " the channel '" + std::string(name) + "'"),
           false});
    }
  });
}

// The channels chosen on the command line: --channel ID[=ABC] (selecting),
// --rename ID=ABC and the lines of a --channels FILE (renaming only).
void add_channel_choices(const Arguments& args, std::vector<interchange::ChannelChoice>& channels) {
  for (const std::string& choice : args.all(kChannel)) {
    const size_t eq = choice.find('=');
    interchange::ChannelChoice c{choice.substr(0, eq), std::nullopt, true};
    if (eq != std::string::npos)
      c.name =
          record_channel(choice.substr(eq + 1), "--channel " + choice + ": the channel after '='");
    if (c.id.empty()) throw UsageError{"--channel " + choice + ": no channel id before '='"};
    channels.push_back(std::move(c));
  }
  for (const std::string& rename : args.all(kRename)) {
    const size_t eq = rename.find('=');
    if (eq == std::string::npos) throw UsageError{"--rename " + rename + ": ID=ABC, with the '='"};
    if (eq == 0) throw UsageError{"--rename " + rename + ": no channel id before '='"};
    channels.push_back(
        {rename.substr(0, eq),
         record_channel(rename.substr(eq + 1), "--rename " + rename + ": the channel after '='"),
         false});
  }
  if (const auto file = args.text(kChannels)) read_channels_file(*file, channels);
}

// What the options ask of the import.
interchange::ImportOptions import_options(const Invocation& invocation, const Arguments& args) {
  interchange::ImportOptions options;
  options.all = args.given(kAll);
  if (const auto title = args.text(kTitle)) options.titles.push_back(matched_form(*title));
  if (const auto file = args.text(kTitles)) {
    for (const std::string& title : watch_list(*file))
      options.titles.push_back(matched_form(title));
  }
  options.now = std::time(nullptr);
  options.today = invocation.today;
  options.language = interchange::language_of(std::getenv("LANG"));
  add_channel_choices(args, options.channels);
  options.movie_words = args.all(kCategory);
  for (const std::string& word : options.movie_words) {
    if (interchange::trim(word).empty()) throw UsageError{"--category: an empty word"};
  }
  const long today = model::days_from_civil(invocation.today);
  options.from_day = args.day(kFrom).value_or(today);
  options.to_day = args.day(kTo).value_or(today + 150);
  if (!args.given(kFrom) && options.to_day < today) {
    throw UsageError{"--to " + *args.text(kTo) + " is before today, where the import starts"};
  }
  if (options.from_day > options.to_day) throw UsageError{"--from is after --to"};
  return options;
}

// The listings named on the command line, "-" for standard input (tv_grab_xx
// | reelregs import -), and what the messages call them.
struct Listings {
  explicit Listings(const std::string& argument)
      : from_standard_input(argument == "-"),
        name(from_standard_input ? "standard input" : argument),
        path(argument) {}
  // Runs `work` on the listings' bytes; false, with the message "NAME:
  // ...; nothing imported", when they are no listings the import reads (a
  // file that cannot be read is a FileError).
  template <typename Work>
  bool read(Work&& work) const {
    try {
      std::optional<interchange::FileSource> file;
      interchange::DescriptorSource standard_input(STDIN_FILENO);
      if (!from_standard_input) file.emplace(path);
      work(file ? static_cast<interchange::ByteSource&>(*file) : standard_input);
      return true;
    } catch (const interchange::XmltvError& e) {
      message(name + ":" + std::to_string(e.line()) + ":" + std::to_string(e.column()) + ": " +
              e.what() + "; nothing imported");
    } catch (const interchange::ListingsError& e) {
      message(name + ": " + e.what() + "; nothing imported");
    } catch (const interchange::ChannelClash& e) {
      message(name + ": " + e.what() + "; nothing imported");
    } catch (const platform::Error& e) {
      throw FileError{name, platform::system_words(e.code())};
    }
    return false;
  }

  bool from_standard_input;
  std::string name;
  std::string path;
};

// Text from the listings on one line of the channels file: every control
// character a blank (a display name may hold a line break).
std::string one_line(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return out;
}

// --write-channels FILE: a --channels FILE naming every channel of the
// listings, one line each ("ID ABC  # display name"), replacing FILE at once.
// An id that holds a blank or a control character cannot be named there: its
// line is a comment.
int write_channels(const Listings& listings, const interchange::ImportOptions& options,
                   const std::string& file) {
  std::vector<interchange::ProposedChannel> channels;
  if (!listings.read([&](interchange::ByteSource& source) {
        channels = interchange::propose_channels(source, options);
      }))
    return kFailed;
  on_file(file, [&] {
    platform::ReplaceWriter out(file);
    out.write("# The channels of " + one_line(listings.name) +
              ": ID, then the record's channel (1 to 3 characters).\n");
    for (const interchange::ProposedChannel& c : channels) {
      const bool nameable = std::none_of(c.id.begin(), c.id.end(), [](char ch) {
        return static_cast<unsigned char>(ch) <= ' ' || ch == 0x7F;
      });
      std::string line = (nameable ? "" : "# ") + one_line(c.id) + " " + c.name;
      if (!c.display_name.empty()) line += "  # " + one_line(interchange::trim(c.display_name));
      if (!nameable) line += "  (an id with a blank or a control character: not named here)";
      out.write(line + "\n");
    }
    out.finish();
  });
  const size_t n = channels.size();
  message(listings.name + ": " + std::to_string(n) + (n == 1 ? " channel" : " channels") +
          " written to " + file + " (read it back with --channels " + file + "); nothing imported");
  return kDone;
}

// The entities the parser passed over, when there are any: their text is
// missing from what was read.
void warn_of_entities(const Listings& listings, const interchange::ImportResult& result) {
  if (result.entities.empty()) return;
  long total = 0;
  std::string names;
  for (const auto& [name, count] : result.entities) {
    total += count;
    names += (names.empty() ? "" : ", ") + name + " " + std::to_string(count);
  }
  warning(listings.name + ": warning: " + std::to_string(total) +
          (total == 1 ? " entity" : " entities") +
          " passed over, their text left out (the parser reads no DTD and opens no "
          "external entity): " +
          names);
}

// A reason of the summary for `count` programmes: a noun in the plural
// ("3 duplicates", "2 titles not matching"), any other ("not a movie") as it
// is.
std::string counted(const std::string& reason, long count) {
  static constexpr std::pair<std::string_view, std::string_view> kPlurals[] = {
      {"duplicate", "duplicates"},
      {"bad start time", "bad start times"},
      {"other channel", "other channels"},
      {"title not matching", "titles not matching"},
  };
  if (count != 1) {
    for (const auto& [one, many] : kPlurals) {
      if (reason == one) return std::string(many);
    }
  }
  return reason;
}

// "NAME: 3 records added; skipped: 2 not a movie, 1 duplicate".
std::string summary(const Listings& listings, const interchange::ImportResult& result,
                    bool dry_run) {
  const size_t n = result.records.count();
  std::string text = listings.name + ": " + std::to_string(n) + (n == 1 ? " record" : " records") +
                     (dry_run ? " to add (dry run)" : " added");
  if (!result.skipped.empty()) {
    text += "; skipped:";
    const char* separator = " ";
    for (const auto& [reason, count] : result.skipped) {
      text += separator + std::to_string(count) + " " + counted(reason, count);
      separator = ", ";
    }
  }
  return text;
}

// The movies taken from the listings, past those already scheduled, appended
// to the schedule (or printed, with --dry-run).
int import_listings(const Invocation& invocation, const Listings& listings,
                    const interchange::ImportOptions& options, bool dry_run) {
  // The listings are read before the schedule is locked: a slow grabber's
  // pipe keeps no one else from the schedule. The movies wait in a spool,
  // past a few MiB in a temporary file.
  interchange::ImportResult result;
  if (!listings.read([&](interchange::ByteSource& source) {
        result = interchange::prepare_import(source, options);
      }))
    return kFailed;

  // The full-screen program holds this lock while it runs, and so does
  // another import: the import waits for nothing and changes nothing then.
  // Holding it, a lone OLD.DAT (a purge cut off) gets its name back first,
  // as at the full-screen start-up, so no entry is stranded there. It is
  // held for the duplicate test and the append.
  const std::string& schedule = invocation.file;
  std::optional<store::InstanceLock> lock;
  if (!dry_run) {
    lock = lock_schedule(schedule, schedule, "nothing imported", "reelregs import");
    if (!lock) return kFailed;
  }
  // One reading of the schedule drops the showings it has, keeping none of
  // its lines.
  if (result.records.count() != 0 && platform::file_exists(schedule)) {
    on_file(schedule, [&] {
      store::LineReader reader(schedule);
      interchange::drop_scheduled(result,
                                  [&](std::string_view& line) { return reader.next_view(line); });
    });
  }
  result.records.seal();
  if (dry_run) {
    Output out(STDOUT_FILENO);
    result.records.each([&](std::string_view line) {
      out.write(line);
      out.write("\n");
    });
    out.flush();
  } else if (result.records.count() != 0) {
    // Streamed from the spool in the one durable append.
    on_file(schedule, [&] { store::append_records(schedule, result.records); });
  }
  lock.reset();
  warn_of_entities(listings, result);
  message(summary(listings, result, dry_run));
  return kDone;
}

int run(const Invocation& invocation, const Arguments& args) {
  const Listings listings(*args.text(kListings));
  const bool dry_run = args.given(kDryRun);
  const interchange::ImportOptions options = import_options(invocation, args);
  if (const auto file = args.text(kWriteChannels)) {
    // The channels file never takes the place of the schedule.
    if (platform::same_file(*file, invocation.file)) {
      throw FileError{*file, "is the schedule file itself"};
    }
    return write_channels(listings, options, *file);
  }
  try {
    return import_listings(invocation, listings, options, dry_run);
  } catch (const interchange::SpoolError& e) {
    // Never more memory instead: the file system of TMPDIR must take them.
    message(e.directory() + ": " + platform::system_words(e.code()) +
            " (the temporary file for the movies past the " +
            std::to_string(interchange::kSpoolBudget >> 20) +
            " MiB kept in memory; TMPDIR names its directory); nothing imported");
    return kFailed;
  }
}

}  // namespace

const CommandInfo import_work{"import",
                              importing::kSummary,
                              importing::kOptions,
                              run,
                              {},
                              /*changes_schedule=*/true};

}  // namespace cli

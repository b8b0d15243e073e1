// `reelregs import [OPTIONS] LISTINGS.xml`: the movies of an XMLTV listings
// file appended to the schedule in one durable append, or printed with
// --dry-run. Nothing is written when the file is not well-formed XMLTV, when
// two channels would come out the same, or when the full-screen program (or
// another import) has the schedule open.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <system_error>
#include <unistd.h>

#include "cli/command.h"
#include "cli/output.h"
#include "interchange/byte_source.h"
#include "interchange/import.h"
#include "interchange/text.h"
#include "interchange/xmltv_reader.h"
#include "store/append.h"
#include "store/files.h"
#include "store/instance_lock.h"

namespace cli {

namespace {

// Days since 1970-01-01 of "YYYY-MM-DD", or nothing.
std::optional<long> day_of(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  const model::CivilDate date{std::atoi(text.substr(0, 4).c_str()),
                              std::atoi(text.substr(5, 2).c_str()),
                              std::atoi(text.substr(8, 2).c_str())};
  if (!model::is_valid_date(date)) return std::nullopt;
  return model::days_from_civil(date);
}

int usage(const std::string& text) {
  message(text);
  message("try 'reelregs --help' for more information");
  return kFailed;
}

class ImportCommand : public Command {
 public:
  void add_options(CLI::App& app) override {
    app.add_option("listings", listings_)->type_name("LISTINGS.xml");
    app.add_flag("--all", all_);
    // One value each time, so the listings file after it is not taken as a channel.
    app.add_option("--channel", channels_)->type_name("ID[=ABC]")->allow_extra_args(false);
    app.add_option("--title", title_)->type_name("TEXT");
    app.add_option("--from", from_)->type_name("DATE");
    app.add_option("--to", to_)->type_name("DATE");
    app.add_flag("--dry-run", dry_run_);
  }

  int run(const Invocation& invocation) override {
    if (listings_.empty()) return usage("import needs the listings file: reelregs import LISTINGS.xml");
    interchange::ImportOptions options;
    options.all = all_;
    // The titles are matched as given and as the record stores them (é as
    // e), so an accented TEXT matches in any case where it has a plain form.
    const std::string plain_title = interchange::to_ascii(title_);
    options.title = plain_title.find('?') == std::string::npos ? plain_title : title_;
    options.now = std::time(nullptr);
    options.language = interchange::language_of(std::getenv("LANG"));
    for (const std::string& choice : channels_) {
      const size_t eq = choice.find('=');
      interchange::ChannelChoice c{choice.substr(0, eq), std::nullopt};
      if (eq != std::string::npos) {
        std::string name = choice.substr(eq + 1);
        bool printable = !name.empty() && name.size() <= 3 && name.find_first_not_of(' ') != std::string::npos;
        for (char& ch : name) {
          if (ch < 32 || ch > 126) printable = false;
          if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        }
        if (!printable)
          return usage("--channel " + choice + ": the channel after '=' is 1 to 3 printable ASCII characters");
        c.name = name;
      }
      if (c.id.empty()) return usage("--channel " + choice + ": no channel id before '='");
      options.channels.push_back(std::move(c));
    }
    const long today = model::days_from_civil(invocation.today);
    options.from_day = today;
    options.to_day = today + 150;
    if (!from_.empty()) {
      const auto day = day_of(from_);
      if (!day) return usage("--from " + from_ + ": not a date YYYY-MM-DD");
      options.from_day = *day;
    }
    if (!to_.empty()) {
      const auto day = day_of(to_);
      if (!day) return usage("--to " + to_ + ": not a date YYYY-MM-DD");
      options.to_day = *day;
    }
    if (options.from_day > options.to_day) return usage("--from is after --to");

    const std::string& schedule = invocation.file;
    // The full-screen program holds this lock while it runs, and so does
    // another import: the import waits for nothing and changes nothing then.
    std::optional<store::InstanceLock> lock;
    if (!dry_run_) {
      pid_t holder = 0;
      lock = on_file(schedule, [&] { return store::InstanceLock::take(schedule, &holder); });
      if (!lock) {
        message(schedule + ": in use by Reel Register" +
                (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                "; nothing imported");
        return kFailed;
      }
    }

    model::LineSet seen;
    if (platform::file_exists(schedule)) {
      on_file(schedule, [&] {
        store::LineReader reader(schedule);
        std::string_view line;
        size_t number = 0;
        while (reader.next_view(line)) seen.insert(line, ++number);
      });
    }

    interchange::ImportResult result;
    try {
      interchange::FileSource source(listings_);
      result = interchange::plan_import(source, options, seen);
    } catch (const interchange::XmltvError& e) {
      message(listings_ + ":" + std::to_string(e.line()) + ":" + std::to_string(e.column()) + ": " +
              e.what() + "; nothing imported");
      return kFailed;
    } catch (const interchange::ChannelClash& e) {
      message(listings_ + ": " + e.what() + "; nothing imported");
      return kFailed;
    } catch (const std::system_error& e) {
      throw_file_error(listings_, e.code().value());
    }

    if (dry_run_) {
      Output out(STDOUT_FILENO);
      for (const std::string& line : result.lines) {
        out.write(line);
        out.write("\n");
      }
      out.flush();
    } else if (!result.lines.empty()) {
      on_file(schedule, [&] { store::append_lines(schedule, result.lines); });
    }

    const size_t n = result.lines.size();
    std::string summary = listings_ + ": " + std::to_string(n) + (n == 1 ? " record" : " records") +
                          (dry_run_ ? " to add (dry run)" : " added");
    if (!result.skipped.empty()) {
      summary += "; skipped:";
      const char* separator = " ";
      for (const auto& [reason, count] : result.skipped) {
        summary += separator + std::to_string(count) + " " + reason;
        separator = ", ";
      }
    }
    message(summary);
    return kDone;
  }

 private:
  std::string listings_;
  bool all_ = false;
  std::vector<std::string> channels_;
  std::string title_;
  std::string from_, to_;
  bool dry_run_ = false;
};

}  // namespace

std::unique_ptr<Command> make_import_command() { return std::make_unique<ImportCommand>(); }

}  // namespace cli

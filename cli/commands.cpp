// The table of subcommands.
//
// To add one, say `reelregs frobnicate`:
//  1. write cli/frobnicate_command.cpp with a class derived from Command
//     (add_options for its own options, run for its work) and a factory
//     `std::unique_ptr<Command> make_frobnicate_command()`, declared in
//     cli/command.h;
//  2. add its line below: name, synopsis after the name, one-line summary,
//     the help lines of its options, the factory;
//  3. add the same synopsis line and its options to docs/reelregs.1 (a test
//     compares `reelregs --help` with the manual page) and to the README's
//     Command line section.
// The dispatcher (dispatch.cpp) gives it -f/--file and --help, parses, and
// turns usage and file errors into the messages and status 2.
#include "cli/command.h"

namespace cli {

namespace {

const CommandInfo kCommands[] = {
    {"report", "[-f FILE] [-o FILE]",
     "the schedule report, byte for byte as the output screen writes it to a file",
     "  -o, --output FILE  report: write it to FILE (a new file renamed into place)\n",
     make_report_command},
    {"check", "[-f FILE]",
     "every line the entry form could not have written, as FILE:LINE: field: problem", "",
     make_check_command},
    {"clashes", "[-f FILE] [--tuners N]",
     "showings that overlap in time, whatever their channels",
     "  --tuners N         clashes: a clash is more than N showings at once (default 1)\n",
     make_clashes_command},
    {"export", "[-f FILE] --format ics|xmltv [-o FILE]",
     "the whole schedule as an iCalendar or XMLTV file",
     "  --format ics|xmltv export: iCalendar (RFC 5545) or XMLTV listings\n"
     "  -o, --output FILE  export: write it to FILE (a new file renamed into place)\n",
     make_export_command},
    {"import",
     "[-f FILE] [--all] [--channel ID[=ABC]]... [--title TEXT] [--from DATE] [--to DATE] [--dry-run] LISTINGS.xml",
     "append the movies of an XMLTV listings file to the schedule",
     "  --all              import: every programme, not only movies\n"
     "  --channel ID[=ABC] import: only this channel (repeatable), as channel ABC\n"
     "  --title TEXT       import: only titles holding TEXT (any case)\n"
     "  --from DATE        import: programmes from DATE on (YYYY-MM-DD; default today)\n"
     "  --to DATE          import: up to DATE (default 150 days after today)\n"
     "  --dry-run          import: print the record lines instead of adding them\n",
     make_import_command},
};

}  // namespace

std::span<const CommandInfo> commands() { return kCommands; }

}  // namespace cli

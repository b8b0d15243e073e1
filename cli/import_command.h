// `reelregs import`: its options and its line of the help. The work is done
// by the program reelregs-interchange (interchange_program/import_work.cpp).
#pragma once

#include <string_view>

#include "cli/option_table.h"

namespace cli::importing {

// Describes the command line of import as constants, one Option each, and lists them in kOptions.
// cli/help.cpp makes the usage line, the help rows and the description of each value from these
// fields, so a changed name or range of choices needs no edit there. kListings has no option name
// and is the one operand.
inline constexpr std::string_view kSummary =
    "append the movies of an XMLTV listings file to the schedule";

inline constexpr Option kAll{.long_name = "--all", .help = "every programme, not only movies"};
// Value::text sets no form, so splitting at '=' is left to the code that reads the value. The part
// in brackets may be left out, unlike in --rename.
inline constexpr Option kChannel{.long_name = "--channel",
                                 .value_name = "ID[=ABC]",
                                 .kind = Kind::repeatable,
                                 .value = Value::text,
                                 .help = "only this channel (repeatable), as channel ABC"};
inline constexpr Option kRename{.long_name = "--rename",
                                .value_name = "ID=ABC",
                                .kind = Kind::repeatable,
                                .value = Value::text,
                                .help = "store channel ID as ABC, selecting nothing (repeatable)"};
// One letter apart from --channel, but it takes a file name and is not repeatable, where --channel
// takes an id and is.
inline constexpr Option kChannels{.long_name = "--channels",
                                  .value_name = "FILE",
                                  .kind = Kind::value,
                                  .value = Value::file,
                                  .help = "renames from FILE: lines 'ID ABC', # comments"};
inline constexpr Option kCategory{.long_name = "--category",
                                  .value_name = "WORD",
                                  .kind = Kind::repeatable,
                                  .value = Value::text,
                                  .help = "a category WORD also names a movie (repeatable)"};
inline constexpr Option kTitle{.long_name = "--title",
                               .value_name = "TEXT",
                               .kind = Kind::value,
                               .value = Value::text,
                               .help = "only titles holding TEXT (any case)"};
inline constexpr Option kTitles{.long_name = "--titles",
                                .value_name = "FILE",
                                .kind = Kind::value,
                                .value = Value::file,
                                .help = "only titles holding a line of FILE (a watch list)"};
// For Value::date, option_row adds the accepted date forms to the help, so they are not written
// here.
inline constexpr Option kFrom{.long_name = "--from",
                              .value_name = "DATE",
                              .kind = Kind::value,
                              .value = Value::date,
                              .help = "programmes from DATE on (default today)"};
// The 150 days are only words here; ImportCommand::run sets the default itself, as today + 150,
// and the two have to agree.
inline constexpr Option kTo{.long_name = "--to",
                            .value_name = "DATE",
                            .kind = Kind::value,
                            .value = Value::date,
                            .help = "up to DATE (default 150 days after today)"};
// The name and FILE take 23 columns with their margin, too wide for the names' column, so
// option_row puts the help on the line below.
inline constexpr Option kWriteChannels{
    .long_name = "--write-channels",
    .value_name = "FILE",
    .kind = Kind::value,
    .value = Value::file,
    .help = "write a --channels FILE with a channel for each, importing nothing"};
inline constexpr Option kDryRun{.long_name = "--dry-run",
                                .help = "print the record lines instead of adding them"};
// With no long_name, the usage line and the help row print the value_name alone, and `required`
// keeps it out of brackets.
inline constexpr Option kListings{
    .value_name = "LISTINGS.xml",
    .kind = Kind::value,
    .value = Value::file,
    .required = true,
    .help = "the XMLTV listings file (plain, gzip or xz; - for stdin)"};
// In the order of the usage line.
inline constexpr const Option* kOptions[] = {&kAll,      &kChannel,       &kRename, &kChannels,
                                             &kCategory, &kTitle,         &kTitles, &kFrom,
                                             &kTo,       &kWriteChannels, &kDryRun, &kListings};

}  // namespace cli::importing

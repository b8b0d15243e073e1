/*
 * Runs whole XMLTV listings through the import and compares the schedule lines that come out,
 * character by character, with literal ones. A fixture pins the zone to Berlin and the clock to
 * one instant; its helpers wrap programme text in a listings file, read it with prepare_import and
 * then, if the test gives schedule lines, pass these to drop_scheduled, which takes the matches
 * back out of the result. What is left is read through lines(), and what was refused through the
 * skipped counts. Tests that need to look between these two steps, or to set the memory budget,
 * call them directly. The remaining tests exercise the record spool, the time parser, the cached
 * local clock and the text conversions without the fixture.
 */
#include "interchange/import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "interchange/export.h"
#include "interchange/ics_writer.h"
#include "interchange/local_time.h"
#include "interchange/text.h"
#include "interchange/xmltv_reader.h"
#include "interchange/xmltv_time.h"
#include "support/time_zone.h"

namespace interchange {
namespace {

namespace fs = std::filesystem;

using ZoneGuard = support::InZone;

// clang-format off
class ImportTest : public ::testing::Test {
 protected:
  // The zone member is constructed before this runs, so local_day already counts in Berlin days.
  void SetUp() override {
    // mkdtemp writes the final name over the X's in place, so the pattern has to be a writable
    // string, and dir_ takes its value after the call.
    std::string pattern = (fs::temp_directory_path() / "reel-import-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // 24 December 2026, 13:00 in Berlin; the window runs 150 days.
    options_.now = *parse_xmltv_time("20261224120000 +0000");
    options_.from_day = local_day(options_.now);
    // 24 December plus 150 days is 23 May 2027, which is why the case that starts on 1 June 2027
    // is outside the dates while those in March are inside.
    options_.to_day = options_.from_day + 150;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Puts the body inside a listings file that already declares hbo.example.com as HBO. A body may
  // declare further channels before its programmes, and an exception from the import passes
  // through to the test.
  ImportResult run(const std::string& body, const std::vector<std::string>& existing = {}) {
    return import_bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                        "<channel id=\"hbo.example.com\"><display-name>HBO</display-name></channel>\n" +
                            body + "</tv>\n",
                        existing);
  }
  // The import of a whole listings file given as bytes, with these lines in the schedule.
  ImportResult import_bytes(const std::string& listings, const std::vector<std::string>& existing = {}) {
    MemorySource source(listings);
    ImportResult r = prepare_import(source, options_);
    // Without schedule lines the second step is left out, so the skipped counts are those of
    // prepare_import alone.
    if (existing.empty()) return r;
    size_t at = 0;
    // The callback hands out one schedule line for each call and returns false at the end. The
    // view points into the caller's strings, which outlive the call.
    drop_scheduled(r, [&](std::string_view& line) {
      if (at == existing.size()) return false;
      line = existing[at++];
      return true;
    });
    return r;
  }
  // One movie programme on HBO.
  static std::string movie(const std::string& start, const std::string& stop,
                           const std::string& inner = "<title>T</title>") {
    std::string p = "<programme start=\"" + start + "\"";
    if (!stop.empty()) p += " stop=\"" + stop + "\"";
    return p + " channel=\"hbo.example.com\">" + inner + "<category>Movie</category></programme>\n";
  }
  // Flattens the skipped counts into one string such as "duplicate=2;", so a single comparison
  // also proves that no other reason was counted.
  static std::string reason(const ImportResult& r) {
    std::string out;
    for (const auto& [name, count] : r.skipped) out += name + "=" + std::to_string(count) + ";";
    return out;
  }

  // Every expected line that a fixture test holds is in this zone's wall time, whatever zone the
  // machine running the tests has.
  ZoneGuard zone_{"Europe/Berlin"};
  fs::path dir_;
  ImportOptions options_;
};
// clang-format on

TEST_F(ImportTest, MapsEachProgrammeToTheRecordTheEntryFormWouldStore) {
  // A line is month and day, the hour in two places with a leading blank, minutes, am or pm, the
  // length as one digit of hours and two of minutes, three places of channel, then the title.
  // 19:30 to 21:15 on HBO gives "1224 730pm145HBOT". Lengths are elapsed time, not the difference
  // of the wall clocks: on 28 March, 01:30 +0100 to 04:30 +0200 is 00:30 to 02:30 UTC, so 200 and
  // not 300.
  struct Case {
    const char* what;
    std::string programme;
    std::string line;  // or the reason it was skipped, as "reason=1;"
  };
  // clang-format off
  const Case cases[] = {
      {"evening", movie("20261224193000 +0100", "20261224211500 +0100"), "1224 730pm145HBOT"},
      {"a zone other than the local one", movie("20261224183000 +0000", "20261224200000 +0000"),
       "1224 730pm130HBOT"},
      {"no zone is UTC", movie("20261224183000", "20261224200000"), "1224 730pm130HBOT"},
      {"noon", movie("20261225120000 +0100", "20261225133000 +0100"), "12251200pm130HBOT"},
      {"midnight", movie("20261226000000 +0100", "20261226013000 +0100"), "12261200am130HBOT"},
      {"just after midnight", movie("20261226003500 +0100", "20261226020000 +0100"),
       "12261235am125HBOT"},
      {"across midnight", movie("20261226233000 +0100", "20261227011500 +0100"),
       "12261130pm145HBOT"},
      {"New Year's Eve into the new year", movie("20261231230000 +0100", "20270101003000 +0100"),
       "12311100pm130HBOT"},
      {"across the change to summer time", movie("20270328013000 +0100", "20270328043000 +0200"),
       "0328 130am200HBOT"},
      {"the repeated hour at the change back", movie("20261025023000 +0100", "20261025033000 +0100"),
       "outside the dates=1;"},
      {"length in minutes", movie("20261224200000 +0100", "", "<title>T</title><length units=\"minutes\">95</length>"),
       "1224 800pm135HBOT"},
      {"length in seconds", movie("20261224200000 +0100", "", "<title>T</title><length units=\"seconds\">5400</length>"),
       "1224 800pm130HBOT"},
      {"stop before start, length used", movie("20261224200000 +0100", "20261224190000 +0100",
                                               "<title>T</title><length units=\"hours\">2</length>"),
       "1224 800pm200HBOT"},
      {"no playing time", movie("20261224200000 +0100", ""), "no playing time=1;"},
      {"ten hours", movie("20261224200000 +0100", "20261225060000 +0100"), "longer than 9:59=1;"},
      {"9:59 is kept", movie("20261224200000 +0100", "20261225055900 +0100"), "1224 800pm959HBOT"},
      {"already ended", movie("20261224080000 +0100", "20261224093000 +0100"), "already ended=1;"},
      {"running now is kept", movie("20261224123000 +0100", "20261224143000 +0100"),
       "12241230pm200HBOT"},
      {"beyond 150 days", movie("20270601200000 +0200", "20270601220000 +0200"), "outside the dates=1;"},
      {"bad start", movie("2026-12-24 20:00", "20261224220000 +0100"), "bad start time=1;"},
      {"not a movie",
       "<programme start=\"20261224200000 +0100\" stop=\"20261224210000 +0100\" channel=\"hbo.example.com\">"
       "<title>News</title><category>News</category></programme>\n",
       "not a movie=1;"},
      {"German category in capitals",
       "<programme start=\"20261224200000 +0100\" stop=\"20261224210000 +0100\" channel=\"hbo.example.com\">"
       "<title>T</title><category lang=\"de\">SPIELFILM</category></programme>\n",
       "1224 800pm100HBOT"},
      {"Russian category",
       "<programme start=\"20261224200000 +0100\" stop=\"20261224210000 +0100\" channel=\"hbo.example.com\">"
       "<title>T</title><category lang=\"ru\">\u0425\u0443\u0434\u043e\u0436\u0435\u0441\u0442\u0432\u0435\u043d\u043d\u044b\u0439 "
       "\u0444\u0438\u043b\u044c\u043c</category></programme>\n",
       "1224 800pm100HBOT"},
      {"title trimmed and transliterated",
       movie("20261224200000 +0100", "20261224210000 +0100", "<title>\n  Am\xc3\xa9lie \xe2\x80\x93 Stra\xc3\x9f" "e \n</title>"),
       "1224 800pm100HBOAmelie - Strasse"},
      {"no plain form",
       movie("20261224200000 +0100", "20261224210000 +0100", "<title>\xe6\x98\xa0\xe7\x94\xbb 2</title>"),
       "1224 800pm100HBO?? 2"},
      {"entities, commas and semicolons",
       movie("20261224200000 +0100", "20261224210000 +0100", "<title>Tom &amp; Jerry; &lt;1&gt;, \\ok</title>"),
       "1224 800pm100HBOTom & Jerry; <1>, \\ok"},
      {"cut to 32 characters",
       movie("20261224200000 +0100", "20261224210000 +0100",
             "<title>The Thirty-Three Character Title!</title>"),
       "1224 800pm100HBOThe Thirty-Three Character Title"},
      {"empty title", movie("20261224200000 +0100", "20261224210000 +0100", "<title>  </title>"),
       "no title=1;"},
      {"the title in the language of LANG",
       movie("20261224200000 +0100", "20261224210000 +0100",
             "<title lang=\"en\">The Title</title><title lang=\"de-DE\">Der Titel</title>"),
       "1224 800pm100HBODer Titel"},
  };
  // clang-format on
  options_.language = "de";
  // The language is already set to "de" here, so of two titles the one marked de-DE wins over the
  // English one before it. A title without a lang attribute is still taken when it is the one
  // there is.
  for (const Case& c : cases) {
    ImportResult r = run(c.programme);
    // A programme that was skipped leaves no line, and its reason takes the line's place in the
    // comparison. A past day such as 25 October counts as outside the dates, while "already ended"
    // is what a programme of the current day gets.
    const std::string got = r.lines().empty() ? reason(r) : r.lines().front();
    EXPECT_EQ(got, c.line) << c.what;
  }
}

// The import writes its records with the entry form's composer: for the
// same nine values, the line the import takes from a programme is the line
// the form writes.
TEST_F(ImportTest, TheImportsLineIsTheEntryFormsForTheSameValues) {
  // The form takes a twelve-hour clock with am or pm and the listings a 24-hour one, so the two
  // columns must name the same moment: 12:00 am is 0000, 12:05 pm is 1205 and 11:59 pm is 2359.
  // Every date lies before the change to summer time, because the programme is built with a fixed
  // +0100.
  struct Case {
    model::RecordValues form;  // as the entry form is given them
    const char* start;         // the programme's start in Berlin winter time
  };
  // Exactly as long as the longest title the import keeps, so it must come through without losing
  // its last character.
  const std::string title32 = "A title of exactly 32 characters";
  const Case cases[] = {
      {{12, 24, 8, 30, "pm", 1, 59, "HBO", "Sample Title"}, "202612242030"},
      {{1, 1, 12, 0, "am", 0, 1, "4", "T"}, "202701010000"},
      {{1, 2, 12, 5, "pm", 9, 59, "25", "Noon"}, "202701021205"},
      {{2, 28, 9, 5, "am", 2, 5, "ZDF", title32}, "202702280905"},
      {{3, 9, 11, 59, "pm", 0, 45, "A", "Late"}, "202703092359"},
      {{12, 31, 1, 0, "am", 3, 0, "ARD", "x"}, "202612310100"},
  };
  for (const Case& c : cases) {
    const std::string expected = model::compose(c.form);
    // The listings carry the length as plain minutes, and the import has to split it again: 1 hour
    // 59 goes in as 119 and must come out as 159, and 9:59 goes in as 599, the longest length that
    // is kept.
    const int minutes = c.form.length_hours * 60 + c.form.length_minutes;
    const std::string body =
        "<channel id=\"c.example\"><display-name>" + std::string(c.form.channel) +
        "</display-name></channel>\n<programme start=\"" + c.start +
        "00 +0100\" channel=\"c.example\"><title>" + std::string(c.form.title) +
        "</title><length units=\"minutes\">" + std::to_string(minutes) +
        "</length><category>Movie</category></programme>\n";
    const ImportResult r = import_bytes("<tv>" + body + "</tv>");
    // Must stop the test when nothing was imported, since front() on an empty vector is undefined;
    // the reason in the message then tells why the programme was skipped.
    ASSERT_EQ(r.lines().size(), 1u) << expected << " " << reason(r);
    EXPECT_EQ(r.lines().front(), expected);
  }
}

// clang-format off
TEST_F(ImportTest, ChannelNamesComeFromTheDisplayNameOrTheIdOrTheMapping) {
  // The three channels take different routes to a name. The first display name wins over the later
  // "ARD" and is cut to DAS, a channel without a display name falls back on its id and gives ART,
  // and "Kanal-7" gives KAN.
  const std::string body =
      "<channel id=\"daserste.de\"><display-name>Das Erste HD</display-name>"
      "<display-name>ARD</display-name></channel>\n"
      "<channel id=\"arte.de\"></channel>\n"
      "<channel id=\"7.example\"><display-name>Kanal-7</display-name></channel>\n"
      "<programme start=\"20261224200000 +0100\" stop=\"20261224210000 +0100\" channel=\"daserste.de\">"
      "<title>A</title><category>Movie</category></programme>\n"
      "<programme start=\"20261224200000 +0100\" stop=\"20261224210000 +0100\" channel=\"arte.de\">"
      "<title>B</title><category>Movie</category></programme>\n"
      "<programme start=\"20261224200000 +0100\" stop=\"20261224210000 +0100\" channel=\"7.example\">"
      "<title>C</title><category>Movie</category></programme>\n";
  ImportResult r = run(body);
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"1224 800pm100DASA", "1224 800pm100ARTB",
                                               "1224 800pm100KANC"}));

  // Giving any mapping also selects channels: daserste.de is not in it, so its movie is skipped as
  // "other channel". A mapping without a name keeps the channel under the name it would have had,
  // and the short name "AR" is padded to three places, hence "AR B".
  options_.channels = {{"arte.de", std::string("AR")}, {"7.example", std::nullopt}};
  r = run(body);
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"1224 800pm100AR B", "1224 800pm100KANC"}));
  EXPECT_EQ(reason(r), "other channel=1;");
}
// clang-format on

// clang-format off
TEST_F(ImportTest, ChannelsThatComeOutTheSameStopTheImportOnlyWhenBothHaveMovies) {
  // Both display names are cut to DAS, so in the schedule the two channels could not be told
  // apart.
  const std::string channels =
      "<channel id=\"one.example\"><display-name>Das Erste</display-name></channel>\n"
      "<channel id=\"two.example\"><display-name>Das Vierte</display-name></channel>\n";
  const std::string first =
      "<programme start=\"20261224200000 +0100\" stop=\"20261224210000 +0100\" channel=\"one.example\">"
      "<title>A</title><category>Movie</category></programme>\n";
  const std::string second_news =
      "<programme start=\"20261224200000 +0100\" stop=\"20261224210000 +0100\" channel=\"two.example\">"
      "<title>B</title><category>News</category></programme>\n";
  // The second channel has news alone, which the import skips, so no line of its own would carry
  // the shared name and the import goes through.
  EXPECT_EQ(run(channels + first + second_news).lines().size(), 1u);

  const std::string second_movie =
      "<programme start=\"20261224200000 +0100\" stop=\"20261224210000 +0100\" channel=\"two.example\">"
      "<title>B</title><category>Film</category></programme>\n";
  try {
    run(channels + first + second_movie);
    FAIL() << "no clash reported";
  } catch (const ChannelClash& clash) {
    // The message has to name both channel ids and the option that settles the clash, because the
    // user needs all three to put it right.
    const std::string message = clash.what();
    EXPECT_NE(message.find("one.example"), std::string::npos) << message;
    EXPECT_NE(message.find("two.example"), std::string::npos) << message;
    EXPECT_NE(message.find("--channel"), std::string::npos) << message;
  }
  // With a different name mapped to each id, the same listings that threw above give both movies.
  options_.channels = {{"one.example", std::string("DA1")}, {"two.example", std::string("DA2")}};
  EXPECT_EQ(run(channels + first + second_movie).lines(),
            (std::vector<std::string>{"1224 800pm100DA1A", "1224 800pm100DA2B"}));
}
// clang-format on

// clang-format off
TEST_F(ImportTest, FiltersByTitleDatesAndAll) {
  const std::string body =
      movie("20261224200000 +0100", "20261224210000 +0100", "<title>Am\xc3\xa9lie</title>") +
      movie("20261226200000 +0100", "20261226210000 +0100", "<title>Other</title>") +
      "<programme start=\"20261224220000 +0100\" stop=\"20261224230000 +0100\" channel=\"hbo.example.com\">"
      "<title>News</title></programme>\n";
  // The pattern is plain capitals and the title has an accent and lower case, so the match has to
  // ignore both. The options stay in the fixture between the runs below, and each step changes
  // what the step before left.
  options_.titles = {"AMELIE"};
  EXPECT_EQ(run(body).lines(), (std::vector<std::string>{"1224 800pm100HBOAmelie"}));
  // A watch list: a title holding any one of them.
  options_.titles = {"nothing", "othe"};
  EXPECT_EQ(run(body).lines(), (std::vector<std::string>{"1226 800pm100HBOOther"}));
  options_.titles.clear();
  // Taking everything lets the programme without a category in. Setting the last day equal to the
  // first shows that the range includes its last day: the two showings of 24 December stay and the
  // one of the 26th is outside.
  options_.all = true;
  options_.to_day = options_.from_day;
  ImportResult r = run(body);
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"1224 800pm100HBOAmelie", "12241000pm100HBONews"}));
  EXPECT_EQ(reason(r), "outside the dates=1;");
}
// clang-format on

// clang-format off
TEST_F(ImportTest, ShowingsAlreadyInTheScheduleOrRepeatedAreDuplicates) {
  const std::string body = movie("20261224200000 +0100", "20261224210000 +0100", "<title>A</title>") +
                           movie("20261224200000 +0100", "20261224210000 +0100", "<title>B</title>") +
                           movie("20261224200000 +0100", "20261224210000 +0100", "<title>B</title>");
  // One duplicate is A, which the schedule holds, and the other is the second B. A and B share
  // start, length and channel, so the title is part of what makes two showings the same.
  ImportResult r = run(body, {"1224 800pm100HBOA"});
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"1224 800pm100HBOB"}));
  EXPECT_EQ(reason(r), "duplicate=2;");
}
// clang-format on

// The schedule read line by line after the listings: each line it has drops
// its showing once, counted once, however often the schedule holds it.
// clang-format off
TEST_F(ImportTest, LinesTheScheduleHoldsAreDroppedAndEachCountedOnce) {
  const std::string body = movie("20261224200000 +0100", "20261224210000 +0100", "<title>A</title>") +
                           movie("20261224200000 +0100", "20261224210000 +0100", "<title>B</title>") +
                           movie("20261224200000 +0100", "20261224210000 +0100", "<title>B</title>") +
                           movie("20261224200000 +0100", "20261224210000 +0100", "<title>C</title>");
  const std::string listings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                               "<channel id=\"hbo.example.com\"><display-name>HBO</display-name></channel>\n" +
                               body + "</tv>\n";
  // The two steps are written out here instead of going through import_bytes, so that the count
  // can be checked between them: the repeated B is found while reading the listings, before any
  // schedule line is seen.
  MemorySource source(listings);
  ImportResult r = prepare_import(source, options_);
  ASSERT_EQ(reason(r), "duplicate=1;");
  const std::vector<std::string> schedule = {"1224 800pm100HBOA", "0101 800pm100HBOOld", "1224 800pm100HBOA",
                                             "1224 800pm100HBOC", "1224 800pm100HBOA"};
  size_t at = 0;
  drop_scheduled(r, [&](std::string_view& line) {
    if (at == schedule.size()) return false;
    line = schedule[at++];
    return true;
  });
  // From the one duplicate already counted, A adds one although the schedule has it three times,
  // and C adds one, which makes three. The line of 1 January matches nothing and changes nothing.
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"1224 800pm100HBOB"}));
  EXPECT_EQ(reason(r), "duplicate=3;");
}
// clang-format on

// Movies past the memory budget wait in the temporary file: the same
// records come out in the same order at any budget, a showing repeated
// across the boundary is a duplicate once, a scheduled one is dropped once
// wherever it lies, and the append's bytes are the lines with CR LF. Every
// 50th programme is open (no stop): its playing time is found after the
// file has it.
TEST_F(ImportTest, MoviesPastTheMemoryBudgetComeOutTheSame) {
  std::string body;
  const auto at = [](int i) {
    // Slots of ten minutes, 144 to a day, counted from midnight of 25 December. Slot 143 is 23:50
    // on the 25th, slot 144 is 00:00 on the 26th, and slot 400 is 18:40 on the 27th.
    char text[32];
    std::snprintf(text, sizeof text, "202612%02d%02d%02d00 +0100", 25 + i / 144, i % 144 / 6,
                  i % 6 * 10);
    return std::string(text);
  };
  for (int i = 0; i < 400; ++i)
    body +=
        movie(at(i), i % 50 == 49 ? "" : at(i + 1), "<title>M" + std::to_string(i) + "</title>");
  // Repeats of the first movie and of one near the end, after all of them.
  body += movie(at(0), at(1), "<title>M0</title>") + movie(at(390), at(391), "<title>M390</title>");
  // Movie 399 is one of the open ones, and this is the one showing in the body that starts after
  // it. A lone movie with no stop and no length is skipped for want of a playing time, so without
  // a later showing the last open movie could not be relied on to come out.
  body += movie(at(400), at(401), "<title>Last</title>");
  const std::string listings =
      "<?xml version=\"1.0\"?>\n<tv>\n"
      "<channel id=\"hbo.example.com\"><display-name>HBO</display-name></channel>\n" +
      body + "</tv>\n";
  MemorySource whole(listings);
  const ImportResult reference = prepare_import(whole, options_);
  const std::vector<std::string> all = reference.lines();
  // The 400 movies and the last one make 401; the two repeats are the duplicates. As no other
  // reason is counted, all eight open movies found a playing time.
  ASSERT_EQ(all.size(), 401u) << reason(reference);
  ASSERT_EQ(reason(reference), "duplicate=2;");
  // The schedule holds one showing of the first few and one of the last few,
  // the latter twice.
  const std::vector<std::string> schedule = {all[3], all[380], "0101 800pm100HBOOld", all[380]};
  std::vector<std::string> kept = all;
  // The higher index has to go first. Erasing 3 first would shift the rest down, and 380 would
  // then remove the movie after the intended one.
  kept.erase(kept.begin() + 380);
  kept.erase(kept.begin() + 3);
  std::string bytes;
  for (const std::string& line : kept) bytes += line + "\r\n";

  // With CR LF the 401 records come to 8712 bytes: 18 for the fixed columns and line end of each,
  // plus the titles. A boundary at 4096 therefore falls about half way through them, with
  // scheduled movie 3 before it and movie 380 after it.
  for (const size_t budget : {size_t{0}, size_t{100}, size_t{4096}, kSpoolBudget}) {
    MemorySource source(listings);
    ImportResult r = prepare_import(source, options_, budget);
    EXPECT_EQ(r.lines(), all) << budget;
    EXPECT_EQ(reason(r), "duplicate=2;") << budget;
    size_t next = 0;
    drop_scheduled(r, [&](std::string_view& line) {
      if (next == schedule.size()) return false;
      line = schedule[next++];
      return true;
    });
    EXPECT_EQ(r.records.count(), kept.size()) << budget;
    EXPECT_EQ(r.lines(), kept) << budget;
    // Two duplicates from the listings and two from the schedule; the second mention of movie 380
    // finds its record already gone and is not counted again.
    EXPECT_EQ(reason(r), "duplicate=4;") << budget;
    std::string appended(r.records.size(), '\0');
    for (size_t done = 0; done < appended.size();) {
      size_t got = 0;
      ASSERT_EQ(r.records.read_at(done, std::span<char>(appended.data() + done, 7), &got), 0);
      // A read that reports success but no bytes would leave done where it is and loop forever, so
      // it ends the test.
      ASSERT_GT(got, 0u);
      done += got;
    }
    EXPECT_EQ(appended, bytes) << budget;
  }
}

// The set grows by reading the records back from the spool: after it has
// grown, with most records in the temporary file, every line is still found
// once, a repeat is refused and a drop takes out just its record.
TEST(RecordSpoolTest, TheSetGrownFromTheFileFindsEveryLine) {
  // Each line is 23 to 26 characters long, so a budget of 100 covers about four of the 5000.
  RecordSpool spool(100);
  std::vector<std::string> lines;
  for (int i = 0; i < 5000; ++i) lines.push_back("1224 800pm100HBOTitle " + std::to_string(i));
  for (const std::string& line : lines) ASSERT_TRUE(spool.add(line)) << line;
  // This second pass runs after all the growth, so a line lost while the set was rebuilt would be
  // accepted as new here and show up by its title.
  for (const std::string& line : lines) ASSERT_FALSE(spool.add(line)) << line;
  EXPECT_EQ(spool.count(), lines.size());
  // This title was never added, though "Title 500" was and is the beginning of it: a drop has to
  // match the whole line.
  EXPECT_FALSE(spool.drop("1224 800pm100HBOTitle 5000"));
  // One record from far into the spool and the very first one cover both ends, and the repeated
  // drop shows that a dropped line is no longer found.
  EXPECT_TRUE(spool.drop(lines[4321]));
  EXPECT_FALSE(spool.drop(lines[4321]));
  EXPECT_TRUE(spool.drop(lines[0]));
  // Comes after the last add and drop and before the lines are read back.
  spool.seal();
  // Again the higher index first, so that the second erase still removes the original first line.
  // The 4998 left must come back in the order they were added.
  lines.erase(lines.begin() + 4321);
  lines.erase(lines.begin());
  EXPECT_EQ(spool.count(), lines.size());
  EXPECT_EQ(spool.lines(), lines);
}

// With no temporary file to be had, the import stops rather than keep the
// movies past the budget in memory.
TEST_F(ImportTest, NoTemporaryFilePastTheBudgetIsAnError) {
  const char* was = std::getenv("TMPDIR");
  // Copied before setenv, because changing the variable can invalidate the pointer that getenv
  // returned.
  const std::string before = was ? was : "";
  ::setenv("TMPDIR", (dir_ / "missing").c_str(), 1);
  // No channel is declared here, so the name HBO comes from the first three letters of the id.
  const std::string listings =
      "<?xml version=\"1.0\"?>\n<tv>\n" +
      movie("20261224200000 +0100", "20261224210000 +0100", "<title>A</title>") + "</tv>\n";
  MemorySource source(listings);
  try {
    // The one record has 17 characters, more than the budget of 10, so even this single movie
    // needs the temporary file.
    prepare_import(source, options_, 10);
    // Records the failure and carries on, where FAIL would return from the test and leave TMPDIR
    // pointing at the missing directory for the tests that follow.
    ADD_FAILURE() << "no SpoolError";
  } catch (const SpoolError& e) {
    EXPECT_EQ(e.directory(), (dir_ / "missing").string());
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
  }
  // A variable that was not set is removed again rather than set to an empty string, which is a
  // different state for whoever reads it.
  if (was) {
    ::setenv("TMPDIR", before.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  // The same listings at the same budget now succeed, which shows that the missing directory
  // caused the error and not the small budget itself.
  MemorySource again(listings);
  EXPECT_EQ(prepare_import(again, options_, 10).lines(),
            std::vector<std::string>{"1224 800pm100HBOA"});
}
// clang-format on

TEST_F(ImportTest, AMalformedFileGivesTheParsersLineAndColumn) {
  struct Case {
    std::string body;
    unsigned long line, column;
    const char* words;
  };
  const Case cases[] = {
      {"<tv>\n<programme start=\"x\">\n</tv>\n", 3, 3, "mismatched tag"},
      {"<tv>\n<title>a & b</title></tv>\n", 2, 11, "not well-formed"},
      {"<listings>\n</listings>\n", 1, 1, "not an XMLTV file"},
      {"", 1, 1, "no element found"},
      {"<tv>\n<channel id=\"a\">\n", 3, 1, "no element found"},
  };
  for (const Case& c : cases) {
    try {
      // The body goes in bare, without the header that run() puts before it, so the positions are
      // those of the text in the table.
      import_bytes(c.body);
      ADD_FAILURE() << "accepted: " << c.body;
    } catch (const XmltvError& e) {
      EXPECT_EQ(e.line(), c.line) << c.body;
      EXPECT_EQ(e.column(), c.column) << c.body;
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
}

// Grabbers write ISO-8859-1 as often as UTF-8; the declaration says which.
// clang-format off
TEST_F(ImportTest, ListingsAreReadInTheEncodingTheirDeclarationNames) {
  // Read as UTF-8 these single bytes would be broken sequences. Taken as ISO-8859-1 they are
  // accented letters, which lose their accents, and the channel name is also put in capitals.
  const ImportResult r = import_bytes(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<tv>\n"
         "<channel id=\"c.example\"><display-name>\xc9t\xe9</display-name></channel>\n"
         "<programme start=\"20261224200000 +0100\" stop=\"20261224210000 +0100\" channel=\"c.example\">"
         "<title>Caf\xe9 cr\xe8me</title><category>Movie</category></programme>\n</tv>\n");
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"1224 800pm100ETECafe creme"}));
}
// clang-format on

TEST(XmltvTime, ReadsAndWritesTheZoneOffsetOfTheInstant) {
  // A zone well away from UTC makes a time without an offset tell: it must be read as UTC, not as
  // New York time.
  ZoneGuard zone("America/New_York");
  EXPECT_EQ(parse_xmltv_time("20261224193000 +0100"), parse_xmltv_time("20261224183000"));
  EXPECT_EQ(parse_xmltv_time("202612241830 GMT"), parse_xmltv_time("20261224183000 Z"));
  EXPECT_EQ(*parse_xmltv_time("19700101000000 +0000"), 0);
  // A date alone means midnight UTC, and 29 February exists in 2024; the first bad value below is
  // the same day in 2023, when it does not.
  EXPECT_EQ(*parse_xmltv_time("20240229"), 1709164800);
  for (const char* bad : {"20230229000000", "20261324000000", "202612241", "20261224193000 +01",
                          "2026122419300", "20261224250000", "20261224193000 CETX", "x"})
    EXPECT_FALSE(parse_xmltv_time(bad)) << bad;
  // The offset written is the one in force at the instant itself: -0500 in December and -0400 in
  // July.
  EXPECT_EQ(format_xmltv_time(*parse_xmltv_time("20261224193000 +0000")), "20261224143000 -0500");
  EXPECT_EQ(format_xmltv_time(*parse_xmltv_time("20260701120000 +0000")), "20260701080000 -0400");
}

// The import's cached zone offsets against the C library, instant by
// instant: changes of an hour and of half an hour, offsets of minutes and
// seconds (local mean time before 1940), a zone that counts leap seconds.
// clang-format off
TEST(LocalClock, ShowsEveryInstantAsLocaltimeDoes) {
  const time_t recent = *parse_xmltv_time("20260101000000"), historic = *parse_xmltv_time("19000101000000");
  for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe",
                           "Pacific/Chatham", "Asia/Kathmandu", "Europe/Amsterdam", "right/Europe/Berlin"}) {
    ZoneGuard guard(zone);
    // Built after the guard and anew for each zone, so no offset cached for one zone can answer
    // for the next.
    LocalClock clock;
    int checked = 0, wrong = 0;
    auto check = [&](time_t t) {
      struct tm tm {};
      localtime_r(&t, &tm);
      const LocalTime got = clock.at(t);
      // The day number is worked out from the C library's calendar date, so an instant near
      // midnight that is put on the wrong side fails here as well as in the date.
      const long days = model::days_from_civil(model::CivilDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday});
      ++checked;
      if (got.date.year != tm.tm_year + 1900 || got.date.month != tm.tm_mon + 1 || got.date.day != tm.tm_mday ||
          got.hour != tm.tm_hour || got.minute != tm.tm_min || got.days != days) {
        // Reports three instants for a zone at most, since one wrong offset could fail thousands
        // of them; the total still appears in the check after the loops.
        if (++wrong <= 3) ADD_FAILURE() << zone << ": instant " << t << " shown wrong";
      }
    };
    // Two years in steps of a little under half an hour, forwards and back.
    for (time_t t = recent; t < recent + 2 * 366 * 86400L; t += 1777) check(t);
    // Going backwards asks for instants before the span last looked up. The step is seven seconds
    // short of an hour, so the minute drifts through the whole hour instead of hitting the same
    // one each time.
    for (time_t t = recent + 2 * 366 * 86400L; t > recent; t -= 3593) check(t);
    // Forty years of local mean times and early changes, a few instants a week.
    for (time_t t = historic; t < historic + 40 * 366 * 86400L; t += 2 * 86400 + 3599) check(t);
    EXPECT_EQ(wrong, 0) << zone << " (" << checked << " instants)";
  }
}
// clang-format on

// clang-format off
TEST(Text, ChannelIdsAreDottedNamesOneForEachChannel) {
  EXPECT_EQ(channel_id("HBO"), "HBO.reelregs");
  EXPECT_EQ(channel_id("4  "), "4.reelregs");
  // A character that cannot stand in the id becomes "-" and its two hex digits, so "+" is -2B and
  // a blank inside the name -20. The "-" itself is escaped too, or it could be taken for the start
  // of an escape. Trailing blanks are padding and are dropped, and a name of nothing but blanks
  // gets a word of its own.
  EXPECT_EQ(channel_id("C+1"), "C-2B1.reelregs");
  EXPECT_EQ(channel_id("A B"), "A-20B.reelregs");
  EXPECT_EQ(channel_id("-  "), "-2D.reelregs");
  EXPECT_EQ(channel_id("   "), "blank.reelregs");
  EXPECT_EQ(channel_name("zdf.neo"), "ZDF");
  // The literal is split because a hex escape takes in every hex digit after it, and the 3 would
  // otherwise become part of it. The blank does not count as one of the three characters, so X
  // follows the 3.
  EXPECT_EQ(channel_name("\xc3\x89" "3 x"), "E3X");
  EXPECT_EQ(language_of("de_DE.UTF-8"), "de");
  EXPECT_EQ(language_of("C.UTF-8"), "");
  EXPECT_EQ(language_of(nullptr), "");
  // Each byte that is not part of a valid UTF-8 sequence gives one question mark, including a lead
  // byte with the string ending after it.
  EXPECT_EQ(to_ascii("caf\xc3\xa9 \xff\xc3"), "cafe ??");
  // Cut while converting: the same first characters as cut after it.
  const std::string long_title = "Stra\xc3\x9f" "e\xe2\x80\xa6 \xc2\xa9 Caf\xc3\xa9\t\xe6\x98\xa0";
  // One input character can become several, so a limit can fall inside its replacement: at 5 the
  // title is "Stras", half of the "ss" that stands for the sharp s. Limits past the end are
  // harmless for the comparison, as substr stops at the end.
  for (size_t n = 0; n <= 24; ++n) EXPECT_EQ(to_ascii(long_title, n), to_ascii(long_title).substr(0, n)) << n;
}
// clang-format on

}  // namespace
}  // namespace interchange

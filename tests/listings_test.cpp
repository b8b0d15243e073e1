// What the import makes of listings as grabbers write them: titles padded
// with Unicode spaces, single-byte encodings, zone names, channel renames,
// numbered display names, movie categories by word, programmes without a
// stop. One table per rule; the whole files are in tests/fixtures/listings
// and the end-to-end tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/byte_source.h"
#include "interchange/import.h"
#include "interchange/movie_words.h"
#include "interchange/text.h"
#include "interchange/xmltv_reader.h"
#include "interchange/xmltv_time.h"
#include "support/listings_fixture.h"

namespace interchange {
namespace {

// Runs small listings built from strings through the real import and compares one flat text per
// run. The inherited outcome() gives each accepted record followed by "|", then each skip reason
// as "reason=count;". A record such as "1224 800pm100HBODie Hard" reads as month and day, a start
// padded to five characters, a length of 1:00, a channel padded to three characters and the title.
// SetUp fixes the clock before each test, so the expected dates hold on whatever day the tests
// run. Cases that need other channel names or movie words set options_ before they import.
class ListingsTest : public support::ListingsFixture {
 protected:
  // 24 December 2026, 13:00 in Berlin; the window runs 150 days.
  void SetUp() override { at("20261224120000 +0000", 150); }

  // One channel (id c.example, the display name given) and the programmes.
  ImportResult import_body(const std::string& body, const std::string& display = "HBO") {
    // The programmes in the body must be on c.example for the display name to reach their records;
    // programme() called without a channel argument gives that id, which is why the expected lines
    // carry HBO.
    return import("<tv>" + channel("c.example", display) + body + "</tv>\n");
  }
};

// A title is trimmed of every Unicode space, and again after the cut to 32
// characters, so no record ends in a blank.
TEST_F(ListingsTest, TitlesAreTrimmedOfEveryUnicodeSpaceBeforeAndAfterTheCut) {
  // The expected text leaves out the closing "|" of a record, because the loop adds it. The last
  // case keeps no record, so its text is the skip count as it stands.
  struct Case {
    const char* title;  // UTF-8
    const char* line;
  };
  // clang-format off
  const Case cases[] = {
      {"Die Hard\u00a0", "1224 800pm100HBODie Hard"},
      {"\u2003\u3000Die Hard\u202f\u205f", "1224 800pm100HBODie Hard"},
      {"\ufeffDie\u00a0Hard\u200b", "1224 800pm100HBODie Hard"},
      {"Die\u2009Hard\u2007", "1224 800pm100HBODie Hard"},
      {"\u1680\u2028Die Hard\u2029\u0085", "1224 800pm100HBODie Hard"},
      // Character 32 is a blank: the cut ends in it.
      {"Indiana Jones and the Temple of Doom", "1224 800pm100HBOIndiana Jones and the Temple of"},
      // Character 32 is a no-break space.
      {"Indiana Jones and the Temple of\u00a0Doom", "1224 800pm100HBOIndiana Jones and the Temple of"},
      {"\u00a0\u2003", "no title=1;"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Start and stop carry Berlin's winter offset, so 20:00 to 21:00 comes out unchanged as
    // "800pm100" and only the title varies between cases.
    const ImportResult r =
        import_body(programme("20261224200000 +0100", "20261224210000 +0100", c.title));
    // An import that kept no line has only skip counts to show, and those end in ";" already.
    // Adding "|" there would make the "no title=1;" case fail.
    EXPECT_EQ(outcome(r), r.lines().empty() ? c.line : std::string(c.line) + "|") << c.title;
  }
}

// Every single-byte encoding the C library's iconv reads; one it cannot is
// named as unsupported, never called malformed.
TEST_F(ListingsTest, SingleByteEncodingsAreReadAndOthersNamedUnsupported) {
  // clang-format off
  struct Case {
    const char* encoding;
    std::string title;  // bytes in that encoding
    const char* result;  // the line, or the error
  };
  // clang-format on
  // clang-format off
  const Case cases[] = {
      {"ISO-8859-2", "K\xf5sz\xedv\xfb ember fiai", "1224 800pm100HBOKoszivu ember fiai|"},
      {"iso-8859-2", "\xa9koda \xbelut\xfd", "1224 800pm100HBOSkoda zluty|"},
      {"ISO-8859-15", "Caf\xe9 \xa4", "1224 800pm100HBOCafe ?|"},
      {"windows-1252", "\x93Quoted\x94 \x96 dash", "1224 800pm100HBO\"Quoted\" - dash|"},
      {"WINDOWS-1250", "\x8a" "afr\xe1nek", "1224 800pm100HBOSafranek|"},
      {"KOI8-R", "\xeb\xc9\xce\xcf 2", "1224 800pm100HBO???? 2|"},
      {"ISO-8859-9", "Yabanc\xfd film", "1224 800pm100HBOYabanci film|"},
      {"Shift_JIS", "x", "unsupported encoding Shift_JIS"},
      {"IBM037", "x", "unsupported encoding IBM037"},
      {"X-NO-SUCH-ENCODING", "x", "unsupported encoding X-NO-SUCH-ENCODING"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The declaration fills the first line alone and the newline follows it, which is what makes
    // the line number checked below exactly 1.
    const std::string listings =
        std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding +
        "\"?>\n<tv><channel id=\"c.example\"><display-name>HBO</display-name></channel>\n" +
        programme("20261224200000 +0100", "20261224210000 +0100", c.title) + "</tv>\n";
    // Both ways out end in a comparison with the same text, so no separate failure call is needed:
    // an unsupported encoding that imports after all yields an outcome unlike the message, and a
    // supported one that throws yields a message unlike the record.
    try {
      EXPECT_EQ(outcome(import(listings)), c.result) << c.encoding;
    } catch (const XmltvError& e) {
      EXPECT_EQ(e.what(), std::string(c.result)) << c.encoding;
      EXPECT_EQ(e.line(), 1u);
    }
  }
}

// The zone names XMLTV's tools read, each with its offset; other names are
// unknown zones, counted by name.
TEST(XmltvZones, NamesAreReadAsXmltvsToolsReadThem) {
  struct Case {
    const char* zone;
    // Positive means the zone's clock is ahead of UTC, as in +0100 for 60. The single letters run
    // the other way round from what the sign suggests at first sight: "A" is -60 and "N" is 60.
    int minutes;  // east of UTC
  };
  // clang-format off
  const Case cases[] = {
      {"UTC", 0},     {"GMT", 0},     {"Z", 0},       {"UT", 0},       {"BST", 60},
      {"CET", 60},    {"CEST", 120},  {"EET", 120},   {"EEST", 180},   {"WET", 0},
      {"WEST", 60},   {"MSK", 180},   {"EST", -300},  {"EDT", -240},   {"CST", -360},
      {"CDT", -300},  {"MST", -420},  {"MDT", -360},  {"PST", -480},   {"PDT", -420},
      {"AKST", -540}, {"HST", -600},  {"NST", -210},  {"NDT", -150},   {"IST", 330},
      {"JST", 540},   {"KST", 540},   {"AEST", 600},  {"AEDT", 660},   {"ACST", 570},
      {"AWST", 480},  {"NZST", 720},  {"NZDT", 780},  {"SAST", 120},   {"bst", 60},
      {"Cest", 120},  {"A", -60},     {"N", 60},      {"Y", 720},
  };
  // clang-format on
  const time_t utc = *parse_xmltv_time("20270612210000 +0000");
  // clang-format off
  for (const Case& c : cases) {
    std::string unknown;
    // The name goes to the second argument only when it is a zone name that is not known. The
    // variable is declared anew for each case, so a name left from an earlier one cannot hide a
    // wrong result.
    const std::optional<time_t> t = parse_xmltv_time(std::string("20270612210000 ") + c.zone, &unknown);
    ASSERT_TRUE(t) << c.zone;
    // The same wall clock further east is an earlier instant, hence utc minus t and not the
    // reverse. For CET, 21:00 is 20:00 UTC, so the difference is 3600 seconds, or 60 * 60.
    EXPECT_EQ(utc - *t, c.minutes * 60L) << c.zone;
    EXPECT_EQ(unknown, "") << c.zone;
  }
  // clang-format on
  for (const char* zone : {"XYZT", "CEMT", "J", "Europe"}) {
    // "J" is the one letter the single-letter zones leave out, and "CEMT" only resembles a known
    // name. Each comes back exactly as written, since the import counts by that text.
    std::string unknown;
    EXPECT_FALSE(parse_xmltv_time(std::string("20270612210000 ") + zone, &unknown)) << zone;
    EXPECT_EQ(unknown, zone);
  }
  std::string unknown;
  // A malformed numeric offset fails too, but names no zone. This lets a caller tell a bad time
  // from an unknown zone by whether the name is empty.
  EXPECT_FALSE(parse_xmltv_time("20270612210000 +01x0", &unknown));
  EXPECT_EQ(unknown, "");
}

// clang-format off
TEST_F(ListingsTest, UnknownZonesAreCountedByName) {
  // BST is read as +0100 even in December, so A starts at 19:00 UTC, which is 20:00 in Berlin. B
  // and C share one count for XYZT, D fails on the zone of its stop alone, and E has a start that
  // is no XMLTV time.
  const ImportResult r = import_body(
      programme("20261224200000 BST", "20261224210000 BST", "A") +
      programme("20261224200000 XYZT", "20261224210000 XYZT", "B") +
      programme("20261225200000 XYZT", "20261225210000 XYZT", "C") +
      programme("20261225200000 +0100", "20261225210000 QQQ", "D") +
      programme("2026-12-25", "20261225210000 +0100", "E"));
  // The counts do not follow the order of the file: the bad start is the last programme but is
  // listed first.
  EXPECT_EQ(outcome(r), "1224 800pm100HBOA|bad start time=1;unknown zone XYZT=2;unknown zone QQQ=1;");
}
// clang-format on

// --rename names a channel without selecting it; --channel selects.
TEST_F(ListingsTest, RenamesSettleAClashWithoutDroppingOtherChannels) {
  // BBC One and BBC Two both shorten to BBC, while Film4 becomes FIL and clashes with nothing.
  // 20:00 UTC is 21:00 in Berlin, hence 900pm in the records.
  const std::string listings =
      "<tv><channel id=\"bbc1.bbc.co.uk\"><display-name>BBC One</display-name></channel>"
      "<channel id=\"bbc2.bbc.co.uk\"><display-name>BBC Two</display-name></channel>"
      "<channel id=\"film4.film4.com\"><display-name>Film4</display-name></channel>\n" +
      programme("20261224200000 +0000", "20261224210000 +0000", "One", "Film", "bbc1.bbc.co.uk") +
      programme("20261224200000 +0000", "20261224210000 +0000", "Two", "Film", "bbc2.bbc.co.uk") +
      programme("20261224200000 +0000", "20261224210000 +0000", "Four", "Film", "film4.film4.com") +
      "</tv>\n";
  try {
    import(listings);
    ADD_FAILURE() << "no clash";
  } catch (const ChannelClash& e) {
    // Only the part naming the two ids and their shared name is compared, so the advice in the
    // rest of the message can change without breaking this test.
    EXPECT_NE(std::string(e.what()).find("\"bbc1.bbc.co.uk\" and \"bbc2.bbc.co.uk\" as BBC"),
              std::string::npos)
        << e.what();
  }
  struct Case {
    // Each choice holds an id, an optional name and whether it selects. One selecting entry is
    // enough to leave out the channels that have none, and two entries for the same id combine: in
    // the last case one selects film4.film4.com and the other names it "F4", padded to "F4 ". The
    // two BBC channels are left out there, so their shared name raises no clash.
    std::vector<ChannelChoice> channels;
    const char* outcome;
  };
  const Case cases[] = {
      {{{"bbc1.bbc.co.uk", "BB1", false}, {"bbc2.bbc.co.uk", "BB2", false}},
       "1224 900pm100BB1One|1224 900pm100BB2Two|1224 900pm100FILFour|"},
      // The clash settled by one rename: the other keeps its own name.
      {{{"bbc2.bbc.co.uk", "BB2", false}},
       "1224 900pm100BBCOne|1224 900pm100BB2Two|1224 900pm100FILFour|"},
      // --channel selects: the others are left out.
      {{{"bbc1.bbc.co.uk", "BB1", true}, {"bbc2.bbc.co.uk", "BB2", true}},
       "1224 900pm100BB1One|1224 900pm100BB2Two|other channel=1;"},
      // Selected by --channel, named by --rename.
      {{{"film4.film4.com", std::nullopt, true}, {"film4.film4.com", "F4", false}},
       "1224 900pm100F4 Four|other channel=2;"},
  };
  for (const Case& c : cases) {
    options_.channels = c.channels;
    EXPECT_EQ(outcome(import(listings)), c.outcome);
  }
}

// clang-format off
TEST(ChannelNames, ANumberBeforeTheNameIsPassedOver) {
  // One leading number goes when a space and a name with a letter follow it, so "2 4Kids" keeps
  // its second digit as 4KI. "3sat" has no space after its number, "2. Programm" has a full stop,
  // and "102" and "1 2 3" have no letter to fall back on, so their digits stay. What is left is
  // folded, put in capitals, stripped of blanks and dots, and cut to three characters.
  struct Case {
    const char* display_name;
    const char* channel;
  };
  const Case cases[] = {
      {"2 KTVT", "KTV"},      {"502 AMC", "AMC"},   {"4.1 KXAS", "KXA"},   {"11-2 WFAA", "WFA"},
      {" 7 ABC ", "ABC"},     {"2 4Kids", "4KI"},   {"3sat", "3SA"},       {"13th Street", "13T"},
      {"102", "102"},         {"1 2 3", "123"},     {"Das Erste", "DAS"},  {"2. Programm", "2PR"},
      {"\u00c9 3 x", "E3X"},
  };
  for (const Case& c : cases) EXPECT_EQ(display_channel_name(c.display_name), c.channel) << c.display_name;
}
// clang-format on

TEST(MovieCategories, AMovieWordAloneOrBeforeAGenre) {
  // A movie word counts when it is the whole category or when a separator such as a slash, comma,
  // dash or bracket follows it. A space alone is no separator, so "Film review" is refused, and so
  // is "Drama / Film", where the movie word comes second.
  struct Case {
    const char* category;
    bool movie;
  };
  // clang-format off
  const Case cases[] = {
      {"Movie", true},           {"movie", true},             {"MOVIE", true},
      {"  Film  ", true},        {"Movies", true},            {"Spielfilm", true},
      {"SPIELFILM", true},       {"Kino", true},              {"Cine", true},
      {"Pel\u00edcula", true},   {"PEL\u00cdCULA", true},     {"Largometraje", true},
      {"Sinema", true},          {"\u041a\u0438\u043d\u043e", true},  // Кино
      {"\u041a\u0418\u041d\u041e", true},                               // КИНО
      {"\u03a4\u03b1\u03b9\u03bd\u03af\u03b1", true},                   // Ταινία
      {"\u03a4\u0391\u0399\u039d\u038a\u0391", true},                   // ΤΑΙΝΊΑ
      {"\uc601\ud654", true},                                           // 영화
      {"\u0425\u0443\u0434\u043e\u0436\u0435\u0441\u0442\u0432\u0435\u043d\u043d\u044b\u0439 "
       "\u0444\u0438\u043b\u044c\u043c", true},                         // Художественный фильм
      {"Movie / Drama", true},   {"Movie/Drama", true},       {"Film - Comedy", true},
      {"Spielfilm, Thriller", true}, {"Film (Drama)", true},  {"Film \u2013 Krimi", true},
      {"Elokuva", true},         {"T\u00e9l\u00e9film", true}, {"Feature Film", true},
      {"\u00a0Movie\u00a0", true},
      {"Filmmagazin", false},    {"Film review", false},      {"Moviestar Magazin", false},
      {"Drama", false},          {"News", false},             {"", false},
      {"Filmklub", false},       {"Kinotipp", false},         {"Drama / Film", false},
      {"Movie star", false},     {"Cinemagazin", false},
  };
  // clang-format on
  const MovieWords words;
  for (const Case& c : cases) EXPECT_EQ(words.is_movie(c.category), c.movie) << c.category;

  // Words given here are trimmed and matched in any case, under the same rule as the table's own:
  // "Western / Italo" matches, while "Westernhagen live" merely begins with the word. "Movie"
  // still matches, so they extend the table and do not replace it.
  const MovieWords more({"Drama", "  Western  "});
  EXPECT_TRUE(more.is_movie("drama"));
  EXPECT_TRUE(more.is_movie("Western / Italo"));
  EXPECT_FALSE(more.is_movie("Westernhagen live"));
  EXPECT_TRUE(more.is_movie("Movie"));
}

// A programme with neither stop nor length runs until the next programme on
// its channel (in whatever order the file has them), at most 9:59.
TEST_F(ListingsTest, WithNoStopAProgrammeRunsUntilTheNextOnItsChannel) {
  const std::string two_channels =
      "<tv><channel id=\"a.example\"><display-name>AAA</display-name></channel>"
      "<channel id=\"b.example\"><display-name>BBB</display-name></channel>\n";
  struct Case {
    const char* what;
    // An empty stop leaves the end open. The news shows matter although they are never kept: their
    // starts still end the movie before them, so an import that dropped them before working out
    // the ends would get the lengths wrong.
    std::string programmes;
    const char* outcome;
  };
  // In the out-of-order case the movie starts at 20:00 and the later starts are 23:00 and 21:45;
  // the nearest wins, giving 1:45, and the 18:00 start is ignored. For the two open movies, M1
  // runs from 20:00 to 22:00 and M2 from 22:00 to 23:50, giving 200 and 150.
  const Case cases[] = {
      {"the next programme, a news show",
       programme("20261224200000 +0100", "", "M", "Movie", "a.example") +
           programme("20261224213000 +0100", "", "News", "News", "a.example"),
       "1224 800pm130AAAM|not a movie=1;"},
      {"another channel's programme does not end it",
       programme("20261224200000 +0100", "", "M", "Movie", "a.example") +
           programme("20261224203000 +0100", "", "Other", "News", "b.example") +
           programme("20261224220000 +0100", "", "News", "News", "a.example"),
       "1224 800pm200AAAM|not a movie=2;"},
      {"the earliest later start, in a file out of order",
       programme("20261224200000 +0100", "", "M", "Movie", "a.example") +
           programme("20261224230000 +0100", "", "Late", "News", "a.example") +
           programme("20261224180000 +0100", "", "Early", "News", "a.example") +
           programme("20261224214500 +0100", "", "Next", "News", "a.example"),
       "1224 800pm145AAAM|not a movie=3;"},
      {"the next start 13 hours on: longer than a record holds",
       programme("20261224230000 +0100", "", "Night", "Movie", "a.example") +
           programme("20261225120000 +0100", "", "Noon", "News", "a.example"),
       "not a movie=1;longer than 9:59=1;"},
      {"the next start in time comes earlier in the file",
       programme("20261224214500 +0100", "", "Next", "News", "a.example") +
           programme("20261224230000 +0100", "", "Late", "News", "a.example") +
           programme("20261224200000 +0100", "", "M", "Movie", "a.example"),
       "1224 800pm145AAAM|not a movie=2;"},
      {"nothing after it", programme("20261224200000 +0100", "", "M", "Movie", "a.example"),
       "no playing time=1;"},
      {"ended by now: 11:00 to 12:30 Berlin, now 13:00",
       programme("20261224110000 +0100", "", "M", "Movie", "a.example") +
           programme("20261224123000 +0100", "", "N", "News", "a.example"),
       "not a movie=1;already ended=1;"},
      {"two open movies, one after the other",
       programme("20261224200000 +0100", "", "M1", "Movie", "a.example") +
           programme("20261224220000 +0100", "", "M2", "Movie", "a.example") +
           programme("20261224235000 +0100", "", "N", "News", "a.example"),
       "1224 800pm200AAAM1|12241000pm150AAAM2|not a movie=1;"},
      {"a stop before the start is no open end",
       programme("20261224200000 +0100", "20261224190000 +0100", "M", "Movie", "a.example") +
           programme("20261224213000 +0100", "", "News", "News", "a.example"),
       "not a movie=1;no playing time=1;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(import(two_channels + c.programmes + "</tv>\n")), c.outcome) << c.what;
  }
  // A channel whose only movie finds no playing time clashes with no other.
  const ImportResult r = import(
      "<tv><channel id=\"a.example\"><display-name>Das Erste</display-name></channel>"
      "<channel id=\"b.example\"><display-name>Das Vierte</display-name></channel>\n" +
      programme("20261224200000 +0100", "20261224210000 +0100", "Kept", "Movie", "a.example") +
      programme("20261224200000 +0100", "", "Open", "Movie", "b.example") + "</tv>\n");
  // Das Erste and Das Vierte both shorten to DAS, but the open programme is the last on its
  // channel and gets no length. With no record from b.example, the name is used by one channel
  // only and the import does not throw.
  EXPECT_EQ(outcome(r), "1224 800pm100DASKept|no playing time=1;");
}

// clang-format off
TEST_F(ListingsTest, CategoryWordsAddToTheTable) {
  const std::string body = programme("20261224200000 +0100", "20261224210000 +0100", "W", "Western") +
                           programme("20261225200000 +0100", "20261225210000 +0100", "M", "Movie");
  // This first run is the baseline: it shows that Western is refused by the built-in table, so its
  // acceptance below can come only from the added word.
  EXPECT_EQ(outcome(import_body(body)), "1225 800pm100HBOM|not a movie=1;");
  // The word is in lower case and the category is not, so the second run also covers matching in
  // any case. M must still appear in it.
  options_.movie_words = {"western"};
  EXPECT_EQ(outcome(import_body(body)), "1224 800pm100HBOW|1225 800pm100HBOM|");
}
// clang-format on

}  // namespace
}  // namespace interchange

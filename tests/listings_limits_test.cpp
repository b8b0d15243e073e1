// What the import does where a record cannot hold a programme or the
// listings would cost without bound: starts more than half a year away or in
// a repeated hour, programmes over 9:59, every channel clash at once with a
// proposal for each channel, entities the parser passes over, accents given
// as combining marks, and text, elements and tokens of any size. Packed
// listings, and the bounds under a memory ceiling, are driven through the
// real programs in tests/e2e/test_packed_listings.py.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/byte_source.h"
#include "interchange/import.h"
#include "interchange/text.h"
#include "interchange/unpacked_source.h"
#include "interchange/xmltv_reader.h"
#include "interchange/xmltv_time.h"
#include "support/listings_fixture.h"

namespace interchange {
namespace {

class ListingsLimitsTest : public support::ListingsFixture {
 protected:
  void SetUp() override { at("20261224120000 +0000", 400); }
};

// A line keeps no year and no offset: a start read back in another year, or
// as the other pass of an hour the clocks show twice, is skipped, never
// stored wrong.
TEST_F(ListingsLimitsTest, StartsTheRecordCannotHoldAreSkippedAndCounted) {
  struct Case {
    const char* now;
    const char* start;
    const char* stop;
    const char* outcome;
  };
  // clang-format off
  const Case cases[] = {
      // From 24 December 2026, 23 June 2027 lies 181 days ahead (nearer than
      // 23 June 2026); 26 June 2027 184 days ahead, 26 June 2026 181 behind.
      {"20261224120000 +0000", "20270623200000 +0200", "20270623220000 +0200", "0623 800pm200C  M|"},
      {"20261224120000 +0000", "20270626200000 +0200", "20270626220000 +0200",
       "more than half a year away (a line keeps no year)=1;"},
      {"20261224120000 +0000", "20270706201500 +0200", "20270706220000 +0200",
       "more than half a year away (a line keeps no year)=1;"},
      // On 25 October 2026 Berlin's clocks go back from 3:00 CEST to 2:00 CET.
      {"20261020120000 +0000", "20261025023000 +0200", "20261025040000 +0100", "1025 230am230C  M|"},
      {"20261020120000 +0000", "20261025023000 +0100", "20261025040000 +0100",
       "in the repeated hour of a clock change=1;"},
      {"20261020120000 +0000", "20261025020000 +0100", "20261025040000 +0100",
       "in the repeated hour of a clock change=1;"},
      {"20261020120000 +0000", "20261025030000 +0100", "20261025040000 +0100", "1025 300am100C  M|"},
      {"20261020120000 +0000", "20261025015900 +0200", "20261025040000 +0100", "1025 159am301C  M|"},
      // The spring change repeats nothing.
      {"20270320120000 +0000", "20270328013000 +0100", "20270328040000 +0200", "0328 130am130C  M|"},
      // Ten hours is more than a line's 9:59, and not "no playing time".
      {"20261224120000 +0000", "20261224200000 +0100", "20261225060000 +0100", "longer than 9:59=1;"},
      {"20261224120000 +0000", "20261224200000 +0100", "20261225055900 +0100", "1224 800pm959C  M|"},
  };
  // clang-format on
  for (const Case& c : cases) {
    at(c.now, 400);
    EXPECT_EQ(outcome(import("<tv>" + programme(c.start, c.stop, "M") + "</tv>")), c.outcome)
        << c.now << " " << c.start;
  }
}

// Every clash in one message: a lineup settles in one run.
TEST_F(ListingsLimitsTest, EveryChannelClashIsNamedInOneMessage) {
  const std::string listings =
      "<tv>" + channel("bbc1.uk", "BBC One") + channel("bbc2.uk", "BBC Two") +
      channel("bbc4.uk", "BBC Four") + channel("itv1.uk", "ITV1") + channel("itv2.uk", "ITV2") +
      channel("film4.uk", "Film4") +
      programme("20261224200000 +0000", "20261224210000 +0000", "A", "Movie", "bbc1.uk") +
      programme("20261224200000 +0000", "20261224210000 +0000", "B", "Movie", "bbc2.uk") +
      programme("20261224200000 +0000", "20261224210000 +0000", "C", "Movie", "bbc4.uk") +
      programme("20261224200000 +0000", "20261224210000 +0000", "D", "Movie", "itv1.uk") +
      programme("20261224200000 +0000", "20261224210000 +0000", "E", "Movie", "itv2.uk") +
      programme("20261224200000 +0000", "20261224210000 +0000", "F", "Movie", "film4.uk") + "</tv>";
  try {
    import(listings);
    ADD_FAILURE() << "no clash";
  } catch (const ChannelClash& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "5 channels come out as the same channel: \"bbc1.uk\", \"bbc2.uk\" and \"bbc4.uk\" as "
        "BBC; \"itv1.uk\" and \"itv2.uk\" as ITV; name them with --rename ID=ABC or in a "
        "--channels FILE (--write-channels FILE writes one to edit)");
  }
  // Named alike on purpose, they share the name; one named so and one not
  // still clash.
  options_.channels = {{"itv1.uk", "ITV", false},
                       {"itv2.uk", "ITV", false},
                       {"bbc1.uk", "BBC", false},
                       {"bbc2.uk", "BB2", false},
                       {"bbc4.uk", "BB4", false}};
  EXPECT_NO_THROW(import(listings));
  options_.channels.pop_back();
  EXPECT_THROW(import(listings), ChannelClash);
}

// The proposal names every channel of the listings with a channel of its
// own; names given are kept, and a display name that leaves no letter in
// the record (Cyrillic, Greek) gives way to the id.
TEST_F(ListingsLimitsTest, TheChannelProposalGivesEachChannelANameOfItsOwn) {
  const std::string listings = "<tv>" + channel("bbc1.uk", "BBC One") +
                               channel("bbc2.uk", "BBC Two") + channel("bbc4.uk", "BBC Four") +
                               channel("russia1.ru", "\u0420\u043e\u0441\u0441\u0438\u044f 1") +
                               channel("ert1.gr", "\u0395\u03a1\u03a41") +
                               channel("fox.example", "FOX") + channel("fox2.example", "FOX") +
                               channel("4.example", "4") +
                               programme("20261224200000 +0000", "20261224210000 +0000", "A",
                                         "Movie", "no-channel-element.example") +
                               "</tv>";
  options_.channels = {{"fox.example", "FX", false}};
  std::string got;
  MemorySource source(listings);
  for (const ProposedChannel& c : propose_channels(source, options_))
    got += c.id + " " + c.name + " #" + c.display_name + "\n";
  EXPECT_EQ(got,
            "bbc1.uk BBC #BBC One\n"
            "bbc2.uk BBT #BBC Two\n"
            "bbc4.uk BBF #BBC Four\n"
            "russia1.ru RUS #\u0420\u043e\u0441\u0441\u0438\u044f 1\n"
            "ert1.gr ERT #\u0395\u03a1\u03a41\n"
            "fox.example FX #FOX\n"
            "fox2.example FOX #FOX\n"
            "4.example 4 #4\n"
            "no-channel-element.example NOC #\n");
  // The import names them so too.
  options_.channels.clear();
  EXPECT_EQ(
      outcome(import(
          "<tv>" + channel("russia1.ru", "\u0420\u043e\u0441\u0441\u0438\u044f 1") +
          programme("20261224200000 +0000", "20261224210000 +0000", "A", "Movie", "russia1.ru") +
          "</tv>")),
      "1224 900pm100RUSA|");
}

// Entities the parser does not read are counted by name; an external one is
// never opened.
TEST_F(ListingsLimitsTest, EntitiesThePaserPassesOverAreCountedByName) {
  const ImportResult r = import(
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE tv SYSTEM \"xmltv.dtd\" [<!ENTITY secret SYSTEM \"/etc/passwd\">]>\n<tv>" +
      programme("20261224200000 +0000", "20261224210000 +0000", "Caf&eacute;&nbsp;Am&eacute;lie") +
      programme("20261225200000 +0000", "20261225210000 +0000", "A &secret; B") + "</tv>");
  EXPECT_EQ(outcome(r), "1224 900pm100C  CafAmlie|1225 900pm100C  A  B|");
  ASSERT_EQ(r.entities.size(), 3u);
  EXPECT_EQ(r.entities[0], (std::pair<std::string, long>("&eacute;", 2)));
  EXPECT_EQ(r.entities[1], (std::pair<std::string, long>("&nbsp;", 1)));
  EXPECT_EQ(r.entities[2], (std::pair<std::string, long>("&secret; (external, not opened)", 1)));
}

// Accents as combining marks fold with their letter, DVB's control codes
// go, and a title looked for matches in any case beyond ASCII.
TEST_F(ListingsLimitsTest, CombiningMarksFoldAndTitlesMatchInAnyCase) {
  struct Case {
    const char* title;
    const char* wanted;  // --title, or empty
    const char* outcome;
  };
  // clang-format off
  const Case cases[] = {
      {"Ame\u0301lie", "", "1224 900pm100C  Amelie|"},
      {"Ame\u0301\u0323lie", "", "1224 900pm100C  Amelie|"},
      {"\u0086Tatort\u0087: Borowski", "", "1224 900pm100C  Tatort: Borowski|"},
      {"\u0410\u043c\u0435\u043b\u0438", "\u0430\u041c\u0415\u041b\u0418", "1224 900pm100C  ?????|"},
      {"\u0391\u039c\u0395\u039b\u0399", "\u03b1\u03bc\u03b5\u03bb\u03b9", "1224 900pm100C  ?????|"},
      {"\u00c9COLE", "\u00e9cole", "1224 900pm100C  ECOLE|"},
      {"Amelie", "\u0430\u043c\u0435\u043b\u0438", "title not matching=1;"},
  };
  // clang-format on
  for (const Case& c : cases) {
    options_.titles.clear();
    if (*c.wanted != '\0') options_.titles.emplace_back(c.wanted);
    EXPECT_EQ(
        outcome(import("<tv>" + programme("20261224200000 +0000", "20261224210000 +0000", c.title) +
                       "</tv>")),
        c.outcome)
        << c.title;
  }
}

// Whatever the listings hold, the reader keeps a few KiB of a text and so
// many elements of a programme, and stops where a token does not end
// within 1 MiB.
TEST_F(ListingsLimitsTest, TextsElementsAndTokensOfAnySizeAreBounded) {
  const std::string head =
      "<tv><programme start=\"20261224200000 +0000\" stop=\"20261224210000 +0000\" "
      "channel=\"c.example\">";
  // A title of 8 MiB is cut to the record's 32 characters.
  ImportResult r = import(head + "<title>" + std::string(8 << 20, 'x') +
                          "</title><category>Movie</category></programme></tv>");
  EXPECT_EQ(outcome(r), "1224 900pm100C  " + std::string(32, 'x') + "|");
  // 100,000 titles: the first is taken.
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "<title>T" + std::to_string(i) + "</title>";
  r = import(head + many + "<category>Movie</category></programme></tv>");
  EXPECT_EQ(outcome(r), "1224 900pm100C  T0|");
  // A category beyond the ones kept names no movie.
  many.clear();
  for (int i = 0; i < 100000; ++i) many += "<category>News</category>";
  r = import(head + "<title>T</title>" + many + "<category>Movie</category></programme></tv>");
  EXPECT_EQ(outcome(r), "not a movie=1;");

  struct Case {
    std::string listings;
    const char* error;
    unsigned long line;
  };
  const Case cases[] = {
      {"<tv>\n<programme start=\"" + std::string(2 << 20, '1') + "\"/></tv>",
       "a token longer than 1 MiB: not XMLTV listings", 2},
      {"<tv>\n<!-- " + std::string(2 << 20, 'x') + " --></tv>",
       "a token longer than 1 MiB: not XMLTV listings", 2},
      {"<tv>\n<" + std::string(2 << 20, 'a') + "/></tv>",
       "a token longer than 1 MiB: not XMLTV listings", 2},
  };
  // Deeper than any listings nest.
  std::string deep = "<tv>";
  for (int i = 0; i < 300; ++i) deep += "<a>";
  try {
    import(deep);
    ADD_FAILURE() << "nested 300 deep";
  } catch (const XmltvError& e) {
    EXPECT_EQ(std::string(e.what()), "elements nested deeper than 256: not XMLTV listings");
  }
  // More channels than any lineup has.
  std::string channels = "<tv>";
  for (int i = 0; i <= 100000; ++i) channels += "<channel id=\"" + std::to_string(i) + "\"/>";
  EXPECT_THROW(import(channels + "</tv>"), ListingsError);
  for (const Case& c : cases) {
    try {
      import(c.listings);
      ADD_FAILURE() << c.error;
    } catch (const XmltvError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
      EXPECT_EQ(e.line(), c.line) << c.error;
    }
  }
}

}  // namespace
}  // namespace interchange

#include "interchange/export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "interchange/ics_writer.h"
#include "model/calendar.h"
#include "platform/sink.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"

namespace interchange {
namespace {

struct Lines : platform::LineSink {
  std::vector<std::string> lines;
  void write_line(std::string_view text) override { lines.emplace_back(text); }
};

class ExportTest : public ::testing::Test {
 protected:
  // The iCalendar lines of the schedule `lines` exported as of `today`.
  std::vector<std::string> ics(const std::vector<std::string>& lines, model::CivilDate today,
                               long from_day = LONG_MIN, long to_day = LONG_MAX) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    support::write_bytes("SCHEDULE.DAT", text);
    Lines out;
    skipped_.clear();
    export_schedule(store::ScheduleFile("SCHEDULE.DAT"),
                    {.format = Format::ics,
                     .today = today,
                     .stamp = 1798000000,
                     .from_day = from_day,
                     .to_day = to_day},
                    out, [&](long number, const std::string& reason) {
                      skipped_.push_back(std::to_string(number) + " " + reason);
                    });
    return out.lines;
  }
  std::vector<std::string> uids(const std::vector<std::string>& lines, model::CivilDate today,
                                long from_day = LONG_MIN, long to_day = LONG_MAX) {
    std::vector<std::string> found;
    for (const std::string& l : ics(lines, today, from_day, to_day))
      if (l.rfind("UID:", 0) == 0) found.push_back(l.substr(4));
    return found;
  }
  std::string uid(const std::string& line, model::CivilDate today) {
    const std::vector<std::string> found = uids({line}, today);
    return found.size() == 1 ? found[0] : "(none)";
  }

  support::InZone zone_{"Europe/Berlin"};
  support::TempDir dir_{"reel-export-"};
  std::vector<std::string> skipped_;
};

// The same line is the same event within a year and another one the next
// year; the playing time and trailing blanks do not make another event, the
// date, start, channel and title do.
TEST_F(ExportTest, AUidIsTheShowingsDateWithItsYearStartChannelAndTitle) {
  const std::string line = "0112 815pm145HBOCasablanca";
  struct Case {
    const char* what;
    std::string other;
    model::CivilDate today;
    model::CivilDate other_today;
    bool same;
  };
  // clang-format off
  const Case cases[] = {
      {"the same line again",             line, {2027, 1, 4}, {2027, 1, 4}, true},
      {"a year later",                    line, {2027, 1, 4}, {2028, 1, 4}, false},
      {"before and after New Year",       line, {2026, 12, 24}, {2027, 2, 1}, true},
      {"another playing time",            "0112 815pm200HBOCasablanca", {2027, 1, 4}, {2027, 1, 4}, true},
      {"trailing blanks of the title",    line + "  ", {2027, 1, 4}, {2027, 1, 4}, true},
      {"another day",                     "0113 815pm145HBOCasablanca", {2027, 1, 4}, {2027, 1, 4}, false},
      {"another start",                   "0112 830pm145HBOCasablanca", {2027, 1, 4}, {2027, 1, 4}, false},
      {"am for pm",                       "0112 815am145HBOCasablanca", {2027, 1, 4}, {2027, 1, 4}, false},
      {"another channel",                 "0112 815pm145SHOCasablanca", {2027, 1, 4}, {2027, 1, 4}, false},
      {"another title",                   "0112 815pm145HBOCasablanca!", {2027, 1, 4}, {2027, 1, 4}, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::string a = uid(line, c.today);
    const std::string b = uid(c.other, c.other_today);
    EXPECT_EQ(a == b, c.same) << c.what << ": " << a << " " << b;
  }
  // The year shows in the UID, which may name a file.
  EXPECT_EQ(uid(line, {2026, 12, 24}).substr(0, 14), "20270112T2015-");
  EXPECT_EQ(uid(line, {2028, 1, 4}).substr(0, 14), "20280112T2015-");
  EXPECT_TRUE(std::regex_match(uid(line, {2027, 1, 4}),
                               std::regex("[0-9]{8}T[0-9]{4}-[0-9a-f]{16}-0@reelregs")));
}

// Lines added at the end keep every UID before them, equal lines get their
// occurrence number, and a window of dates picks UIDs without changing them.
TEST_F(ExportTest, AGrowingScheduleKeepsEveryUidAndAWindowChangesNone) {
  const std::vector<std::string> first = {
      "1224 800pm145HBOSame", "1331 800pm145HBOBad month", "1224 800pm145HBOSame",
      "1224 800pm200HBOSame",  // the same showing, longer: the third of its kind
      "0105 800pm145HBOOther"};
  const model::CivilDate today{2026, 12, 24};
  const std::vector<std::string> before = uids(first, today);
  ASSERT_EQ(before.size(), 4u);
  EXPECT_EQ(std::set<std::string>(before.begin(), before.end()).size(), 4u);
  EXPECT_EQ(before[0].substr(before[0].size() - 11), "-0@reelregs");
  EXPECT_EQ(before[2].substr(before[2].size() - 11), "-2@reelregs");

  std::vector<std::string> grown = first;
  grown.insert(grown.end(),
               {"1224 800pm145HBOSame", "0106 900pm100SHONew", "1224 800pm145HBOSame"});
  const std::vector<std::string> after = uids(grown, today);
  ASSERT_EQ(after.size(), 7u);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  EXPECT_EQ(std::set<std::string>(after.begin(), after.end()).size(), 7u);

  const long new_year = model::days_from_civil({2027, 1, 1});
  EXPECT_EQ(uids(grown, today, new_year), (std::vector<std::string>{after[3], after[5]}));
}

// A showing on television leaves its viewer free; a blank channel gives no
// LOCATION; a blank title gives no event at all.
TEST_F(ExportTest, EventsAreTransparentAndBlankFieldsStayOut) {
  const std::vector<std::string> lines = ics(
      {"1224 800pm145   No channel", "1224 900pm145HBO     ", "1224 900pm145HBO", "1224 800pm145"},
      {2026, 12, 24});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "BEGIN:VEVENT"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "TRANSP:TRANSPARENT"), 1);
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("LOCATION", 0) == 0; }));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "DESCRIPTION:Playing time: 1:45"), lines.end());
  const std::string reason = " title: empty (nothing to name the event by)";
  EXPECT_EQ(skipped_, (std::vector<std::string>{"2" + reason, "3" + reason, "4" + reason}));
}

}  // namespace
}  // namespace interchange

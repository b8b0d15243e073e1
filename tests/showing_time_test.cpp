#include "model/showing_time.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

#include "support/time_zone.h"

namespace model {
namespace {

using support::InZone;

// The local clock reading of a point in time, "YYYY-MM-DD HH:MM".
std::string local(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
  return text;
}

TEST(ShowingTime, TodayComesFromTheSystemDateText) {
  const CivilDate d = civil_date_of("12-24-2026");
  EXPECT_EQ(d.year, 2026);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 24);
}

TEST(ShowingTime, TheYearIsTheOneNearestToToday) {
  struct Case {
    int month, day;
    CivilDate today;
    int year;
  };
  const Case cases[] = {
      {1, 5, {2026, 12, 24}, 2027},    // a January showing seen at Christmas: next year
      {12, 30, {2027, 1, 2}, 2026},    // a December showing seen on 2 January: last year
      {9, 1, {2026, 12, 24}, 2026},    // 114 days back, 251 ahead
      {12, 24, {2026, 12, 24}, 2026},  // today
      {7, 3, {2026, 1, 1}, 2025},      // 182 days back, 183 ahead: last year
      {2, 29, {2026, 12, 24}, 0},      // 2025-2027 have no 29 February
      {2, 29, {2027, 12, 24}, 2028},  {2, 29, {2025, 1, 10}, 2024}, {2, 29, {2024, 3, 1}, 2024},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearest_year(c.month, c.day, c.today), c.year)
        << c.month << "/" << c.day << " seen on " << c.today.year << "-" << c.today.month << "-"
        << c.today.day;
  }
  // Exactly half a leap year either way: the later one.
  EXPECT_EQ(nearest_year(1, 1, {2024, 7, 2}), 2025);
}

TEST(ShowingTime, TwelveHourClock) {
  EXPECT_EQ(hour_of_day(12, "am"), 0);
  EXPECT_EQ(hour_of_day(12, "pm"), 12);
  EXPECT_EQ(hour_of_day(1, "am"), 1);
  EXPECT_EQ(hour_of_day(11, "am"), 11);
  EXPECT_EQ(hour_of_day(1, "pm"), 13);
  EXPECT_EQ(hour_of_day(11, "pm"), 23);
}

TEST(ShowingTime, StartAndEndInLocalTime) {
  InZone zone("Europe/Berlin");
  const CivilDate today{2026, 12, 24};
  struct Case {
    const char* line;
    const char* start;
    const char* end;
  };
  const Case cases[] = {
      {"1224 830pm145HBOTitle", "2026-12-24 20:30", "2026-12-24 22:15"},
      {"12241200am200HBOMidnight", "2026-12-24 00:00", "2026-12-24 02:00"},
      {"12241215pm030HBONoon", "2026-12-24 12:15", "2026-12-24 12:45"},
      {"12311130pm200HBONew Year", "2026-12-31 23:30", "2027-01-01 01:30"},  // into next year
      {"0101 130am100HBOAfter midnight", "2027-01-01 01:30", "2027-01-01 02:30"},
      {"0131 900pm959HBOMonth end", "2027-01-31 21:00", "2027-02-01 06:59"},
      // Daylight saving in Berlin: 2027-03-28 at 2:00 the clocks go to 3:00,
      // 2026-10-25 at 3:00 back to 2:00. Two real hours either way.
      {"0328 100am200HBOSpring", "2027-03-28 01:00", "2027-03-28 04:00"},
      {"1025 100am200HBOAutumn", "2026-10-25 01:00", "2026-10-25 02:00"},
  };
  for (const Case& c : cases) {
    const ShowingOrReason r = showing_of(c.line, today);
    ASSERT_TRUE(r) << c.line << ": " << r.reason;
    EXPECT_EQ(local(r.showing->start), c.start) << c.line;
    EXPECT_EQ(local(r.showing->end), c.end) << c.line;
    EXPECT_EQ(r.showing->end - r.showing->start, r.showing->playing_minutes * 60) << c.line;
  }
}

TEST(ShowingTime, AutumnChangeLastsRealHours) {
  InZone zone("America/New_York");
  // 2026-11-01: at 2:00 EDT the clocks go back to 1:00 EST.
  const ShowingOrReason r = showing_of("11011200am300ABCFall back", {2026, 10, 20});
  ASSERT_TRUE(r) << r.reason;
  EXPECT_EQ(local(r.showing->start), "2026-11-01 00:00");
  EXPECT_EQ(local(r.showing->end), "2026-11-01 02:00");  // 3 real hours: 0:00 EDT to 2:00 EST
}

// A local time the clocks pass twice is the first of the two; one they skip
// is moved on by the skip; and neither depends on the lines read before it
// (the C library's mktime guesses from its previous call).
TEST(ShowingTime, RepeatedAndSkippedTimesFollowOneRuleWhateverCameBefore) {
  struct Case {
    const char* zone;
    const char* line;
    std::time_t start;  // seconds since the epoch
  };
  const Case cases[] = {
      // Berlin: 2026-10-25 3:00 CEST back to 2:00 CET; 2027-03-28 2:00 CET on to 3:00 CEST.
      {"Europe/Berlin", "1025 230am100BERRepeated", 1792888200},  // 00:30Z, 2:30 CEST
      {"Europe/Berlin", "1025 200am100BERRepeated", 1792886400},  // 00:00Z
      {"Europe/Berlin", "1025 300am100BERAfter", 1792893600},     // 02:00Z, 3:00 CET
      {"Europe/Berlin", "0328 230am100BERSkipped", 1806197400},   // 01:30Z, 3:30 CEST
      {"Europe/Berlin", "0328 300am100BERAfter", 1806195600},     // 01:00Z
      // New York: 2026-11-01 2:00 EDT back to 1:00 EST; 2027-03-14 2:00 EST on to 3:00 EDT.
      {"America/New_York", "1101 130am100NYRepeated", 1793511000},  // 05:30Z, 1:30 EDT
      {"America/New_York", "0314 230am100NYSkipped", 1805009400},   // 07:30Z, 3:30 EDT
      // Lord Howe, half-hour changes: 2027-04-04 2:00 back to 1:30; 2026-10-04 2:00 on to 2:30.
      {"Australia/Lord_Howe", "0404 145am100LHRepeated", 1806763500},  // 14:45Z, +11
      {"Australia/Lord_Howe", "1004 215am100LHSkipped", 1791042300},   // 15:45Z, 2:45 +11
  };
  // Lines of every season, read before: each leaves the C library in
  // another state of daylight saving.
  const char* const seasons[] = {"0115 230am100X", "0415 230am100X", "0715 230am100X",
                                 "1015 230am100X", "1025 130am100X", "1101 100am100X",
                                 "0328 330am100X", "0404 100am100X"};
  const CivilDate today{2026, 12, 24};
  for (const Case& c : cases) {
    InZone zone(c.zone);
    const ShowingOrReason alone = showing_of(c.line, today);
    ASSERT_TRUE(alone) << c.line << ": " << alone.reason;
    EXPECT_EQ(alone.showing->start, c.start) << c.zone << " " << c.line;
    for (const char* before : seasons) {
      ASSERT_TRUE(showing_of(before, today)) << before;
      const ShowingOrReason after = showing_of(c.line, today);
      ASSERT_TRUE(after);
      EXPECT_EQ(after.showing->start, c.start) << c.zone << " " << c.line << " after " << before;
    }
  }
}

// In a zone that counts leap seconds the instant is the one the local clock
// shows as the start, to the second.
TEST(ShowingTime, AZoneWithLeapSecondsShowsTheStartToTheSecond) {
  InZone zone("right/Europe/Berlin");
  for (const char* line : {"0605 830pm100X", "12271130pm100X", "0101 100am100X"}) {
    const ShowingOrReason r = showing_of(line, {2026, 3, 1});
    ASSERT_TRUE(r) << line;
    std::tm tm{};
    localtime_r(&r.showing->start, &tm);
    EXPECT_EQ(tm.tm_hour, hour_of_day(r.showing->start_hour, r.showing->half)) << line;
    EXPECT_EQ(tm.tm_min, r.showing->start_minutes) << line;
    EXPECT_EQ(tm.tm_sec, 0) << line;
  }
}

TEST(ShowingTime, FieldsAreCutFromTheLine) {
  InZone zone("UTC");
  const std::string line = "0605 830pm159HB Sample Title";
  const ShowingOrReason r = showing_of(line, {2026, 6, 1});
  ASSERT_TRUE(r);
  const Showing& s = *r.showing;
  EXPECT_EQ(s.year, 2026);
  EXPECT_EQ(s.month, 6);
  EXPECT_EQ(s.day, 5);
  EXPECT_EQ(s.start_hour, 8);
  EXPECT_EQ(s.start_minutes, 30);
  EXPECT_EQ(s.half, "pm");
  EXPECT_EQ(s.length_hours, 1);
  EXPECT_EQ(s.length_minutes, 59);
  EXPECT_EQ(s.playing_minutes, 119);
  EXPECT_EQ(s.channel, "HB ");
  EXPECT_EQ(s.title, "Sample Title");
  EXPECT_EQ(s.start, 1780691400);  // 2026-06-05 20:30 UTC
}

TEST(ShowingTime, BadDatesAndTimesGiveTheCheckWording) {
  const CivilDate today{2026, 12, 24};
  struct Case {
    const char* line;
    const char* reason;
  };
  const Case cases[] = {
      {"1305 830pm159HBOT", "month: \"13\" is outside 1-12"},
      {"0431 830pm159HBOT", "date: 31 April does not exist"},
      {"0229 830pm159HBOT", "date: 29 February falls in no year next to 2026"},
      {"0605 830xx159HBOT", "half of day: \"xx\" is not am or pm"},
      {"0605 830pm000HBOT", "playing time: 0:00 (the form refuses a showing of no length)"},
      {"0605 830pm1", "length minutes: missing (the line ends before column 12)"},
      {"", "line: empty"},
  };
  for (const Case& c : cases) {
    const ShowingOrReason r = showing_of(c.line, today);
    EXPECT_FALSE(r) << c.line;
    EXPECT_EQ(r.reason, c.reason) << c.line;
  }
  // Channel and title do not matter to the time.
  EXPECT_TRUE(showing_of("0605 830pm159", today));
  EXPECT_TRUE(showing_of("0605 830pm159hbo", today));
}

}  // namespace
}  // namespace model

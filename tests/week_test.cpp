#include "week/week.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "model/showing_time.h"
#include "support/time_zone.h"

namespace week {
namespace {

using support::InZone;

TEST(WeekHours, TwoWholeHoursTheSecondAtOrBeforeTheFirstPastMidnight) {
  struct Case {
    const char* text;
    bool ok;
    int first, last;
  };
  const Case cases[] = {
      {"18-02", true, 18, 26}, {"0-24", true, 0, 24},   {"6-23", true, 6, 23},
      {"20-2", true, 20, 26},  {"18-18", true, 18, 42}, {"24-6", true, 0, 6},
      {"25-03", false, 0, 0},  {"18", false, 0, 0},     {"-3", false, 0, 0},
      {"18-", false, 0, 0},    {"6-6:30", false, 0, 0}, {"018-02", false, 0, 0},
  };
  for (const Case& c : cases) {
    Hours h{-1, -1};
    EXPECT_EQ(parse_hours(c.text, h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(std::make_pair(h.first, h.last), std::make_pair(c.first, c.last)) << c.text;
    }
  }
}

Showing at(model::CivilDate date, int hour, int minute, int minutes, const char* title = "A") {
  const int64_t start = *model::local_instant(date, hour, minute);
  return {start, start + minutes * 60L, "HBO", title};
}

TEST(WeekHours, TheShortestSpanOfWholeHoursThatHoldsTheShowingsAtMost24) {
  const InZone zone("Europe/Berlin");
  const model::CivilDate day{2026, 10, 22};
  // 20:15 to 23:30 and one from 23:00 past midnight to 0:40: 20 to 01.
  const std::vector<Showing> evening = {at(day, 20, 15, 60), at(day, 23, 0, 100)};
  const Hours h = hours_holding(evening, day, 7);
  EXPECT_EQ(std::make_pair(h.first, h.last), std::make_pair(20, 25));
  // 2:00 in the morning and 23:00 to 3:00 the night after: the night is one
  // span, 23 to 03, not the day from 2:00 on.
  const std::vector<Showing> night = {at(day, 2, 0, 30), at({2026, 10, 23}, 23, 0, 240)};
  const Hours late = hours_holding(night, day, 7);
  EXPECT_EQ(std::make_pair(late.first, late.last), std::make_pair(23, 27));
  // Showings round the clock: the whole day, at most 24 hours.
  const std::vector<Showing> all_day = {at(day, 0, 0, 599), at(day, 10, 0, 599),
                                        at(day, 20, 0, 300)};
  const Hours whole = hours_holding(all_day, day, 7);
  EXPECT_EQ(std::make_pair(whole.first, whole.last), std::make_pair(0, 24));
  // A showing of a day before the first is not counted.
  EXPECT_EQ(hours_holding(evening, {2026, 10, 23}, 1).first, 18);
}

TEST(WeekLayout, LanesAsManyAsRunAtOnceAndTouchingShowingsDoNotCrowd) {
  const InZone zone("UTC");
  const model::CivilDate day{2026, 12, 24};
  // Two recorders: A and B touch C and D; three run at once only 21:30-22:00.
  std::vector<Showing> s = {at(day, 20, 0, 60, "A"), at(day, 20, 0, 60, "B"),
                            at(day, 21, 0, 60, "C"), at(day, 21, 0, 60, "D"),
                            at(day, 21, 30, 30, "E")};
  const Week w = lay_out(std::move(s), day, 1, {18, 24}, 2);
  ASSERT_EQ(w.bands.size(), 1U);
  const Band& b = w.bands[0];
  EXPECT_EQ(b.lanes, 3);
  std::vector<int> lanes;
  for (const Placed& p : b.bars) lanes.push_back(p.lane);
  EXPECT_EQ(lanes, (std::vector<int>{0, 1, 0, 1, 2}));
  ASSERT_EQ(b.crowded.size(), 1U);
  EXPECT_EQ(b.crowded[0].from, *model::local_instant(day, 21, 30));
  EXPECT_EQ(b.crowded[0].to, *model::local_instant(day, 22, 0));
}

TEST(WeekLayout, AShowingAcrossTheBandsEdgeIsInBothBandsAndTheNightOfTheChangeIsAnHourLonger) {
  const InZone zone("Europe/Berlin");
  const model::CivilDate day{2026, 10, 24};  // the clocks go back in the night after
  const Week w = lay_out({at(day, 23, 0, 120)}, day, 2, {0, 24}, 1);
  ASSERT_EQ(w.bands.size(), 2U);
  EXPECT_EQ(w.bands[0].bars.size(), 1U);
  EXPECT_EQ(w.bands[1].bars.size(), 1U);
  EXPECT_EQ(w.bands[0].to - w.bands[0].from, 24 * 3600);
  EXPECT_EQ(w.bands[1].to - w.bands[1].from, 25 * 3600);
  // Its hours: 2:00 once, 3:00 two real hours after it.
  const std::vector<Tick>& ticks = w.bands[1].ticks;
  ASSERT_EQ(ticks.size(), 25U);
  EXPECT_EQ(ticks[3].at - ticks[2].at, 2 * 3600);
}

TEST(WeekLayout, WhatABarOfSomeRoomHolds) {
  const Showing s{0, 60, "HBO", "Night Harbor"};
  EXPECT_EQ(fit_of(s, 12), Fit::whole);
  EXPECT_EQ(fit_of(s, 11), Fit::cut);
  EXPECT_EQ(fit_of(s, 6), Fit::cut);
  EXPECT_EQ(fit_of(s, 5), Fit::channel);
  EXPECT_EQ(fit_of(s, 3), Fit::channel);
  EXPECT_EQ(fit_of(s, 2), Fit::none);
}

}  // namespace
}  // namespace week

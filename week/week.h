// The week at a glance: one band per day, a time axis across, each showing a
// bar from its start to its end; showings that run at once stack in lanes,
// and the axis is marked where more run at once than there are recorders.
// The layout (this file) is shared by the two pictures: text for a terminal
// or a file (week/text_picture.h) and an SVG image (week/svg_picture.h).
//
// Times are instants (seconds since the epoch) as model/showing_time.h makes
// them; a band runs from its first hour to its last in local time (TZ
// honoured, model::local_instant), so a band across a clock change is an
// hour longer or shorter, and its hour marks fall where those hours really
// are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/calendar.h"

namespace week {

struct Showing {
  int64_t start = 0;
  int64_t end = 0;      // after start
  std::string channel;  // as stored: up to three bytes of code page 437
  std::string title;    // code page 437, the blanks at its ends cut off
  bool planned = true;  // with a plan shown: whether the plan takes it
};

// The hours of each band: from `first` (0-23) of the day to `last` (after
// first, at most first + 24; past 24 is the next morning: 18-26 is 18:00 to
// 02:00).
struct Hours {
  int first = 0;
  int last = 24;
};

// "18-02", "0-24", "6-23": two whole hours 0-24 apart from each other; the
// second at or before the first runs past midnight. False for anything else.
bool parse_hours(std::string_view text, Hours& hours);

// The whole hours that hold the showings starting on the days from `first`
// on for `days` days, as clocks show them: the shortest span of the day
// (running past midnight where that is shorter: 19-28 for evenings that end
// at 3:30am) that every showing runs in, at most 24 hours; 18-23 when there
// is none.
Hours hours_holding(const std::vector<Showing>& showings, model::CivilDate first, int days);

struct Placed {
  size_t showing;  // index into Week::showings
  int lane;        // 0 is the top one
};

// A stretch of time when more showings run than there are recorders.
struct Stretch {
  int64_t from;
  int64_t to;
};

struct Tick {
  int hour;    // of the day, 0-23
  int64_t at;  // its instant
};

struct Band {
  model::CivilDate date;
  int64_t from = 0;  // the instants of its first and last hour
  int64_t to = 0;
  std::vector<Placed> bars;      // in time order
  int lanes = 1;                 // at least one, empty or not
  std::vector<Stretch> crowded;  // within from-to, in time order
  std::vector<Tick> ticks;       // each whole hour of the band that exists
};

struct Week {
  std::vector<Showing> showings;  // in time order
  std::vector<Band> bands;        // one per day
  Hours hours;
  int tuners = 1;
  bool plan_shown = false;   // --plan: `planned` says which are taken
  std::string plan_summary;  // the plan's summary line, shown under the picture
};

// The bands of `days` days from `first`: each showing that runs in a band
// (clipped to it) in the first lane free for it, the crowded stretches and
// the hour marks. `showings` in time order (start, then the file's order).
Week lay_out(std::vector<Showing> showings, model::CivilDate first, int days, Hours hours,
             int tuners);

// Whether any band holds a showing.
bool holds_any(const Week& week);

// "Thu Dec 24", the band's label.
std::string day_label(model::CivilDate date);
// The label of the local day an instant falls on: past midnight, the next
// day's, whichever band draws it.
std::string day_label_at(int64_t at);
// "December 24 2026".
std::string long_date(model::CivilDate date);
// "December 24 2026 to December 30 2026", the days of the bands (one date
// for one band), as the pictures' headings begin.
std::string days_text(const Week& week);
// "8:30pm", the program's clock.
std::string clock_text(int64_t at);
// "18:00", "02:00": a whole hour of Hours (past 24, the next morning's).
std::string hour_text(int hour);
// How one showing is named where its title is not written whole: "Thu Dec 24
// 8:00pm-10:15pm HBO Night Harbor" (the channel and title in code page 437).
std::string legend_line(const Showing& showing);

// What a bar of `room` characters holds: the whole title when it fits, else
// the title cut (the last place left for an ellipsis) when at least six fit,
// else the channel code when three fit, else nothing.
enum class Fit { whole, cut, channel, none };
Fit fit_of(const Showing& showing, size_t room);

// The colour of a channel: the same code, the same colour, one of
// kChannelColours.
inline constexpr int kChannelColours = 10;
int channel_colour(std::string_view channel);

}  // namespace week

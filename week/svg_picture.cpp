/*
 * Draws a laid-out week as one SVG page. One object appends elements to a single string from top
 * to bottom: the heading, the bands with their red stretches, bars and axis, then the titles that
 * no bar holds whole, and the plan's summary. The lane height is shared by all the bands and has
 * to be settled before the first is drawn: it sets the font size, the font decides which titles
 * fit, and those titles decide how much of the page the legend takes.
 */
#include "week/svg_picture.h"

#include <algorithm>
#include <cstdio>

#include "charset/cp437.h"

namespace week {

namespace {

// A4 landscape, 297 by 210 mm, at four user units to the millimetre.
constexpr double kWidth = 1188;
constexpr double kHeight = 840;
constexpr double kMargin = 40;
constexpr double kAxisLeft = 150;  // after the day labels
constexpr double kAxisRight = kWidth - kMargin;
constexpr double kLine = 16;        // a line of the heading and the legend
constexpr double kAxisHeight = 18;  // the axis and its hours under each band
constexpr double kMostLane = 28;    // a lane's height where there is room
constexpr size_t kMostLegend = 12;  // legend lines; the rest counted
constexpr double kCharWidth = 0.6;  // of a monospace font's size

// The same colours as the text picture's: blue, green, yellow, magenta, cyan
// and their light kinds.
constexpr const char* kFill[kChannelColours] = {"#3465a4", "#4e9a06", "#c4a000", "#75507b",
                                                "#06989a", "#729fcf", "#8ae234", "#fce94f",
                                                "#ad7fa8", "#34e2e2"};
// Paired with kFill by index: true takes white letters, false black ones.
constexpr bool kDarkFill[kChannelColours] = {true,  true,  false, true,  true,
                                             false, false, false, false, false};
constexpr const char* kRed = "#cc0000";

// At four units to the millimetre one decimal place is a fortieth of a millimetre, fine enough for
// each coordinate here.
std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

// Code-page text as XML character data.
void add_text(std::string& out, std::string_view cp437_bytes) {
  for (const char c : cp437_bytes) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += cp437::to_utf8(static_cast<unsigned char>(c));
    }
  }
}

// The text is escaped and converted by add_text, but the attributes go into the tag as they stand,
// so a caller must pass finished XML there.
void text_element(std::string& out, double x, double y, double size, std::string_view cp437_bytes,
                  std::string_view attributes = {}) {
  out += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" + number(size) + "\"";
  if (!attributes.empty()) {
    out += ' ';
    out += attributes;
  }
  out += '>';
  add_text(out, cp437_bytes);
  out += "</text>\n";
}

class Svg {
 public:
  explicit Svg(const Week& week) : week_(week), whole_(week.showings.size(), 0) {}

  // Appends to out_ without emptying it, so one object draws one picture.
  std::string draw() {
    out_ +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"297mm\" "
        "height=\"210mm\" viewBox=\"0 0 " +
        number(kWidth) + " " + number(kHeight) +
        "\" font-family=\"DejaVu Sans Mono, Liberation Mono, monospace\">\n"
        "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    std::string heading = days_text(week_);
    heading += ", in red where over " + std::to_string(week_.tuners) + " run at once";
    text_element(out_, kMargin, kMargin, 14, heading, "font-weight=\"bold\"");

    // The legend takes the lines the lanes leave; the lanes' height decides
    // which titles fit, so measure once without it, then with its room.
    const size_t plan_line = week_.plan_shown ? 1 : 0;
    // With no legend yet the lanes are at their tallest, which gives the first count of titles
    // that do not fit.
    lane_ = lane_height(plan_line);
    const size_t first_count = not_whole_anywhere().size();
    // Two lines more than the titles: the legend's own heading and the "not listed" line. With a
    // plan and 3 titles that is 1 + 3 + 2 = 6 lines.
    const size_t reserved =
        plan_line + (first_count == 0 ? 0 : std::min(first_count, kMostLegend) + 2);
    lane_ = lane_height(reserved);
    // Asked again because the lower lanes may have a smaller font, in which other titles fit. This
    // second list is the one the legend prints.
    const std::vector<const Showing*> unwritten = not_whole_anywhere();
    // The same top edge that lane_height reckons with; change both together.
    double y = kMargin + kLine;
    for (const Band& band : week_.bands) y = draw_band(band, y);

    y += kLine;
    if (!unwritten.empty()) {
      text_element(out_, kMargin, y, 11, "Not written whole:");
      y += kLine;
      for (size_t i = 0; i < unwritten.size() && i < kMostLegend; ++i, y += kLine) {
        text_element(out_, kMargin + 16, y, 11, legend_line(*unwritten[i]));
      }
      if (unwritten.size() > kMostLegend) {
        text_element(out_, kMargin + 16, y, 11,
                     "(" + std::to_string(unwritten.size() - kMostLegend) + " not listed)");
        y += kLine;
      }
    }
    if (week_.plan_shown) text_element(out_, kMargin, y, 11, week_.plan_summary);
    out_ += "</svg>\n";
    return out_;
  }

 private:
  double x_of(const Band& band, int64_t at) const {
    // At least one second, so that an empty band does not divide by zero.
    const double span = static_cast<double>(std::max<int64_t>(1, band.to - band.from));
    // Clamped to the band, so a showing that runs over an edge is drawn up to that edge. In a band
    // from 18:00 to 24:00, 21:00 is halfway: 150 + 0.5 * 998 = 649.
    const double t = static_cast<double>(std::clamp(at, band.from, band.to) - band.from);
    return kAxisLeft + t / span * (kAxisRight - kAxisLeft);
  }

  // A lane's height when the legend takes `legend_lines` lines.
  double lane_height(size_t legend_lines) const {
    const double top = kMargin + kLine;
    // One line more than the legend needs, for the gap that draw() leaves between the last axis
    // and the legend.
    const double bottom = kHeight - kMargin - static_cast<double>(legend_lines + 1) * kLine;
    int lanes = 0;
    for (const Band& b : week_.bands) lanes += b.lanes;
    const double room = bottom - top - static_cast<double>(week_.bands.size()) * kAxisHeight;
    // Seven bands of 4 lanes with no legend lines leave 784 - 56 - 7 * 18 = 602 units for 28
    // lanes, 21.5 each; with 14 lanes it would be 43, held to 28. The inner maximum covers a week
    // without bands, the outer one a legend that leaves no room.
    return std::max(0.0, std::min(kMostLane, room / std::max(1, lanes)));
  }

  // The showings no bar shows whole at the lanes' height now set.
  std::vector<const Showing*> not_whole_anywhere() {
    std::vector<char> appears(week_.showings.size(), 0);
    // draw() calls this once for each lane height, so the marks of the earlier height must go.
    std::fill(whole_.begin(), whole_.end(), 0);
    for (const Band& band : week_.bands) {
      for (const Placed& p : band.bars) {
        const Showing& s = week_.showings[p.showing];
        appears[p.showing] = 1;
        // A showing across a band's edge has a bar in both bands; one bar that holds the title is
        // enough. The room is worked out as in draw_bar, or the legend and the bars would
        // disagree.
        if (fit_of(s, room_of(band, s, font_of(lane_))) == Fit::whole) whole_[p.showing] = 1;
      }
    }
    std::vector<const Showing*> out;
    for (size_t i = 0; i < week_.showings.size(); ++i) {
      // A showing outside the bands has no bar and is left out, as is one without a title. The
      // pointers lead into the week's own vector, so it must not change while they are in use.
      if (appears[i] && !whole_[i] && !week_.showings[i].title.empty()) {
        out.push_back(&week_.showings[i]);
      }
    }
    return out;
  }

  // Lanes of 20 units or more get the full size of 12; a lane of 10 gets 6.
  static double font_of(double lane) { return std::min(12.0, lane * 0.6); }

  size_t room_of(const Band& band, const Showing& s, double font) const {
    // Two units of padding at each end; draw_bar starts its text 2 units in.
    const double w = x_of(band, s.end) - x_of(band, s.start) - 4;
    // Below a size of 3 nothing is written. The test also keeps a zero font from the division, and
    // a negative width from the cast to an unsigned type.
    if (font < 3 || w <= 0) return 0;
    // An hour in a 24-hour band is 41.6 units wide; less 4, at 7.2 a character, that is room for
    // 5, which fit_of gives to the channel and not the title.
    return static_cast<size_t>(w / (font * kCharWidth));
  }

  double draw_band(const Band& band, double y) {
    const double height = lane_ * band.lanes;
    text_element(out_, kMargin, y + std::min(lane_, kMostLane) * 0.7, 12, day_label(band.date));
    // The crowded stretches, red behind the lanes and on the axis.
    for (const Stretch& st : band.crowded) {
      const double x = x_of(band, st.from);
      // At least one unit wide, so that a stretch of a minute still shows.
      const double w = std::max(1.0, x_of(band, st.to) - x);
      out_ += "<g><title>" + day_label_at(st.from) + " " + clock_text(st.from) + "-" +
              clock_text(st.to) + " over " + std::to_string(week_.tuners) +
              " at once</title><rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" +
              number(w) + "\" height=\"" + number(height + 4) + "\" fill=\"" + kRed +
              "\" fill-opacity=\"0.12\"/></g>\n";
      out_ += "<rect x=\"" + number(x) + "\" y=\"" + number(y + height) + "\" width=\"" +
              number(w) + "\" height=\"4\" fill=\"" + kRed + "\"/>\n";
    }
    const double font = font_of(lane_);
    // SVG paints in document order: the bars come after the red, and so lie on top of it.
    for (const Placed& p : band.bars) draw_bar(band, p, y + lane_ * p.lane, font);
    // The axis with its hours.
    const double axis = y + height + 2;
    out_ += "<line x1=\"" + number(kAxisLeft) + "\" y1=\"" + number(axis) + "\" x2=\"" +
            number(kAxisRight) + "\" y2=\"" + number(axis) + "\" stroke=\"#555\"/>\n";
    for (const Tick& t : band.ticks) {
      const double x = x_of(band, t.at);
      out_ += "<line x1=\"" + number(x) + "\" y1=\"" + number(axis) + "\" x2=\"" + number(x) +
              "\" y2=\"" + number(axis + 4) + "\" stroke=\"#555\"/>\n";
      const std::string hour = {static_cast<char>('0' + t.hour / 10),
                                static_cast<char>('0' + t.hour % 10)};
      text_element(out_, x, axis + 13, 9, hour, "text-anchor=\"middle\" fill=\"#555\"");
    }
    // The top of the next band. The axis and its hours reach 15 units below the lanes, within the
    // 18 that lane_height sets aside.
    return y + height + kAxisHeight;
  }

  void draw_bar(const Band& band, const Placed& p, double y, double font) {
    const Showing& s = week_.showings[p.showing];
    const double x = x_of(band, s.start);
    const double w = std::max(1.0, x_of(band, s.end) - x);
    const int colour = channel_colour(s.channel);
    // Without a plan to show, every bar is solid; with one, a showing left out gets a dashed
    // outline in its channel's colour.
    const bool full = !week_.plan_shown || s.planned;
    out_ += "<g><title>";
    // The tooltip carries the whole line whatever the bar has room for. Title and text share the
    // group with the rectangle, so pointing at either shows it.
    add_text(out_, legend_line(s));
    out_ += "</title><rect x=\"" + number(x) + "\" y=\"" + number(y + 1) + "\" width=\"" +
            number(w) + "\" height=\"" + number(std::max(0.5, lane_ - 2)) + "\" rx=\"2\" ";
    if (full) {
      out_ += "fill=\"" + std::string(kFill[colour]) + "\" stroke=\"white\" stroke-width=\"0.5\"/>";
    } else {
      out_ += "fill=\"white\" stroke=\"" + std::string(kFill[colour]) +
              "\" stroke-width=\"1.2\" stroke-dasharray=\"3 2\"/>";
    }
    out_ += '\n';
    const size_t room = room_of(band, s, font);
    std::string channel(s.channel);
    while (!channel.empty() && channel.back() == ' ') channel.pop_back();
    std::string text;
    switch (fit_of(s, room)) {
      case Fit::whole: text = s.title; break;
      // The last place is kept for the ellipsis. Fit::cut needs a room of 6 or more, so the
      // subtraction cannot wrap.
      case Fit::cut: text = s.title.substr(0, room - 1); break;
      case Fit::channel: text = channel; break;
      case Fit::none: break;
    }
    if (!text.empty()) {
      const bool cut = fit_of(s, room) == Fit::cut;
      // An outlined bar is white inside, so its letters are black whatever the channel's colour.
      const char* ink = full && kDarkFill[colour] ? "white" : "black";
      out_ += "<text x=\"" + number(x + 2) + "\" y=\"" + number(y + lane_ / 2 + font * 0.35) +
              "\" font-size=\"" + number(font) + "\" fill=\"" + ink + "\">";
      add_text(out_, text);
      // Already UTF-8, so it is added after add_text, which would take each of its bytes for a
      // code-page character.
      if (cut) out_ += "\xe2\x80\xa6";  // the ellipsis
      out_ += "</text>\n";
    }
    out_ += "</g>\n";
  }

  const Week& week_;
  std::vector<char> whole_;
  // Set by draw() before the bands; the fonts, the fit of the titles and the heights of the bars
  // all follow from it.
  double lane_ = kMostLane;
  std::string out_;
};

}  // namespace

std::string svg_picture(const Week& week) { return Svg(week).draw(); }

}  // namespace week

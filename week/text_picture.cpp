/*
 * Draws a laid-out week as lines of character cells. The drawing class fills rows of cells for the
 * heading, the lanes and the axes, and a painter turns each finished row into bytes for the
 * terminal's codeset, with or without colour. Placing the bars also records which showings
 * appeared and which titles were written whole, so the legend, which reads those records, has to
 * come after the last band.
 */
#include "week/text_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "charset/cp437.h"
#include "charset/terminal_charset.h"

namespace week {

namespace {

constexpr int kLabelWidth = 10;           // "Thu Dec 24"
constexpr int kAxisAt = kLabelWidth + 1;  // after the band's left edge

// Our own marks; a glyph below 256 is a code-page byte (of a title, or ASCII).
enum Mark : uint16_t {
  // Starts above the largest byte value, so a mark and a title's byte can share one field. The
  // order must match the two tables in Painter::glyph, which are indexed by the mark less 256.
  kLine = 256,  // ─  -
  kFill,        // ═  =
  kSide,        // │  |
  kCorner,      // └  +
  kTickMark,    // ┴  +
  kBlock,       // █  #
  kEllipsis,    // …  ~
};

constexpr uint16_t ascii(char c) { return static_cast<unsigned char>(c); }

enum class Paint : uint8_t { plain, bar, left_out, crowded };

// The colour is an index into the channel tables and is read only for the paints bar and left_out.
struct Cell {
  uint16_t glyph = ' ';
  Paint paint = Paint::plain;
  uint8_t colour = 0;
};

// SGR for a channel's colour: the bar's letters on its background, and the
// letters alone for a bar the plan leaves out.
constexpr int kBackground[kChannelColours] = {44, 42, 43, 45, 46, 104, 102, 103, 105, 106};
// 97 is bright white, for the dark backgrounds; 30 is black, for the light ones.
constexpr int kOnBackground[kChannelColours] = {97, 30, 30, 97, 30, 30, 30, 30, 30, 30};
// Each is the background's code less 10, as SGR numbers them: 44 and 34 are the same blue.
constexpr int kLetters[kChannelColours] = {34, 32, 33, 35, 36, 94, 92, 93, 95, 96};
constexpr int kRed = 31;  // the program's red

class Painter {
 public:
  explicit Painter(const TextStyle& style) : style_(style) {}

  // No charset means UTF-8. Where this is false the charset is therefore not null, and glyph()
  // relies on that.
  bool utf8() const { return style_.charset == nullptr || style_.charset->utf8(); }

  void glyph(std::string& out, uint16_t g) const {
    if (g >= 256) {
      static constexpr const char* kUtf8[] = {"─", "═", "│", "└", "┴", "█", "…"};
      static constexpr char kAscii[] = {'-', '=', '|', '+', '+', '#', '~'};
      if (utf8()) {
        out += kUtf8[g - 256];
      } else {
        out += kAscii[g - 256];
      }
      return;
    }
    const auto code = static_cast<uint8_t>(g);
    // Printable ASCII goes out as it is. The other bytes, control codes among them, are looked up
    // first and not sent raw.
    if (code >= 32 && code < 127) {
      out += static_cast<char>(code);
    } else if (utf8()) {
      out += cp437::to_utf8(code);
    } else {
      const charset::Glyph& shown = style_.charset->glyph(code);
      // A glyph that is not plain text, or has no bytes, becomes a question mark.
      out += shown.form == charset::Form::kText && !shown.bytes.empty() ? shown.bytes : "?";
    }
  }

  // For lines written outside the cell rows: no colour, and blanks at the end stay.
  void text(std::string& out, std::string_view cp437_bytes) const {
    for (const char c : cp437_bytes) glyph(out, static_cast<unsigned char>(c));
  }

  // One row of cells, its blanks at the end left off, colours reset at its end.
  void row(std::string& out, const std::vector<Cell>& cells) const {
    size_t used = cells.size();
    // Only plain blanks are dropped; a blank with a paint belongs to a mark and stays.
    while (used > 0 && cells[used - 1].glyph == ' ' && cells[used - 1].paint == Paint::plain) {
      --used;
    }
    std::string current;
    for (size_t i = 0; i < used; ++i) {
      if (style_.colour) {
        const std::string sgr = sgr_of(cells[i]);
        // A sequence goes out only where the paint changes, with a reset before it so that a
        // background does not run on into the next cells. For a plain cell the new sequence is
        // empty and the reset alone does the work.
        if (sgr != current) {
          if (!current.empty()) out += "\x1b[0m";
          out += sgr;
          current = sgr;
        }
      }
      glyph(out, cells[i].glyph);
    }
    if (!current.empty()) out += "\x1b[0m";
    out += '\n';
  }

  static std::string sgr_of(const Cell& c) {
    switch (c.paint) {
      case Paint::plain: return "";
      case Paint::bar:
        // A bar in colour 0 gives 97;44, white on blue.
        return "\x1b[" + std::to_string(kOnBackground[c.colour]) + ";" +
               std::to_string(kBackground[c.colour]) + "m";
      case Paint::left_out: return "\x1b[" + std::to_string(kLetters[c.colour]) + "m";
      case Paint::crowded: return "\x1b[" + std::to_string(kRed) + "m";
    }
    return "";
  }

 private:
  const TextStyle& style_;
};

// Where an instant of a band falls on its axis of `columns` characters.
int column_of(const Band& band, int64_t at, int columns) {
  // At least one second, so that an empty band does not divide by zero.
  const int64_t span = std::max<int64_t>(1, band.to - band.from);
  const int64_t t = std::clamp(at, band.from, band.to);
  // Runs from 0 to `columns` inclusive: the band's end falls one past the last column, so callers
  // must clip. On 69 columns for 24 hours, 6:00 is 17.25, column 17.
  return static_cast<int>(
      std::llround(static_cast<double>(t - band.from) * columns / static_cast<double>(span)));
}

class Drawing {
 public:
  Drawing(const Week& week, const TextStyle& style)
      : week_(week),
        painter_(style),
        width_(std::max(80, style.width)),
        columns_(width_ - kAxisAt),
        written_whole_(week.showings.size(), 0),
        appears_(week.showings.size(), 0) {}

  std::string draw() {
    heading();
    for (const Band& band : week_.bands) draw_band(band);
    legend();
    return out_;
  }

 private:
  void heading() {
    std::vector<Cell> cells;
    const auto put = [&cells](std::string_view text, Paint paint = Paint::plain) {
      for (const char c : text) cells.push_back({static_cast<unsigned char>(c), paint, 0});
    };
    // An hour past midnight is shown by the clock: hours 18 to 26 read 18:00-02:00.
    std::string text = days_text(week_) + ", " + hour_text(week_.hours.first) + "-" +
                       hour_text(week_.hours.last) + "; ";
    put(text);
    // A sample of the crowded mark, painted as on the axis, so the heading explains it.
    cells.push_back({kBlock, Paint::crowded, 0});
    put(" over " + std::to_string(week_.tuners) + " at once");
    painter_.row(out_, cells);
  }

  void draw_band(const Band& band) {
    const size_t lanes = static_cast<size_t>(band.lanes);
    std::vector<std::vector<Cell>> rows(lanes, std::vector<Cell>(static_cast<size_t>(width_)));
    const std::string label = day_label(band.date);
    for (size_t i = 0; i < label.size() && i < kLabelWidth; ++i) {
      // The label stands beside the first lane only. Row 0 exists even on an empty day, since
      // lay_out gives each band at least one lane.
      rows[0][i].glyph = static_cast<unsigned char>(label[i]);
    }
    for (auto& r : rows) r[kLabelWidth].glyph = kSide;
    // The first free column of each lane, carried from bar to bar; this works because the bars
    // come in start order.
    std::vector<int> lane_end(lanes, 0);
    for (const Placed& p : band.bars) {
      draw_bar(band, p, rows[static_cast<size_t>(p.lane)], lane_end[static_cast<size_t>(p.lane)]);
    }
    for (const auto& r : rows) painter_.row(out_, r);
    painter_.row(out_, axis(band));
  }

  void draw_bar(const Band& band, const Placed& p, std::vector<Cell>& row, int& lane_end) {
    const Showing& s = week_.showings[p.showing];
    appears_[p.showing] = 1;
    // Rounding can put two short showings of one lane in the same column, so the later one moves
    // right. On 69 columns for 24 hours, 20:00-20:05 and 20:05-20:10 both round to column 58; the
    // second is drawn in 59.
    int a = std::max(column_of(band, s.start, columns_), lane_end);
    // Keeps the bar inside the row. With the next line, a is at most the last column and b at
    // least a + 1, so the width is 1 or more.
    a = std::min(a, columns_ - 1);
    const int b = std::min(columns_, std::max(column_of(band, s.end, columns_), a + 1));
    lane_end = b;
    const bool cut_left = s.start < band.from;
    const bool cut_right = s.end > band.to;
    const bool full = !week_.plan_shown || s.planned;
    const Paint paint = full ? Paint::bar : Paint::left_out;
    const auto colour = static_cast<uint8_t>(channel_colour(s.channel));
    const auto cell = [&](int at) -> Cell& { return row[static_cast<size_t>(kAxisAt + at)]; };
    // The whole bar is filled first; the ends and the text then replace only glyphs and leave
    // paint and colour as set here.
    for (int i = a; i < b; ++i)
      cell(i) = {static_cast<uint16_t>(full ? kFill : kLine), paint, colour};
    const int width = b - a;
    // One column has no room for two brackets, so a single mark stands for the bar. From here on
    // the width is at least 2, and taking 2 from it cannot wrap.
    if (width == 1) {
      cell(a).glyph = cut_left ? ascii('<') : cut_right ? ascii('>') : uint16_t{kSide};
      return;
    }
    cell(a).glyph = ascii(cut_left ? '<' : '[');
    cell(b - 1).glyph = ascii(cut_right ? '>' : ']');
    const size_t room = static_cast<size_t>(width - 2);
    // A view into the title or into the trimmed channel below, which therefore has to live until
    // the copy loop at the end.
    std::string_view text;
    std::string channel(s.channel);
    while (!channel.empty() && channel.back() == ' ') channel.pop_back();
    const Fit fit = fit_of(s, room);
    switch (fit) {
      case Fit::whole:
        text = s.title;
        // Once is enough: a title whole in one band is not listed, even if the showing's bar in
        // another band cuts it.
        written_whole_[p.showing] = 1;
        break;
      case Fit::cut:
        text = std::string_view(s.title).substr(0, room - 1);
        // The last cell before the closing bracket. A bar of 10 columns has room for 8: "Night
        // Harbor" gives 7 characters and the ellipsis, "[Night H…]".
        cell(a + 1 + static_cast<int>(room) - 1).glyph = kEllipsis;
        break;
      case Fit::channel: text = channel; break;
      case Fit::none: break;
    }
    for (size_t i = 0; i < text.size(); ++i) {
      cell(a + 1 + static_cast<int>(i)).glyph = static_cast<unsigned char>(text[i]);
    }
  }

  std::vector<Cell> axis(const Band& band) const {
    std::vector<Cell> cells(static_cast<size_t>(width_));
    cells[kLabelWidth].glyph = kCorner;
    const auto cell = [&](int at) -> Cell& { return cells[static_cast<size_t>(kAxisAt + at)]; };
    for (int i = 0; i < columns_; ++i) cell(i).glyph = kLine;
    std::vector<char> crowded(static_cast<size_t>(columns_), 0);
    for (const Stretch& st : band.crowded) {
      // Even the shortest stretch marks one column, and one at the band's very end marks the last.
      const int a = std::min(column_of(band, st.from, columns_), columns_ - 1);
      const int b = std::max(column_of(band, st.to, columns_), a + 1);
      for (int i = a; i < b && i < columns_; ++i) crowded[static_cast<size_t>(i)] = 1;
    }
    // An hour's number where there is room for it, every hour or every few.
    const double per_hour = static_cast<double>(columns_) / (week_.hours.last - week_.hours.first);
    // A number needs three columns, two digits and a gap. With 69 columns, 24 hours have 2.9 each,
    // so every second hour is numbered; 6 hours have 11.5 each, so every one is.
    int every = 1;
    for (const int k : {1, 2, 3, 4, 6, 12, 24}) {
      every = k;
      if (per_hour * k >= 3) break;
    }
    // The hours stay readable on a crowded evening: their numbers stand in
    // the mark too, in its colour.
    std::vector<char> number(static_cast<size_t>(columns_), 0);
    // The step above counts nominal hours, but a night when the clocks go back squeezes 25 into
    // the same columns; this keeps the numbers apart there too.
    int free_from = 0;
    for (const Tick& t : band.ticks) {
      const int at = column_of(band, t.at, columns_);
      // The tick of the band's end falls just past the last column.
      if (at >= columns_) continue;
      cell(at).glyph = kTickMark;
      const bool fits = at + 1 < columns_ && at >= free_from;
      // Counted from midnight and not from the band's start: with a step of 2, a band from 19:00
      // has its first number at 20.
      if (t.hour % every == 0 && fits) {
        cell(at).glyph = static_cast<uint16_t>('0' + t.hour / 10);
        cell(at + 1).glyph = static_cast<uint16_t>('0' + t.hour % 10);
        number[static_cast<size_t>(at)] = number[static_cast<size_t>(at + 1)] = 1;
        free_from = at + 3;
      }
    }
    for (int i = 0; i < columns_; ++i) {
      const auto at = static_cast<size_t>(i);
      if (!crowded[at]) continue;
      // The block covers the line and the unnumbered ticks, but a digit keeps its glyph and takes
      // only the colour.
      const uint16_t glyph = number[at] != 0 ? cell(i).glyph : static_cast<uint16_t>(kBlock);
      cell(i) = {glyph, Paint::crowded, 0};
    }
    return cells;
  }

  void legend() {
    bool first = true;
    for (size_t i = 0; i < week_.showings.size(); ++i) {
      const Showing& s = week_.showings[i];
      // Leaves out showings without a bar, those whose title was written whole in some band, and
      // those without a title.
      if (!appears_[i] || written_whole_[i] || s.title.empty()) continue;
      if (first) out_ += "Not written whole:\n";
      first = false;
      out_ += "  ";
      painter_.text(out_, legend_line(s));
      out_ += '\n';
    }
    if (week_.plan_shown) {
      std::vector<Cell> key;
      const auto put = [&key](std::string_view text) {
        for (const char c : text) key.push_back({static_cast<unsigned char>(c), Paint::plain, 0});
      };
      // Two sample bars in colour 0, with the same fills and paints as draw_bar uses.
      const auto bar = [&key](uint16_t fill, Paint paint) {
        key.push_back({ascii('['), paint, 0});
        key.push_back({fill, paint, 0});
        key.push_back({fill, paint, 0});
        key.push_back({ascii(']'), paint, 0});
      };
      bar(kFill, Paint::bar);
      put(" in the plan  ");
      bar(kLine, Paint::left_out);
      put(" left out");
      painter_.row(out_, key);
      painter_.text(out_, week_.plan_summary);
      out_ += '\n';
    }
  }

  const Week& week_;
  Painter painter_;
  // Must stay declared before columns_, whose initialiser reads it: members are initialised in the
  // order of declaration.
  int width_;
  int columns_;
  std::vector<char> written_whole_;
  std::vector<char> appears_;
  std::string out_;
};

}  // namespace

std::string text_picture(const Week& week, const TextStyle& style) {
  return Drawing(week, style).draw();
}

}  // namespace week

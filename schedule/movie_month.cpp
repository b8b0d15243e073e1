#include "schedule/movie_month.h"

#include <string>
#include <vector>

#include "widgets/frames.h"
#include "widgets/keys.h"

namespace schedule {

using namespace console;
using namespace widgets;

namespace {

constexpr int kMarkerColumn = 33;
// The month marker, and the start of a month line that is written back over it.
const std::string kMarker = {glyph::kRightGuillemet, '-', '>'};
const std::string kLineStart = {' ', ' ', glyph::kMiddleDot};

// The row of a month's line in the box.
int month_row(int month) { return month + 6; }

// A month number for the marker: the movie month is always 1-12, but the marker
// must never land outside the box.
int on_the_list(int month) { return (month >= 1 && month <= 12) ? month : 1; }

}  // namespace

widgets::ScreenId change_movie_month(widgets::Program& p) {
  Console& con = p.con;
  Frame frame = begin_screen(con, 1, colour::kRed);
  title_box(con, frame, "CHANGE MOVIE MONTH");
  // Each line: the marker's place (drawn in yellow) and the name padded to 9.
  std::vector<std::string> lines;
  for (int m = 1; m <= 12; ++m) {
    std::string name = p.dates.month_name(m);
    if (name.size() < 9) name.append(9 - name.size(), ' ');
    lines.push_back(kLineStart + "  " + name);
  }
  menu_box(con, frame, 5, lines);
  status_line(con, frame, "Use A and Z to Select, <ESC> for Default, <RETURN> when Done");
  con.set_colour(colour::kYellow, colour::kRed);
  int selected = on_the_list(p.dates.movie_month);
  for (;;) {
    con.cursor_to(month_row(selected), kMarkerColumn);
    con.write(kMarker);
    const Key key = get_key(con);
    con.cursor_to(month_row(selected), kMarkerColumn);
    con.write(kLineStart);
    if (key.is('A')) {
      selected = selected == 1 ? 12 : selected - 1;
    } else if (key.is('Z')) {
      selected = selected == 12 ? 1 : selected + 1;
    } else if (key.code == kEscape) {
      selected = on_the_list(p.dates.movie_month);
    } else if (key.code == kEnter) {
      p.dates.movie_month = selected;
      con.set_colour(colour::kRed, colour::kBlack);
      return widgets::ScreenId::ModifyMenu;
    }
  }
}

}  // namespace schedule

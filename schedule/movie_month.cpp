#include "schedule/movie_month.h"

#include <string>

#include "console/frames.h"
#include "console/keys.h"

namespace schedule {

using namespace console;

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

model::ScreenId change_movie_month(model::Program& p) {
  Ui& ui = p.ui;
  console::begin_screen(ui, 1, 4);
  title_box(ui, "CHANGE MOVIE MONTH");
  ui.layout.highlight_length = 5;
  const std::string lead = {' ', ' ', glyph::kMiddleDot, ' ', ' '};
  for (int m = 1; m <= 12; ++m) {
    std::string name = p.dates.month_name(m);
    if (name.size() < 9) name.append(9 - name.size(), ' ');
    if (m == 1)
      menu_box_top(ui, lead + name);
    else
      menu_box_line(ui, lead + name);
  }
  menu_box_bottom(ui);
  status_line(ui, "Use A and Z to Select, <ESC> for Default, <RETURN> when Done");
  ui.con.set_colour(14, 4);
  int selected = on_the_list(p.dates.movie_month);
  for (;;) {
    ui.con.cursor_to(month_row(selected), kMarkerColumn);
    ui.con.write(kMarker);
    get_key(ui);
    ui.con.cursor_to(month_row(selected), kMarkerColumn);
    ui.con.write(kLineStart);
    if (ui.last.key == "A") {
      selected = selected == 1 ? 12 : selected - 1;
    } else if (ui.last.key == "Z") {
      selected = selected == 12 ? 1 : selected + 1;
    } else if (ui.last.code == kEscape) {
      selected = on_the_list(p.dates.movie_month);
    } else if (ui.last.code == kEnter) {
      p.dates.movie_month = selected;
      ui.con.set_colour(4, 0);
      return model::ScreenId::ModifyMenu;
    }
  }
}

}  // namespace schedule

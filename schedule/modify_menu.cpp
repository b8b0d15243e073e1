#include "schedule/modify_menu.h"

#include <string>

#include "store/regular_file.h"
#include "widgets/frames.h"
#include "widgets/keys.h"

namespace schedule {

using namespace console;
using namespace widgets;

namespace {

// The colour of the modify-schedule menu, which the raw-file edit's notice
// goes over.
constexpr int kMenuColour = 2;

// Runs one command line on the schedule file through the command
// interpreter, if start-up set one; returns its exit status. A schedule that
// is a FIFO or a device would hang the command or lose what it writes: it is
// refused first.
int run_on_schedule(widgets::Program& p, const std::string& line) {
  store::refuse_unless_regular(p.schedule_file);
  return p.run_command ? p.run_command(line) : 0;
}

// As run_on_schedule, for a command after which the next screen is drawn at
// once: one that failed keeps its message on the screen (below the boxes,
// where the console starts it), under a prompt on the screen's status line,
// until a key is pressed.
void run(widgets::Program& p, const Frame& frame, const std::string& line) {
  if (run_on_schedule(p, line) == 0) return;
  status_line(p.con, frame, "Press <ANY KEY> to continue...");
  get_key(p.con);
}

}  // namespace

std::string view_command(const std::string& file) { return "TYPE " + file + " | MORE"; }
std::string edit_command(const std::string& file) { return "ED " + file; }
std::string sort_command(const std::string& file) { return "SORT <" + file + " >" + file; }
std::string reverse_sort_command(const std::string& file) {
  return "SORT /R <" + file + " >" + file;
}

widgets::ScreenId modify_menu(widgets::Program& p) {
  Console& con = p.con;
  Frame frame = begin_screen(con, 2, kMenuColour);
  title_box(con, frame, "MODIFY SCHEDULE");
  title_box(con, frame, "Current Movie Month: " + p.dates.month_name(p.dates.movie_month));
  menu_box(con, frame, 1,
           {"Add New Movie Data", "Change movie month", "Sort Schedule Data", "Type Raw Data File",
            "Edit Raw Data File", "Quit to Main Menu "});
  status_line(con, frame, "Press the Key of your Selection");
  static constexpr widgets::ScreenId kNext[] = {
      widgets::ScreenId::EntryForm,   widgets::ScreenId::MovieMonth,  widgets::ScreenId::SortScreen,
      widgets::ScreenId::RawFileView, widgets::ScreenId::RawFileEdit, widgets::ScreenId::MainMenu};
  return kNext[choose(con, "ACSTEQ")];
}

widgets::ScreenId sort_screen(widgets::Program& p) {
  Console& con = p.con;
  Frame frame = begin_screen(con, 1, colour::kBrown);
  title_box(con, frame, "SORT SCHEDULE DATA");
  menu_box(con, frame, 1, {"Normal sort ", "Reverse sort", "Quit Sorting"});
  status_line(con, frame, "Press the Key of your Selection");
  switch (choose(con, "NRQ")) {
    case 0:
      title_box(con, frame, "Sorting NORMAL Chronological Order");
      run(p, frame, sort_command(p.schedule_file));
      return widgets::ScreenId::SortScreen;
    case 1:
      title_box(con, frame, "Sorting REVERSE Chronological Order");
      run(p, frame, reverse_sort_command(p.schedule_file));
      return widgets::ScreenId::SortScreen;
    default: return widgets::ScreenId::ModifyMenu;
  }
}

widgets::ScreenId raw_file_view(widgets::Program& p) {
  Console& con = p.con;
  con.clear();
  con.set_colour(colour::kLightGrey, colour::kBlack);
  // The view's own prompt follows, failed command or not.
  run_on_schedule(p, view_command(p.schedule_file));
  // The prompt goes over whatever the command left on row 24.
  con.cursor_to(24, 1, CursorVisibility::Show);
  con.set_colour(colour::kLightGrey, colour::kBlack);
  con.write("Press Any Key to Continue ... ");
  get_key(con);
  return widgets::ScreenId::ModifyMenu;
}

widgets::ScreenId raw_file_edit(widgets::Program& p) {
  // The menu stays behind the notice until the editor draws its own screen.
  const Frame menu{.row = 0, .colour = kMenuColour};
  status_line(p.con, menu, "Loading Raw Data File ... One Moment Please ...");
  run(p, menu, edit_command(p.schedule_file));
  return widgets::ScreenId::ModifyMenu;
}

}  // namespace schedule

/*
 * Moves between screens by id: a screen function takes the shared Program and returns the id of
 * the screen to show next, and a loop looks up the function for that id until it gets End. The
 * screens here do not call one another, so going back and forth does not deepen the call stack.
 * start_up puts the schedule file name and the dates into the same Program, so it belongs before
 * the loop.
 */
#include "app/main_menu.h"

#include <string>

#include "report/output_screen.h"
#include "schedule/entry_form.h"
#include "schedule/modify_menu.h"
#include "schedule/movie_month.h"
#include "schedule/purge.h"
#include "version.h"
#include "widgets/frames.h"
#include "widgets/keys.h"

namespace app {

using namespace console;
using namespace widgets;
using widgets::ScreenFn;

void start_up(Program& p) {
  Console& con = p.con;
  con.set_colour(colour::kLightGrey, colour::kBlack);
  con.clear();
  p.schedule_file = widgets::kScheduleFileName;
  model::fill_month_names(p.dates);
  model::set_today(p.dates, p.system_date());
  con.set_colour(colour::kLightGrey, colour::kBlack);
  con.clear();
  if (p.run_command) p.run_command("TYPE REELREGS.SCR");
  // Before the first screen there is no frame colour: the prompt leaves black.
  status_line(con, Frame{}, "Press <ANY KEY> to continue...");
  get_key(con);
}

ScreenId main_menu(Program& p) {
  Console& con = p.con;
  Frame frame = begin_screen(con, 2, colour::kBlue);
  // The banner carries the project's version: "Reel Register v1.01".
  static const std::string banner = std::string("Reel Register v") + reel::kVersion;
  title_box(con, frame, banner);
  menu_box(con, frame, 9, {"MAIN MENU"});
  menu_box(con, frame, 1,
           {"Purge Schedule ", "Modify Schedule", "Output Schedule", "Quit to MS-DOS "});
  status_line(con, frame, "Press the Key of your Selection");
  static constexpr ScreenId kNext[] = {ScreenId::PurgeConfirmation, ScreenId::ModifyMenu,
                                       ScreenId::OutputScreen, ScreenId::QuitConfirmation};
  // The position of the chosen letter in the string is the index into kNext, so both must keep the
  // same order: O is at 2, which gives OutputScreen.
  return kNext[choose(con, "PMOQ")];
}

ScreenId quit_confirmation(Program& p) {
  Console& con = p.con;
  Frame frame = begin_screen(con, 2, colour::kRed);
  title_box(con, frame, "QUIT TO MS-DOS");
  title_box(con, frame, "Are you sure?");
  menu_box(con, frame, 1, {"Yes", "No "});
  // N comes first in the string, so 0 means no, although the box lists Yes first.
  if (choose(con, "NY") == 0) return ScreenId::MainMenu;
  con.clear();
  con.flush();
  return ScreenId::End;
}

namespace {

// Gives nullptr for End, which has no function; the caller must test for End before calling the
// result.
ScreenFn screen_fn(ScreenId id) {
  switch (id) {
    case ScreenId::MainMenu: return main_menu;
    case ScreenId::QuitConfirmation: return quit_confirmation;
    case ScreenId::PurgeConfirmation: return schedule::purge_confirmation;
    case ScreenId::ModifyMenu: return schedule::modify_menu;
    case ScreenId::SortScreen: return schedule::sort_screen;
    case ScreenId::RawFileView: return schedule::raw_file_view;
    case ScreenId::RawFileEdit: return schedule::raw_file_edit;
    case ScreenId::EntryForm: return schedule::entry_form;
    case ScreenId::MovieMonth: return schedule::change_movie_month;
    case ScreenId::OutputScreen: return report::output_screen;
    case ScreenId::End: break;
  }
  return nullptr;
}

}  // namespace

void run_screens(Program& p, ScreenId first) {
  // The test comes before the lookup, so a `first` of End runs no screen and the null pointer is
  // not called.
  for (ScreenId id = first; id != ScreenId::End;) id = screen_fn(id)(p);
}

}  // namespace app

#include "app/main_menu.h"

#include "console/frames.h"
#include "console/keys.h"
#include "report/output_screen.h"
#include "schedule/entry_form.h"
#include "schedule/modify_menu.h"
#include "schedule/movie_month.h"
#include "schedule/purge.h"

namespace app {

using namespace console;

void start_up(Program& p, const std::string& date_text) {
  Ui& ui = p.ui;
  ui.con.set_colour(7, 0);
  ui.con.clear();
  p.schedule_file = "SCHEDULE.DAT";
  p.old_file = "OLD.DAT";
  schedule::fill_month_names(p.dates);
  schedule::set_today(p.dates, date_text);
  ui.con.set_colour(7, 0);
  ui.con.clear();
  if (p.run_command) p.run_command("TYPE REELREGS.SCR");
  status_line(ui, "Press <ANY KEY> to continue...");
  get_key(ui);
}

ScreenId main_menu(Program& p) {
  Ui& ui = p.ui;
  ui.con.clear();
  ui.layout.frame_row = 2;
  ui.layout.frame_colour = 1;
  title_box(ui, "Reel Register v1.01");
  ui.layout.highlight_length = 9;
  menu_box_top(ui, "MAIN MENU");
  menu_box_bottom(ui);
  ui.layout.highlight_length = 1;
  menu_box_top(ui, "Purge Schedule ");
  menu_box_line(ui, "Modify Schedule");
  menu_box_line(ui, "Output Schedule");
  menu_box_line(ui, "Quit to MS-DOS ");
  menu_box_bottom(ui);
  status_line(ui, "Press the Key of your Selection");
  for (;;) {
    get_key(ui);
    const std::string& k = ui.last.key;
    if (k == "P") return ScreenId::PurgeConfirmation;
    if (k == "M") return ScreenId::ModifyMenu;
    if (k == "O") return ScreenId::OutputScreen;
    if (k == "Q") return ScreenId::QuitConfirmation;
    ui.con.beep();
  }
}

ScreenId quit_confirmation(Program& p) {
  Ui& ui = p.ui;
  ui.con.clear();
  ui.layout.frame_row = 2;
  ui.layout.frame_colour = 4;
  title_box(ui, "QUIT TO MS-DOS");
  title_box(ui, "Are you sure?");
  menu_box_top(ui, "Yes");
  menu_box_line(ui, "No ");
  menu_box_bottom(ui);
  for (;;) {
    get_key(ui);
    if (ui.last.key == "N") return ScreenId::MainMenu;
    if (ui.last.key == "Y") {
      ui.con.clear();
      ui.con.flush();
      return ScreenId::End;
    }
    ui.con.beep();
  }
}

namespace {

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
  for (ScreenId id = first; id != ScreenId::End;) id = screen_fn(id)(p);
}

}  // namespace app
